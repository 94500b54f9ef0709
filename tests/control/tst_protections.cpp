// Two panels on one home protecting outputs of one device: each change is
// made to what is kept, so neither loses the other's, each takes up the
// other's, and veskar24ctl refuses both whatever spelling it is given.
#include "control/protections.h"
#include "ctl/ctl_run.h"
#include "presets/protection_store.h"
#include "settings/panel_settings.h"

#include <QLockFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace veskar;

class TestProtections : public QObject {
    Q_OBJECT

    QTemporaryDir m_settings;

    static QString text(const ProtectedOutputs& outputs) {
        return QString::fromStdString(outputs.text());
    }

private Q_SLOTS:
    void initTestCase() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    }
    void init() { QDir(ProtectionStore::defaultFolder()).removeRecursively(); }

    void twoPanelsKeepEachOthers() {
        const auto device = test::startDevice();
        const DeviceIdentity at("127.0.0.1", device->port());
        PanelSettings settings;
        Protections first(settings);
        Protections second(settings);
        QVERIFY(first.readFor(at).isEmpty());
        QVERIFY(second.readFor(at).isEmpty());

        QCOMPARE(first.toggle(1, std::nullopt), QStringLiteral("Output D1 is protected."));
        QSignalSpy takenUp(&first, &Protections::changed);
        QCOMPARE(second.toggle(2, std::nullopt), QStringLiteral("Output D2 is protected."));
        // The second panel's change was made to what the first had kept.
        QCOMPARE(text(second.outputs()), QStringLiteral("1 2"));
        QCOMPARE(text(ProtectionStore().load(at, false).outputs), QStringLiteral("1 2"));
        // The first takes up the second's as it is written.
        QTRY_COMPARE(text(first.outputs()), QStringLiteral("1 2"));
        QCOMPARE(takenUp.first(), (QList<QVariant>{2, true}));

        // veskar24ctl reads what both wrote, by any spelling of the address.
        for (const QString& host :
             {QStringLiteral("127.0.0.1"), QStringLiteral("127.1"), QStringLiteral("localhost")})
            for (const QString& output : {QStringLiteral("d1"), QStringLiteral("d2")}) {
                const test::Run run =
                    test::ctl({"--host", host, "--port", QString::number(device->port()), "route",
                               "d3", output, "on"});
                QVERIFY2(run.exitCode == 5, qPrintable(host + ' ' + output + ": " + run.err));
            }
        QVERIFY(device->received().isEmpty());

        // Unprotecting one leaves the other's.
        QCOMPARE(first.toggle(1, std::nullopt),
                 QStringLiteral("Output D1 is no longer protected."));
        QCOMPARE(text(first.outputs()), QStringLiteral("2"));
        QTRY_COMPARE(text(second.outputs()), QStringLiteral("2"));
        const test::Run run =
            test::ctl({"--host", "127.1", "--port", QString::number(device->port()), "route", "d3",
                       "d1", "on"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    }

    // A panel that cannot have the device's lock keeps its change for the
    // run and says so; nothing is written over the other panel's.
    void aHeldLockIsTold() {
        const DeviceIdentity at("127.0.0.1", 4000);
        PanelSettings settings;
        Protections panel(settings);
        panel.readFor(at);
        QVERIFY(QDir().mkpath(ProtectionStore::defaultFolder()));
        QLockFile held(ProtectionStore().pathFor(at) + QStringLiteral(".lock"));
        QVERIFY(held.tryLock(0));
        const QString note = panel.toggle(5, std::nullopt);
        QVERIFY2(note.contains(QLatin1String("(another panel holds it): it lasts until the panel "
                                             "closes.")),
                 qPrintable(note));
        QVERIFY(panel.outputs().contains(5));
        QCOMPARE(ProtectionStore().load(at, false).state, ProtectionStore::Read::State::None);
        held.unlock();
        // Another panel's change, taken up, leaves it held.
        QVERIFY(ProtectionStore().change(at, 6, true).ok);
        QTRY_VERIFY(panel.outputs().contains(6));
        QVERIFY(panel.outputs().contains(5));
    }

    // Protected before the device was known (a host name not yet looked
    // up): kept for it once it is read, with what was kept for it before.
    void setBeforeTheDeviceIsKnown() {
        const DeviceIdentity at("127.0.0.1", 4001, "localhost");
        QVERIFY(ProtectionStore().change(at, 7, true).ok);
        PanelSettings settings;
        Protections panel(settings);
        QVERIFY(panel.toggle(3, std::nullopt).contains(QLatin1String("once it is connected")));
        panel.readFor(at, QStringLiteral("localhost"));
        QCOMPARE(text(panel.outputs()), QStringLiteral("3 7"));
        QCOMPARE(text(ProtectionStore().load(at, false).outputs), QStringLiteral("3 7"));
    }
};

QTEST_GUILESS_MAIN(TestProtections)
#include "tst_protections.moc"
