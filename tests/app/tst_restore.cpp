// The last known setting of a device address, offered back when the device
// reports otherwise after a connect.
#include "app/restore_bar.h"
#include "presets/last_known_store.h"
#include "presets/preset_diff.h"
#include "presets/preset_file.h"
#include "presets/save_preset.h"
#include "support/panel_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace veskar;
using test::PanelFixture;

namespace {

const int RouteA = crosspointIndex(3, 5);
const int RouteB = crosspointIndex(10, 20);
constexpr int Gain = 30;

// The operator routes two inputs and turns a gain, and the device confirms it.
bool makeASetting(PanelFixture& f) {
    f.window->controls().box(RouteA)->click();
    f.window->controls().box(RouteB)->click();
    f.window->controls().gain(Gain)->setCurrentIndex(16);
    return QTest::qWaitFor(
        [&] {
            return !f.window->link().pending().anyPending() &&
                   f.window->link().confirmed().gains[Gain] == 16;
        },
        3000);
}

// The device restarts empty, and the panel connects to it again.
bool restartEmptyAndConnect(PanelFixture& f) {
    const quint16 port = f.device.port();
    f.device.stop();
    // The panel has seen the loss (and locked the grid) before it connects again.
    if (!QTest::qWaitFor([&] { return !f.window->Open->isEnabled(); }, 3000))
        return false;
    f.device.state().reset();
    if (!f.device.listen(QHostAddress(QHostAddress::LocalHost), port))
        return false;
    f.prompts.messages.clear();
    f.device.clearReceived();
    return f.connectAndLoad();
}

bool deviceHoldsTheSetting(PanelFixture& f) {
    const auto& state = f.device.state();
    int routes = 0;
    for (bool on : state.crosspoints)
        routes += on ? 1 : 0;
    return routes == 2 && state.crosspoints[RouteA] && state.crosspoints[RouteB] &&
           state.gains[Gain] == 16;
}

bool deviceIsEmpty(PanelFixture& f) {
    for (bool on : f.device.state().crosspoints)
        if (on)
            return false;
    return f.device.state().gains[Gain] != 16;
}

} // namespace

class TestRestore : public QObject {
    Q_OBJECT
    QTemporaryDir m_settings;

private Q_SLOTS:
    void initTestCase() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    }
    void init() {
        QSettings().clear();
        QDir(LastKnownStore::defaultFolder()).removeRecursively();
    }

    // Restore sends only what differs, never "All Off", as one step the
    // operator can undo; Keep leaves the device as it is and makes its
    // setting the one kept. A step of the operator's own while the bar waits
    // (a recall) keeps the device's setting too, and the last known setting
    // follows the show again.
    void restoreOrKeep_data() {
        QTest::addColumn<QString>("answer");
        QTest::newRow("restore") << "restore";
        QTest::newRow("keep") << "keep";
        QTest::newRow("a recall instead") << "recall";
    }
    void restoreOrKeep() {
        QFETCH(QString, answer);
        const bool restore = answer == QLatin1String("restore");
        QTemporaryDir presets;
        PanelFixture f;
        QVERIFY(f.connectAndLoad());
        QVERIFY(f.window->restoreBar()->isHidden());
        QVERIFY(makeASetting(f));
        f.window->setChannelName(ChannelsPerSide + 4, QStringLiteral("Monitor L"));
        QVERIFY(restartEmptyAndConnect(f));
        RestoreBar* bar = f.window->restoreBar();
        QVERIFY(!bar->isHidden());
        QCOMPARE(bar->text(),
                 QStringLiteral("The device differs from the last known setting: 3 differences."));
        QVERIFY(f.prompts.messages.isEmpty()); // nothing blocks
        f.window->setChannelName(ChannelsPerSide + 4, QString());
        if (restore) {
            bar->restoreButton()->click();
        } else if (answer == QLatin1String("keep")) {
            bar->keepButton()->click();
        } else {
            PresetSetting scene = settingOnPanel(*f.window);
            scene.crosspoints[RouteB] = 1;
            const QString path = presets.filePath(QStringLiteral("scene.vsk"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(encodePreset(scene)) > 0);
            file.close();
            f.prompts.answers << path;
            f.window->RecallChanges->trigger();
            QVERIFY(f.device.state().crosspoints[RouteB]);
            f.prompts.messages.clear();
        }
        QVERIFY(bar->isHidden());
        if (restore) {
            QTRY_VERIFY(deviceHoldsTheSetting(f));
            QVERIFY(!f.device.received().contains(QStringLiteral("All Off")));
            QCOMPARE(f.window->channelName(ChannelsPerSide + 4), QStringLiteral("Monitor L"));
            QVERIFY(f.window->UndoAction->isEnabled());
            QVERIFY(f.window->UndoAction->text().contains(QStringLiteral("Restore")));
            QVERIFY(f.prompts.messages.isEmpty());
        } else if (answer == QLatin1String("keep")) {
            QTest::qWait(200);
            QVERIFY(deviceIsEmpty(f));
            QVERIFY(!f.window->UndoAction->isEnabled());
        }
        // The choice is what is known now: a further connect offers nothing.
        f.device.dropConnections();
        QTRY_VERIFY(!f.window->Open->isEnabled());
        QVERIFY(f.connectAndLoad());
        QVERIFY(bar->isHidden());
    }

    // The setting outlives the panel: a second window, started after the
    // first closed, offers it back.
    void survivesARestartOfThePanel() {
        PanelFixture f;
        QVERIFY(f.connectAndLoad());
        QVERIFY(makeASetting(f));
        f.window.reset(); // closing keeps it at once
        const quint16 port = f.device.port();
        f.device.stop();
        f.device.state().reset();
        QVERIFY(f.device.listen(QHostAddress(QHostAddress::LocalHost), port));
        f.window = std::make_unique<VESKAR24form>(f.prompts);
        // The address box holds the device last connected to.
        QCOMPARE(f.window->txtHost->text(), QStringLiteral("127.0.0.1"));
        QVERIFY(f.connectAndLoad());
        QVERIFY(!f.window->restoreBar()->isHidden());
        f.window->restoreBar()->restoreButton()->click();
        QTRY_VERIFY(deviceHoldsTheSetting(f));
    }

    // The address box starts with the device last connected to, the default
    // only when there is none; an address on the command line wins.
    void remembersTheLastAddress() {
        test::ScriptedPrompts prompts;
        auto window = std::make_unique<VESKAR24form>(prompts);
        QCOMPARE(window->txtHost->text(), QString::fromLatin1(VESKAR24form::DefaultHost));
        window.reset();
        PanelFixture f;
        QVERIFY(f.connectAndLoad());
        QCOMPARE(QSettings().value(QStringLiteral("Device/LastHost")).toString(),
                 QStringLiteral("127.0.0.1"));
        window = std::make_unique<VESKAR24form>(prompts);
        QCOMPARE(window->txtHost->text(), QStringLiteral("127.0.0.1"));
        CommandLine line;
        line.host = QStringLiteral("127.0.0.2");
        window->startFrom(line);
        QCOMPARE(window->txtHost->text(), QStringLiteral("127.0.0.2"));
        QVERIFY(!window->link().isConnected());
    }

    // A full load of the panel's own is no reason for the bar, nor is a
    // device that holds what was known.
    void noBarForTheOwnLoadOrAnEqualDevice() {
        QTemporaryDir dir;
        PanelFixture f;
        QVERIFY(f.connectAndLoad());
        QVERIFY(makeASetting(f));
        PresetSetting preset;
        preset.host = QStringLiteral("127.0.0.1");
        preset.gains.fill(12);
        preset.crosspoints[7] = 1;
        const QString path = dir.filePath(QStringLiteral("own.vsk"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(encodePreset(preset));
        file.close();
        f.prompts.answers = {path};
        f.window->loadPresetWithoutAddress();
        QVERIFY(f.device.received().contains(QStringLiteral("All Off")));
        QVERIFY(f.window->restoreBar()->isHidden());
        QTRY_VERIFY(f.device.state().crosspoints[7]);
        f.device.dropConnections();
        QTRY_VERIFY(!f.window->Open->isEnabled());
        QVERIFY(f.connectAndLoad());
        QVERIFY(f.window->restoreBar()->isHidden());
        QTRY_VERIFY(f.device.state().crosspoints[7]);
    }
};

QTEST_MAIN(TestRestore)
#include "tst_restore.moc"
