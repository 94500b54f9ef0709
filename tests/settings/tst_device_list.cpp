// The panel's devices as kept between runs: what a hand-edited list is read
// as, what is refused, and that a damaged list is never lost.
#include "link/event_log.h"
#include "settings/device_list.h"
#include "settings/panel_settings.h"
#include "settings_file.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace veskar;

namespace {

// "127.0.0.5=Stage,127.0.0.6=FOH": a device list, address and name each.
std::vector<DeviceEntry> listOf(const QString& text) {
    // Splits on commas and drops empty pieces, so "" gives an empty vector, as the "none" row
    // needs. Each piece is cut at its first '='. For "h=a=b", section 0..0 gives address "h" and
    // section 1 onward gives name "a=b". A piece with no '=' at all gets an empty name.
    std::vector<DeviceEntry> out;
    for (const QString& device : text.split(u',', Qt::SkipEmptyParts))
        out.push_back({device.section(u'=', 0, 0), device.section(u'=', 1)});
    return out;
}

// Turns a device list back into listOf's text: address, '=', name, joined by commas. An unnamed
// device ends in "=", and an empty vector gives "". Comparing text lets a failed QCOMPARE print
// the whole list.
QString textOf(const std::vector<DeviceEntry>& devices) {
    QStringList out;
    for (const DeviceEntry& d : devices)
        out << d.address + u'=' + d.name;
    return out.join(u',');
}

// Returns the settings file's bytes exactly as stored on disk. A file that cannot be opened reads
// as an empty QByteArray.
QByteArray fileText() {
    QFile file(PanelSettings::fileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Holds a temporary directory for the object's whole life; user-scope native-format settings are
// pointed there for every test slot.
class TestDeviceList : public QObject {
    Q_OBJECT
    QTemporaryDir m_settings;

private Q_SLOTS:
    // The organization and application names choose the default QSettings() file. The path has to
    // be set before any QSettings is built, so that both the tests' QSettings() and PanelSettings
    // land in the temporary directory.
    void initTestCase() {
        QCoreApplication::setOrganizationName(QStringLiteral("veskar24"));
        QCoreApplication::setApplicationName(QStringLiteral("veskar24"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    }
    // Empties every key before each test function runs, so values from one test cannot leak into
    // the next.
    void init() { QSettings().clear(); }

    // What a panel's devices may be.
    void faults_data() {
        // Each row gives a list in listOf's text form and the exact message deviceListFault
        // returns for it. An empty fault means the list is accepted.
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("fault");
        QTest::newRow("one unnamed") << "127.0.0.5="
                                     << "";
        QTest::newRow("one named") << "127.0.0.5=Stage"
                                   << "";
        QTest::newRow("two") << "127.0.0.5=Stage,stage-rack.local=FOH"
                             << "";
        QTest::newRow("IPv6") << "fd00::5=Stage,fd00::6=FOH"
                              << "";
        QTest::newRow("none") << ""
                              << "no device";
        // Seventeen copies of one entry also repeat one address and one name, yet the count fault
        // is the one expected. So the count is judged before any pair of devices.
        QTest::newRow("seventeen")
            << QStringList(17, "127.0.0.5=A").join(u',') << "more than 16 devices";
        QTest::newRow("second unnamed") << "127.0.0.5=Stage,127.0.0.6="
                                        << "device 2 has no name";
        QTest::newRow("name spaced") << "127.0.0.5=Front House"
                                     << "device 1: \u201cFront House\u201d is not a short name";
        QTest::newRow("name an address word") << "127.0.0.5=Undo"
                                              << "device 1: \u201cUndo\u201d is not a short name";
        QTest::newRow("names alike") << "127.0.0.5=Stage,127.0.0.6=STAGE"
                                     << "devices 1 and 2 have one name";
        QTest::newRow("one address twice") << "127.0.0.5=Stage,127.0.0.5=FOH"
                                           << "devices 1 and 2 have one address";
        // The fault names devices 1 and 3, so the numbers are real positions and the entry in
        // between does not hide the clash. The IPv4-mapped IPv6 spelling counts as the same
        // address as the plain IPv4 one.
        QTest::newRow("one address two ways") << "127.0.0.5=Stage,fd00::1=B,::ffff:127.0.0.5=FOH"
                                              << "devices 1 and 3 have one address";
        QTest::newRow("one host two cases") << "rack.local=Stage,RACK.local=FOH"
                                            << "devices 1 and 2 have one address";
        // The shortened dotted form is expected to clash with the full four-number spelling of the
        // same address.
        QTest::newRow("one address spelt two ways") << "127.0.0.1=FOH,127.1=Stage"
                                                    << "devices 1 and 2 have one address";
        // A zero-padded number still counts as the same address.
        QTest::newRow("a leading zero") << "127.0.0.1=FOH,127.0.0.01=Stage"
                                        << "devices 1 and 2 have one address";
        // A host name with a trailing root dot is expected to compare equal to the name without
        // it.
        QTest::newRow("a host and its root") << "rack.local=Stage,rack.local.=FOH"
                                             << "devices 1 and 2 have one address";
        QTest::newRow("with a port")
            << "127.0.0.5:10001=Stage"
            << "device 1: \u201c127.0.0.5:10001\u201d is not an address: it holds a port; the "
               "device's is always 10001";
        QTest::newRow("empty address") << "=Stage"
                                       << "device 1: no address";
        QTest::newRow("spaced address")
            << " 127.0.0.5=Stage"
            << "device 1: \u201c 127.0.0.5\u201d is not an address: it holds a space or a "
               "control character";
        QTest::newRow("scoped address") << "fe80::1%eth0=Stage"
                                        << "device 1: \u201cfe80::1%eth0\u201d is not an "
                                           "address: a scoped address reaches no device by itself";
        // 254 characters is one past the 253 limit. The expected message quotes only the first 40
        // of them, so a long bad address is cut short in the fault text.
        QTest::newRow("address too long")
            << QString(254, u'a') + "=Stage"
            << "device 1: \u201c" + QString(40, u'a') +
                   "\u201d is not an address: a host name has 253 characters at most";
        // Only the second device is at fault, so the message carries the number 2.
        QTest::newRow("broadcast") << "127.0.0.5=Stage,255.255.255.255=FOH"
                                   << "device 2: 255.255.255.255 is the broadcast address, no "
                                      "device's";
        QTest::newRow("every address") << "0.0.0.0=Stage"
                                       << "device 1: 0.0.0.0 is the unspecified address, every "
                                          "address of this computer, no device's";
        QTest::newRow("five numbers") << "1.2.3.4.5=Stage"
                                      << "device 1: \u201c1.2.3.4.5\u201d is not an address: an "
                                         "IPv4 address has 4 numbers at most";
        QTest::newRow("empty part") << "x..y=Stage"
                                    << "device 1: \u201cx..y\u201d is not an address: a host "
                                       "name has no empty part";
    }
    // The message is compared in full, wording and quotation marks alike.
    void faults() {
        QFETCH(QString, list);
        QFETCH(QString, fault);
        QCOMPARE(deviceListFault(listOf(list)), fault);
    }

    // A list as a hand edit leaves it: taken whole, or not at all; the
    // device of "Device/LastHost" stands in only where there is no list, as a
    // panel of one device has it. A damaged list gives no device at all (the
    // last to report may be any of it) and names its real fault.
    void read_data() {
        // "file" is written raw as the settings file. "devices" is the expected result in textOf
        // form. "damage" is a fragment that must appear in the reported damage, and empty means no
        // damage at all.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("devices");
        QTest::addColumn<QString>("damage");
        // "last" is the lone host key of a single-device panel. "two" is a two-entry Devices array
        // in the layout QSettings writes: numbered Address and Name keys plus size.
        const QByteArray last = "[Device]\nLastHost=127.0.0.9\n";
        const QByteArray two =
            "[Devices]\n1\\Address=127.0.0.5\n1\\Name=Stage\n2\\Address=127.0.0.6\n"
            "2\\Name=FOH\nsize=2\n";
        QTest::newRow("nothing") << QByteArray() << ""
                                 << "";
        // With no Devices group, the last host becomes the only device, without a name.
        QTest::newRow("last host alone") << last << "127.0.0.9="
                                         << "";
        // The short spelling of the last host comes back in full four-number form.
        QTest::newRow("last host spelt short")
            << QByteArray("[Device]\nLastHost=127.9\n") << "127.0.0.9="
            << "";
        // A last host that the list rules refuse yields no device and reports no damage either.
        QTest::newRow("last host the broadcast address")
            << QByteArray("[Device]\nLastHost=255.255.255.255\n") << ""
            << "";
        // When a list exists, it alone is taken; the last host is not added to it.
        QTest::newRow("two") << last + two << "127.0.0.5=Stage,127.0.0.6=FOH"
                             << "";
        // The expected text shows the short IPv4 form expanded, and the host name lowercased with
        // its trailing dot dropped.
        QTest::newRow("spellings kept as reached")
            << QByteArray("[Devices]\n1\\Address=127.5\n1\\Name=Stage\n2\\Address=Rack.Local.\n"
                          "2\\Name=FOH\nsize=2\n")
            << "127.0.0.5=Stage,rack.local=FOH"
            << "";
        // An entry with no Name key reads as an unnamed device.
        QTest::newRow("one without a name")
            << QByteArray("[Devices]\n1\\Address=127.0.0.5\nsize=1\n") << "127.0.0.5="
            << "";
        // A missing, non-numeric, zero or over-16 size all give one message. In every such row the
        // last host is also present, yet no device results.
        QTest::newRow("no count") << last + "[Devices]\n1\\Address=127.0.0.5\n1\\Name=Stage\n"
                                  << ""
                                  << "its count is not 1 to 16";
        QTest::newRow("count in words") << last + "[Devices]\n1\\Address=127.0.0.5\nsize=one\n"
                                        << ""
                                        << "its count is not 1 to 16";
        QTest::newRow("count 0") << last + "[Devices]\nsize=0\n"
                                 << ""
                                 << "its count is not 1 to 16";
        QTest::newRow("count 17") << last + "[Devices]\nsize=17\n"
                                  << ""
                                  << "its count is not 1 to 16";
        // When the count disagrees with the entries, the message gives both numbers: here size=2
        // against 1 entry found.
        QTest::newRow("count past the entries")
            << last + "[Devices]\n1\\Address=127.0.0.5\n1\\Name=Stage\nsize=2\n"
            << ""
            << "its count, size=2, is not the number of its devices, 1";
        QTest::newRow("count short of the entries")
            << last + "[Devices]\n1\\Address=127.0.0.5\n1\\Name=Stage\n2\\Address=127.0.0.6\n"
                      "2\\Name=FOH\nsize=1\n"
            << ""
            << "its count, size=1, is not the number of its devices, 2";
        // Size 2 with entries numbered 1 and 3 leaves position 2 empty, and that gap is what gets
        // reported.
        QTest::newRow("a device missing")
            << last + "[Devices]\n1\\Address=127.0.0.5\n1\\Name=Stage\n3\\Address=127.0.0.6\n"
                      "3\\Name=FOH\nsize=2\n"
            << ""
            << "device 2 is not an address and a name";
        // In the file's INI text an unquoted comma makes a value a list, and a list is refused as
        // an address or a name.
        QTest::newRow("address as a list")
            << last + "[Devices]\n1\\Address=127.0.0.5, 127.0.0.6\nsize=1\n"
            << ""
            << "device 1 is not an address and a name";
        QTest::newRow("name as a list")
            << last + "[Devices]\n1\\Address=127.0.0.5\n1\\Name=a,b\nsize=1\n"
            << ""
            << "device 1 is not an address and a name";
        QTest::newRow("names alike")
            << last + "[Devices]\n1\\Address=127.0.0.5\n1\\Name=FOH\n2\\Address=127.0.0.6\n"
                      "2\\Name=foh\nsize=2\n"
            << ""
            << "devices 1 and 2 have one name";
        QTest::newRow("one address spelt two ways")
            << last + "[Devices]\n1\\Address=127.0.0.1\n1\\Name=FOH\n2\\Address=127.0.0.01\n"
                      "2\\Name=Stage\nsize=2\n"
            << ""
            << "devices 1 and 2 have one address";
        // This file has no last host. Only the fragment is matched, because the damage check uses
        // contains.
        QTest::newRow("port in the address")
            << QByteArray("[Devices]\n1\\Address=\"127.0.0.5:23\"\n1\\Name=A\nsize=1\n") << ""
            << "is not an address";
        // QSettings reads from a stray quote to the end of the file.
        QTest::newRow("stray quote in a name")
            << last + "[Devices]\n1\\Address=127.0.0.5\n1\\Name=\"Stage\n2\\Address=127.0.0.6\n"
                      "2\\Name=FOH\nsize=2\n"
            << ""
            << "device 1: an unpaired \" in its name runs on to the end of the file";
        // An unpaired quote on the last name is reported against device 2.
        QTest::newRow("stray quote in the last name")
            << last + "[Devices]\n1\\Address=127.0.0.5\n1\\Name=Stage\n2\\Address=127.0.0.6\n"
                      "2\\Name=FOH\"\nsize=2\n"
            << ""
            << "device 2: an unpaired \" in its name runs on to the end of the file";
        // Here the quote sits in Device/LastHost and swallows the whole Devices group. The damage
        // names that key rather than any device.
        QTest::newRow("stray quote above the list")
            << "[Device]\nLastHost=\"127.0.0.9\n" + two << ""
            << "an unpaired \" in Device/LastHost runs on over it";
    }
    void read() {
        QFETCH(QByteArray, file);
        QFETCH(QString, devices);
        QFETCH(QString, damage);
        // The file is written first and PanelSettings is built after it, so the reading starts
        // from exactly these bytes.
        writeFile(file);
        EventLog log;
        const StoredDevices stored = PanelSettings(&log).devices();
        QCOMPARE(textOf(stored.devices), devices);
        // On failure, QVERIFY2 prints the damage that was actually reported.
        QVERIFY2(damage.isEmpty() ? stored.damage.isEmpty() : stored.damage.contains(damage),
                 qPrintable(stored.damage));
        // Reading changes nothing; a list taken whole is not told.
        QCOMPARE(fileText(), file);
        // A list taken without fault leaves no "Setting Devices" line in the log.
        if (damage.isEmpty())
            QVERIFY(log.lines().filter(QStringLiteral("Setting Devices")).isEmpty());
    }

    // What is written reads back; one device without a name is kept as a
    // panel of one device always kept it; a list refused writes nothing.
    void writeReadsBack() {
        // This instance is built on empty settings: init has just cleared them.
        PanelSettings settings;
        const auto three = listOf("127.0.0.5=Stage,127.0.0.6=FOH,127.0.0.7=Booth");
        QCOMPARE(settings.setDevices(three), QString());
        QCOMPARE(settings.devices().devices, three);
        // A fresh instance reads the same three devices, so setDevices stores them in the file and
        // not only in this object.
        QCOMPARE(PanelSettings().devices().devices, three);

        const auto two = listOf("127.0.0.6=FOH,127.0.0.5=Stage");
        QCOMPARE(settings.setDevices(two), QString());
        QCOMPARE(settings.devices().devices, two);
        // sync flushes to disk, so that fileText sees the written state.
        QSettings().sync();
        QVERIFY(!fileText().contains("Booth")); // a shorter list leaves nothing behind

        // A refused list returns its fault, and the stored two-device list stays as it was.
        QCOMPARE(settings.setDevices(listOf("127.0.0.5=Stage,127.0.0.6=stage")),
                 QStringLiteral("devices 1 and 2 have one name"));
        QCOMPARE(settings.devices().devices, two);

        // One unnamed device is kept as the last host, and the Devices group is removed.
        QCOMPARE(settings.setDevices(listOf("127.0.0.8=")), QString());
        QCOMPARE(settings.lastHost(), QStringLiteral("127.0.0.8"));
        QCOMPARE(textOf(settings.devices().devices), QStringLiteral("127.0.0.8="));
        QVERIFY(!QSettings().childGroups().contains(QStringLiteral("Devices")));
    }

    // A damaged list is set aside whole when a new one is written, beside
    // any set aside before: never overwritten, never lost.
    void damagedListIsSetAside() {
        // A name with a space is refused as not short, so this list is damaged.
        const QByteArray damaged = "[Devices]\n1\\Address=127.0.0.5\n1\\Name=two words\nsize=1\n";
        writeFile(damaged);
        EventLog log;
        PanelSettings settings(&log);
        // devices() is read twice, yet the log must hold the fault line exactly once.
        QVERIFY(!settings.devices().damage.isEmpty());
        QVERIFY(!settings.devices().damage.isEmpty());
        QCOMPARE(log.lines()
                     .filter(QStringLiteral("Setting Devices not taken: device 1: "
                                            "\u201ctwo words\u201d is not a short name"))
                     .size(),
                 1); // once a run
        // Writing a good list moves the damaged one, value for value, to DevicesSetAside.
        QCOMPARE(settings.setDevices(listOf("127.0.0.5=Stage,127.0.0.6=FOH")), QString());
        QSettings kept;
        QCOMPARE(kept.value(QStringLiteral("DevicesSetAside/1/Name")).toString(),
                 QStringLiteral("two words"));
        QCOMPARE(kept.value(QStringLiteral("DevicesSetAside/size")).toString(),
                 QStringLiteral("1"));
        QCOMPARE(textOf(settings.devices().devices),
                 QStringLiteral("127.0.0.5=Stage,127.0.0.6=FOH"));
        QVERIFY(settings.devices().damage.isEmpty());

        // A separate QSettings damages the newly written list by giving it a non-numeric size.
        kept.setValue(QStringLiteral("Devices/size"), QStringLiteral("many"));
        // DevicesSetAside is already taken, so this damaged list goes to DevicesSetAside-2, and
        // the earlier set-aside stays untouched.
        QCOMPARE(settings.setDevices(listOf("127.0.0.5=")), QString());
        QCOMPARE(kept.value(QStringLiteral("DevicesSetAside-2/size")).toString(),
                 QStringLiteral("many"));
        QCOMPARE(kept.value(QStringLiteral("DevicesSetAside-2/2/Name")).toString(),
                 QStringLiteral("FOH"));
        QCOMPARE(kept.value(QStringLiteral("DevicesSetAside/1/Name")).toString(),
                 QStringLiteral("two words"));
        // The log names the group the list went to.
        QVERIFY(log.lines().join(u'\n').contains(QLatin1String("set aside as DevicesSetAside-2")));
    }

    // A stray quote above the list swallows it and the setting that holds
    // it goes aside with it: the new list is read at the next start.
    void aSwallowedListGoesAsideWithWhatSwallowedIt() {
        // The unpaired quote in LastHost runs on over the Devices group that follows.
        writeFile("[Device]\nLastHost=\"127.0.0.9\n[Devices]\n1\\Address=127.0.0.5\n"
                  "1\\Name=Stage\nsize=1\n");
        PanelSettings settings;
        QCOMPARE(settings.devices().damage,
                 QStringLiteral("an unpaired \" in Device/LastHost runs on over it"));
        QVERIFY(settings.devices().devices.empty());
        // Writing a new list sets the swallowing LastHost aside, still holding the swallowed text.
        QCOMPARE(settings.setDevices(listOf("127.0.0.5=Stage,127.0.0.6=FOH")), QString());
        QSettings kept;
        QVERIFY(kept.value(QStringLiteral("DevicesSetAside/Device/LastHost"))
                    .toString()
                    .contains(QLatin1String("[Devices]")));
        // The damaged key is removed from its own place, so it cannot swallow the new list again.
        QVERIFY(!kept.contains(QStringLiteral("Device/LastHost")));
        // After sync, fresh instances stand in for the next start and read the new list clean.
        kept.sync();
        QCOMPARE(textOf(PanelSettings().devices().devices),
                 QStringLiteral("127.0.0.5=Stage,127.0.0.6=FOH"));
        QVERIFY(PanelSettings().devices().damage.isEmpty());

        // Written over by the device that next reports, it goes aside first.
        writeFile("[Device]\nLastHost=\"127.0.0.9\n[Devices]\n1\\Address=127.0.0.5\n"
                  "1\\Name=Stage\nsize=1\n");
        // Before the damaged LastHost is written over by a new one, it is set aside.
        settings.setLastHost(QStringLiteral("127.0.0.7"));
        QVERIFY(QSettings()
                    .value(QStringLiteral("DevicesSetAside/Device/LastHost"))
                    .toString()
                    .contains(QLatin1String("[Devices]")));
        QCOMPARE(settings.lastHost(), QStringLiteral("127.0.0.7"));
    }
};

// Runs the slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestDeviceList)
#include "tst_device_list.moc"
