// Every spelling of a device's address comes to one identity, or to a refusal
// that says why: what the connection reaches is what protections, the last
// known setting and the device list are kept by.
#include "protocol/device_address.h"

#include <QTest>

using namespace veskar;

namespace {

// Converts results to QString so a failed QCOMPARE prints readable text.
QString text(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

class TestDeviceAddress : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // "numeric" and "name" give what the spelling is read as; "refused" the
    // whole reason.
    void spellings_data() {
        // "typed" is the input. "kind" is numeric, name or refused. "read" is the canonical text,
        // or the refusal's reason.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("read");
        QTest::newRow("plain") << "127.0.0.1"
                               << "numeric"
                               << "127.0.0.1";
        // In a short form the last number fills the remaining bytes: "127.1" puts 1 in the low 24
        // bits, giving 127.0.0.1.
        QTest::newRow("short form") << "127.1"
                                    << "numeric"
                                    << "127.0.0.1";
        QTest::newRow("three numbers") << "127.0.1"
                                       << "numeric"
                                       << "127.0.0.1";
        QTest::newRow("one number") << "2130706433"
                                    << "numeric"
                                    << "127.0.0.1";
        // A leading zero marks an octal number: "01" is 1, and "010" below is 8.
        QTest::newRow("leading zero") << "127.0.0.01"
                                      << "numeric"
                                      << "127.0.0.1";
        // As the resolver reads it, and so as the connection reaches it.
        QTest::newRow("octal") << "127.0.0.010"
                               << "numeric"
                               << "127.0.0.8";
        // "0x" or "0X" marks hexadecimal, so 0x7f is 127.
        QTest::newRow("hex") << "0x7f.0.0.0X2"
                             << "numeric"
                             << "127.0.0.2";
        // IPv6 is written lowercase, with the longest run of zero groups compressed to "::".
        QTest::newRow("IPv6") << "FD00:0:0::5"
                              << "numeric"
                              << "fd00::5";
        QTest::newRow("IPv6 loopback") << "0:0:0:0:0:0:0:1"
                                       << "numeric"
                                       << "::1";
        // An IPv4 address mapped into IPv6 is read back as the plain IPv4 address.
        QTest::newRow("IPv4 as IPv6") << "::ffff:127.0.0.5"
                                      << "numeric"
                                      << "127.0.0.5";
        // Host names are lowercased, and a trailing root dot is dropped.
        QTest::newRow("host name") << "LocalHost"
                                   << "name"
                                   << "localhost";
        QTest::newRow("host name with its root") << "stage-rack.Local."
                                                 << "name"
                                                 << "stage-rack.local";
        // Hex letters without a "0x" prefix make no number, so "cafe" stays a name.
        QTest::newRow("name ending in hex letters") << "cafe"
                                                    << "name"
                                                    << "cafe";
        // A name may begin with numeric parts as long as its last part is not a number.
        QTest::newRow("name with numbers first") << "10.rack.local"
                                                 << "name"
                                                 << "10.rack.local";

        // Stores a refusal row: the kind column holds "refused", and the read column holds the
        // expected reason.
        const auto refused = [](const char* row, const QString& typed, const QString& reason) {
            QTest::newRow(row) << typed << "refused" << reason;
        };
        refused("empty", "", "no address");
        refused("broadcast", "255.255.255.255",
                "255.255.255.255 is the broadcast address, no device's");
        // 16777215 = 2^24 − 1 fills the last three bytes with 255. When the typed text differs
        // from the canonical address, the reason quotes the typed text and then names the
        // canonical address. Typed canonically, as in the row above, it is not quoted.
        refused("broadcast spelt short", "255.16777215",
                "\u201c255.16777215\u201d is 255.255.255.255, the broadcast address, no device's");
        refused("unspecified", "0.0.0.0",
                "0.0.0.0 is the unspecified address, every address of this computer, no device's");
        refused("unspecified as one number", "0",
                "\u201c0\u201d is 0.0.0.0, the unspecified address, every address of this "
                "computer, no device's");
        refused("this network", "0.1.2.3", "0.1.2.3 is in 0.0.0.0/8, no device's");
        refused("multicast", "224.0.0.1", "224.0.0.1 is a multicast address, no device's");
        refused("reserved", "240.1.2.3", "240.1.2.3 is a reserved address, no device's");
        refused("five numbers", "1.2.3.4.5",
                "\u201c1.2.3.4.5\u201d is not an address: an IPv4 address has 4 numbers at most");
        refused("number too large", "999.1.1.1",
                "\u201c999.1.1.1\u201d is not an address: 999 is more than 255");
        // With two numbers the last may reach 16777215, three bytes, rather than 255.
        refused("short form too large", "127.16777216",
                "\u201c127.16777216\u201d is not an address: 16777216 is more than 16777215");
        // 8 is no octal digit, so "08" fails as a number.
        refused("not octal", "127.0.0.08",
                "\u201c127.0.0.08\u201d is not an address: \u201c08\u201d is not a number");
        // Once a spelling fails as numeric it is judged as a host name, so an empty number is
        // reported as an empty host-name part.
        refused("empty number", "127..0.1",
                "\u201c127..0.1\u201d is not an address: a host name has no empty part");
        refused("empty part", "x..y",
                "\u201cx..y\u201d is not an address: a host name has no empty part");
        refused("numeric last part", "rack.10",
                "\u201crack.10\u201d is not an address: the last part of a host name is never a "
                "number");
        refused("underscore", "stage_rack",
                "\u201cstage_rack\u201d is not an address: a host name holds letters, digits, "
                "\u201c-\u201d and \u201c.\u201d only");
        refused("hyphen first", "-stage",
                "\u201c-stage\u201d is not an address: no part of a host name starts or ends with "
                "\u201c-\u201d");
        // A port is refused whether it follows a number or a name, and the reason states the
        // device's fixed port 10001.
        refused("with a port", "127.0.0.5:10001",
                "\u201c127.0.0.5:10001\u201d is not an address: it holds a port; the device's is "
                "always 10001");
        refused("name with a port", "rack.local:23",
                "\u201crack.local:23\u201d is not an address: it holds a port; the device's is "
                "always 10001");
        // Surrounding spaces are not trimmed, so a leading space refuses the whole spelling.
        refused("spaced", " 127.0.0.5",
                "\u201c 127.0.0.5\u201d is not an address: it holds a space or a control "
                "character");
        refused("scoped", "fe80::1%eth0",
                "\u201cfe80::1%eth0\u201d is not an address: a scoped address reaches no device by "
                "itself");
        refused("IPv6 unspecified",
                "::", ":: is the unspecified address, every address of this computer, no device's");
        refused("IPv6 multicast", "ff02::1", "ff02::1 is a multicast address, no device's");
        refused("IPv4 broadcast as IPv6", "::ffff:255.255.255.255",
                "\u201c::ffff:255.255.255.255\u201d is 255.255.255.255, the broadcast address, no "
                "device's");
        // Brackets get a refusal with no further explanation.
        refused("bracketed", "[::1]", "\u201c[::1]\u201d is not an address");
        // The quoted text in a length refusal is cut to 40 characters. Here 254 characters exceed
        // the 253 limit, and 64 exceed the 63 limit for one part.
        refused("too long", QString(254, u'a'),
                "\u201c" + QString(40, u'a') +
                    "\u201d is not an address: a host name has 253 characters at most");
        refused("label too long", QString(64, u'a') + ".local",
                "\u201c" + QString(40, u'a') +
                    "\u201d is not an address: a part of a host name has 63 characters at most");
        refused("not ASCII", "b\u00fchne",
                "\u201cb\u00fchne\u201d is not an address: a host name holds letters, digits, "
                "\u201c-\u201d and \u201c.\u201d only");
    }
    void spellings() {
        QFETCH(QString, typed);
        QFETCH(QString, kind);
        QFETCH(QString, read);
        // The reading carries a kind, the canonical text and, for a refusal only, a reason.
        const AddressReading reading = readDeviceAddress(typed.toStdString());
        const QString got =
            reading.kind == AddressReading::Kind::Numeric    ? QStringLiteral("numeric")
            : reading.kind == AddressReading::Kind::HostName ? QStringLiteral("name")
                                                             : QStringLiteral("refused");
        QCOMPARE(got, kind);
        // Refusals are checked on their reason, and accepted spellings on their canonical text.
        QCOMPARE(text(kind == QLatin1String("refused") ? reading.reason : reading.text), read);
        // A refusal has a reason; what is taken has none.
        QCOMPARE(reading.reason.empty(), kind != QLatin1String("refused"));
        // Taken once, a reading reads back as itself.
        if (kind != QLatin1String("refused")) {
            // Reading the canonical text again must give the same text, so stored addresses stay
            // stable.
            const AddressReading again = readDeviceAddress(reading.text);
            QCOMPARE(text(again.text), read);
        }
    }

    // One device whatever the spelling or the name it was reached by; another
    // at another port; shown with the name beside its address.
    void identities() {
        const auto a = numericIdentity("127.1");
        const auto b = numericIdentity("127.0.0.01");
        QVERIFY(a && b);
        QVERIFY(*a == *b);
        // The key is the canonical address. A port other than 10001 is appended after "_", as the
        // 4000 case shows.
        QCOMPARE(text(a->key()), QStringLiteral("127.0.0.1"));
        // numericIdentity refuses host names and refused addresses alike.
        QVERIFY(!numericIdentity("localhost"));
        QVERIFY(!numericIdentity("255.255.255.255"));

        // Takes the typed name and the address it resolved to. Equality follows the address, while
        // label and where show the name beside it.
        const IdentityOrReason named = resolvedIdentity("localhost", "127.0.0.1");
        QVERIFY(named.identity);
        QVERIFY(*named.identity == *a);
        QCOMPARE(text(named.identity->label()), QStringLiteral("localhost (127.0.0.1)"));
        QCOMPARE(text(named.identity->where()), QStringLiteral("localhost (127.0.0.1:10001)"));
        QCOMPARE(text(a->where()), QStringLiteral("127.0.0.1:10001"));

        const auto elsewhere = numericIdentity("127.0.0.1", 4000);
        QVERIFY(elsewhere && !(*elsewhere == *a));
        QCOMPARE(text(elsewhere->key()), QStringLiteral("127.0.0.1_4000"));
        // An IPv6 address in where is bracketed so its colons stay apart from the port.
        QCOMPARE(text(numericIdentity("::1")->where()), QStringLiteral("[::1]:10001"));

        // A name that resolves to a refused address is refused with the name before the address's
        // reason.
        const IdentityOrReason broadcast = resolvedIdentity("everyone.local", "255.255.255.255");
        QVERIFY(!broadcast.identity);
        QCOMPARE(text(broadcast.reason),
                 QStringLiteral("everyone.local: 255.255.255.255 is the broadcast address, no "
                                "device's"));
    }
};

// Runs the tests with a core application and no GUI.
QTEST_GUILESS_MAIN(TestDeviceAddress)
#include "tst_device_address.moc"
