/*
 * Checks the Compare and Recall Changes items against the simulator. init brings the device to a
 * known setting and waits until nothing is pending, then clears the sent lines and prompts so each
 * test sees only its own traffic. A test takes the panel's setting with settingOnPanel, alters a
 * few entries, writes it to a temporary file and queues that path as the file prompt's answer.
 * choose then triggers the item and waits for it to finish. Recall asks the device for status
 * first, sends only what differs and ends with another status to check that the device matches.
 */
#include "app/compare_window.h"
#include "presets/preset_file.h"
#include "presets/save_preset.h"
#include "support/panel_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace veskar;
using test::PanelFixture;

// Compare a preset with the grid, and recall only what differs.
class TestRecall : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        f = std::make_unique<PanelFixture>();
        QVERIFY(f->connectAndLoad());
        // The device now: D1 to D1 and D2 to D2 on, input D1 at "+3".
        for (int k : {0, 25})
            f->window->page().setCrosspointValue(k, 1);
        f->window->page().setGainEntry(0, 9);
        // No pending change left means the device has confirmed both routes and the gain, so every
        // preset built later starts from a confirmed grid.
        QTRY_VERIFY(!f->window->controller().link().pending().anyPending());
        f->device.clearReceived();
        f->prompts.messages.clear();
    }
    void cleanup() { f.reset(); }

    void compareListsAndMarks() {
        // Compare works from the grid: one route removed, one added, one gain changed and one name
        // changed.
        PresetSetting preset = settingOnPanel(f->window->page());
        preset.crosspoints[0] = 0;   // removed
        preset.crosspoints[443] = 1; // added
        preset.gains[0] = 12;
        preset.names[0] = QStringLiteral("Kick");
        f->prompts.answers << write(preset);
        f->window->Compare->trigger();
        CompareWindow* window = f->window->compareWindow();
        QVERIFY(window && window->isVisible());
        // The text is compared line by line, so both the wording and the order of the four
        // differences are fixed. Crosspoint 443 reads as Dante 12 to Analogue 3, gain entry 9 as
        // +3 and entry 12 as 0.
        QCOMPARE(window->text().split(QLatin1Char('\n')),
                 (QStringList{"Removes route Dante 1 (D1) \u2192 Dante 1 (D1)",
                              "Adds route Dante 12 (D12) \u2192 Analogue 3 (A3)",
                              "Gain of input Dante 1 (D1): +3 \u2192 0",
                              "Name of input 1: \u201cDante 1\u201d \u2192 \u201cKick\u201d"}));
        // Only the differing routes are marked. Crosspoint 25 is on in both the grid and the
        // preset and stays unmarked. Closing the window clears the marks.
        QVERIFY(f->window->page().isMarked(0) && f->window->page().isMarked(443));
        QVERIFY(!f->window->page().isMarked(25));
        QVERIFY(f->sentLines().isEmpty()); // comparing never talks to the device
        window->close();
        QTRY_VERIFY(!f->window->compareWindow());
        QVERIFY(!f->window->page().isMarked(0) && !f->window->page().isMarked(443));

        // A preset equal to the grid gives the single line "No differences".
        f->prompts.answers << write(settingOnPanel(f->window->page()));
        f->window->Compare->trigger();
        QCOMPARE(f->window->compareWindow()->text(), QStringLiteral("No differences"));
    }

    void recallSendsOnlyTheChangesInOrder() {
        PresetSetting preset = settingOnPanel(f->window->page());
        preset.crosspoints[0] = 0;
        preset.crosspoints[1] = 1;
        preset.crosspoints[24] = 1;
        preset.gains[0] = 12;
        preset.gains[30] = 2;
        preset.names[5] = QStringLiteral("Vox");
        preset.host = QStringLiteral("127.0.0.9");
        f->prompts.answers << write(preset);
        // The sent lines trace the recall: a status first, then input gains, routes and output
        // gains, then a closing status. For example, gains[0] at 12 goes out as "I D 1=0" and
        // gains[30] at 2 as "O D 7=+10". The name and host are not sent, so the note counts five
        // changes, one per device command.
        QVERIFY(choose(f->window->RecallChanges));
        QCOMPARE(f->sentLines(), (QStringList{"status", "I D 1=0", "D 2>D 1On", "D 1>D 1Off",
                                              "D 1>D 2On", "O D 7=+10", "status"}));
        QVERIFY(f->prompts.messages.isEmpty());
        QCOMPARE(f->window->page().lastNote(),
                 QStringLiteral("Preset recalled: 5 changes, the device matches"));
        QCOMPARE(f->window->page().controls().name(5)->text(), QStringLiteral("Vox"));
        QCOMPARE(f->window->page().txtHost->text(),
                 QStringLiteral("127.0.0.1")); // the link is not touched
        QVERIFY(f->window->page().Text4->isHidden());
        QVERIFY(!f->window->controller().link().pending().anyPending());
        const sim::DeviceState& device = f->device.state();
        // Every crosspoint on the device is checked, not only the changed ones, so a stray command
        // would show here.
        for (int k = 0; k < CrosspointCount; ++k)
            QCOMPARE(device.crosspoints[k] ? 1 : 0, preset.crosspoints[k]);
        QCOMPARE(device.gains[0], 12);
        QCOMPARE(device.gains[30], 2);
    }

    void startsFromTheDeviceNotFromTheGrid() {
        const PresetSetting preset = settingOnPanel(f->window->page());
        // Preset and grid agree, and only the device differs at 300. Recall compares with the
        // status it asks for, so it turns 300 off.
        f->device.state().crosspoints[300] = true; // behind the panel's back
        f->prompts.answers << write(preset);
        QVERIFY(choose(f->window->RecallChanges));
        QCOMPARE(f->sentLines(), (QStringList{"status", "D 13>D 13Off", "status"}));
        QVERIFY(!f->device.state().crosspoints[300]);
        QCOMPARE(f->window->page().lastNote(),
                 QStringLiteral("Preset recalled: 1 change, the device matches"));
    }

    // A gain line with no entry ends at "0", as a full load leaves it.
    void noGainEntryEndsAtZero() {
        PresetSetting preset = settingOnPanel(f->window->page());
        // -1 is a gain line with no entry. Recall still sends it, as the neutral "I D 1=0", so the
        // device leaves "+3".
        preset.gains[0] = -1; // input D1, at "+3" now
        f->prompts.answers << write(preset);
        QVERIFY(choose(f->window->RecallChanges));
        QCOMPARE(f->sentLines(), (QStringList{"status", "I D 1=0", "status"}));
        QCOMPARE(f->device.state().gains[0], NeutralGainEntry);
        QVERIFY(f->prompts.messages.isEmpty());
        QCOMPARE(f->window->page().lastNote(),
                 QStringLiteral("Preset recalled: 1 change, the device matches"));
    }

    void noDifferenceSendsOnlyStatus() {
        f->prompts.answers << write(settingOnPanel(f->window->page()));
        QVERIFY(choose(f->window->RecallChanges));
        QCOMPARE(f->sentLines(), QStringList{QStringLiteral("status")});
        QVERIFY(f->prompts.messages.isEmpty());
        QCOMPARE(f->window->page().lastNote(),
                 QStringLiteral("Preset recalled: no changes, the device matches"));
    }

    void aBadFileSendsNothing() {
        // A valid encoding cut by 200 bytes cannot be read back. The recall stops at the load
        // error, before even its first status request.
        QByteArray bytes = encodePreset(settingOnPanel(f->window->page()));
        bytes.chop(200);
        f->prompts.answers << writeBytes(bytes);
        QVERIFY(choose(f->window->RecallChanges));
        QCOMPARE(f->prompts.messages.size(), 1);
        QVERIFY(f->prompts.messages.first().startsWith(QStringLiteral("Cannot load ")));
        f->expectQuiet(100);
        QVERIFY(f->sentLines().isEmpty());
    }

    void aLostLinkStopsTheRecall() {
        PresetSetting preset = settingOnPanel(f->window->page());
        for (int k : {100, 200, 300})
            preset.crosspoints[k] = 1;
        // The hook mutes the device when the first route command arrives. The recall's wait for
        // that answer ends with the loss, so the routes for 200 and 300 are never sent.
        connect(&f->device, &sim::DeviceSimulator::lineReceived, this, [this](const QString& l) {
            if (l == QLatin1String("D 5>D 5On")) {
                sim::Faults mute;
                mute.neverAcknowledge = true;
                f->device.setFaults(mute);
            }
        });
        f->prompts.answers << write(preset);
        QVERIFY(choose(f->window->RecallChanges));
        // The hook is removed before the checks so it cannot fire on later lines.
        f->device.disconnect(this);
        QCOMPARE(f->prompts.messages, QStringList{test::LossMessage});
        QCOMPARE(f->sentLines(), (QStringList{"status", "D 5>D 5On"}));
        // The route that went out unanswered keeps its pending look.
        QVERIFY(f->window->page().isShownPending(100));
        QVERIFY(f->window->page().Text4->isHidden());
        QVERIFY(SlotLease(f->window->controller().presetSlot())); // free again
    }

private:
    // Chooses a File item as a click does and waits, within a deadline, until
    // what it started has ended: no procedure of the device runs any more.
    bool choose(QAction* item) {
        item->trigger();
        // running() counts device procedures still in progress. The five-second limit turns a
        // recall that never ends into a failed test rather than a hang.
        return QTest::qWaitFor([this] { return f->window->controller().running() == 0; }, 5000);
    }
    QString write(const PresetSetting& preset) { return writeBytes(encodePreset(preset)); }
    QString writeBytes(const QByteArray& bytes) {
        // The counter gives each write a new name, so a test that writes twice never reads its
        // first file again.
        const QString path = tmp.filePath(QStringLiteral("p%1.vsk").arg(++files));
        QFile file(path);
        // A file that cannot be written ends the run at once rather than handing the panel a
        // missing path.
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        file.write(bytes);
        return path;
    }

    // Built in init and dropped in cleanup, so each test has a new simulator and window.
    std::unique_ptr<PanelFixture> f;
    QTemporaryDir tmp;
    int files = 0;
};

QTEST_MAIN(TestRecall)
#include "tst_recall.moc"
