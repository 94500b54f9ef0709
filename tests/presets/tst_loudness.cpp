// The loudness rule replayed: every way the panel sends a difference, from
// seeded random settings to others, with the device looked at after every
// command it takes; and the same with one output protected.
#include "presets/load_preset.h"
#include "presets/preset_diff.h"
#include "presets/recall.h"
#include "presets/undo_history.h"
#include "support/loudness_watch.h"
#include "support/scripted_panel.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace veskar;
using test::LoudnessWatch;
using test::nextSetting;
using test::randomSetting;
using test::ScriptedChannel;
using test::ScriptedPanel;

namespace {

// Number of random start and target pairs each data row plays through; the last check in
// everyCommandKeepsTheRule needs more looks than this.
constexpr int Pairs = 24;

// Builds a preset around a matrix: loopback host, names "Ch 1" upward for every name slot, and
// then withMatrix with the given matrix.
PresetSetting presetOf(const MatrixSetting& matrix) {
    PresetSetting preset;
    preset.host = QStringLiteral("127.0.0.1");
    for (int n = 0; n < NameCount; ++n)
        preset.names[static_cast<std::size_t>(n)] = QStringLiteral("Ch %1").arg(n + 1);
    return withMatrix(preset, matrix);
}

// Copies a setting onto the simulated device: a crosspoint is on only where the setting holds
// exactly 1, and any other value leaves it off; the gains are copied as they stand.
void setDevice(sim::DeviceState& device, const MatrixSetting& setting) {
    for (int k = 0; k < CrosspointCount; ++k)
        device.crosspoints[static_cast<std::size_t>(k)] =
            setting.crosspoints[static_cast<std::size_t>(k)] == 1;
    device.gains = setting.gains;
}

} // namespace

class TestLoudness : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // Encodes the preset into one fixed file in the temporary directory, so each call overwrites
    // the last pair's file; a failed open or write stops the whole run through qFatal.
    QString write(const PresetSetting& preset) {
        const QString path = m_dir.filePath(QStringLiteral("pair.vsk"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(encodePreset(preset)) < 0)
            qFatal("cannot write a preset");
        return path;
    }

private Q_SLOTS:
    // Six procedures, each with and without a protected output, give twelve rows, named for
    // example "undo, one output protected".
    void everyCommandKeepsTheRule_data() {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<bool>("protectOne");
        for (const char* procedure : {"full load", "recall", "undo", "redo", "restore", "scene Go"})
            for (const bool protectOne : {false, true})
                QTest::addRow("%s%s", procedure, protectOne ? ", one output protected" : "")
                    << QString::fromLatin1(procedure) << protectOne;
    }
    void everyCommandKeepsTheRule() {
        QFETCH(QString, procedure);
        QFETCH(bool, protectOne);
        // The seed adds the procedure's hash and the protection flag to a fixed base, so each row
        // draws its own sequence but the same one on every run.
        std::mt19937 random(20261213u + static_cast<unsigned>(qHash(procedure)) + protectOne);
        int commands = 0;
        for (int pair = 0; pair < Pairs; ++pair) {
            const MatrixSetting start = randomSetting(random);
            PresetSetting preset = presetOf(nextSetting(start, random));
            // A preset line with no entry ends at "0".
            if (std::bernoulli_distribution(0.3)(random))
                preset.gains[std::uniform_int_distribution<std::size_t>(0, 47)(random)] = -1;
            // Taken after the possible -1 above, so both the watch and the final gain checks see
            // the line that has no entry.
            const MatrixSetting target = matrixOf(preset);
            ProtectedOutputs protect;
            if (protectOne)
                protect.set(std::uniform_int_distribution<int>(1, ChannelsPerSide)(random), true);

            ScriptedChannel channel;
            ScriptedPanel panel(channel);
            panel.protection = protect;
            // The device must hold `start` before ReportWait so that the panel reads it; clearing
            // `received` afterwards means the "All Off" check sees only the procedure's own
            // commands.
            setDevice(channel.device, start);
            QVERIFY(readyResult(channel.ReportWait()));
            channel.received.clear();
            // The hook runs after every command the device takes, so the watch judges each
            // intermediate state against `start`, `target` and the protection.
            LoudnessWatch watch(start, target, protect);
            channel.onCommand = [&](const QString& line) {
                watch.look(channel.device.crosspoints, channel.device.gains, line);
            };
            PresetSlot slot;
            // The fields run label, before, after: the device sits at `start`, which plays the
            // step's after, so undoing leads to `target`, as the final checks expect.
            const UndoStep step{QStringLiteral("step"), target, start};
            // Limits the difference to the items this step touches.
            const auto touches = [&step](int item) { return step.touches(item); };
            if (procedure == QStringLiteral("full load")) {
                QVERIFY(readyResult(LoadPresetFile(panel, channel, slot, write(preset))));
            } else if (procedure == QStringLiteral("recall")) {
                QVERIFY(readyResult(recallPreset(panel, channel, preset)));
            } else if (procedure == QStringLiteral("undo")) {
                // The device holds the step's result; undo goes back to `before`.
                QVERIFY(
                    readyResult(sendDifference(panel, channel, step.before, {}, protect, touches))
                        .finished);
            } else if (procedure == QStringLiteral("redo")) {
                // Redo is the mirror image: `back` has `start` before and `target` after, and redo
                // sends its after.
                const UndoStep back{QStringLiteral("step"), start, target};
                const auto backTouches = [&back](int item) { return back.touches(item); };
                QVERIFY(readyResult(
                            sendDifference(panel, channel, back.after, {}, protect, backTouches))
                            .finished);
            } else if (procedure == QStringLiteral("restore")) {
                // Restore sends the whole target, with no touches filter.
                QVERIFY(readyResult(sendDifference(panel, channel, target, {}, protect)).finished);
            } else {
                // The remaining row, "scene Go", goes through RecallPresetFile.
                QVERIFY(readyResult(RecallPresetFile(panel, channel, slot, write(preset))));
            }
            QVERIFY2(watch.breaks().isEmpty(),
                     qPrintable(QStringLiteral("pair %1: ").arg(pair) +
                                watch.breaks().join(QStringLiteral("; "))));
            // Looks are counted across all pairs of the row for the check at the end.
            commands += watch.looks();
            // Only an unprotected full load may clear every route with "All Off"; with a protected
            // output, and for every other procedure, it must never be sent.
            const bool full = procedure == QStringLiteral("full load") && !protectOne;
            QCOMPARE(channel.received.contains(QStringLiteral("All Off")), full);
            // The end-state checks below run only without protection.
            if (protectOne)
                continue;
            // Unprotected, every procedure ends where the preset is.
            for (int k = 0; k < CrosspointCount; ++k)
                QCOMPARE(channel.device.crosspoints[static_cast<std::size_t>(k)],
                         target.crosspoints[static_cast<std::size_t>(k)] == 1);
            // A target gain that is not a gain entry, such as -1, must end at NeutralGainEntry.
            for (int g = 0; g < GainCount; ++g) {
                const int want = target.gains[static_cast<std::size_t>(g)];
                QCOMPARE(channel.device.gains[static_cast<std::size_t>(g)],
                         isGainEntry(want) ? want : NeutralGainEntry);
            }
        }
        // More looks than pairs shows that the hook actually fired, with more than one command per
        // pair on average.
        QVERIFY(commands > Pairs); // the watch saw the commands
    }

    // The case: a preset whose gains are all -12, loaded onto a
    // device that already holds it, keeps every route quiet on the way.
    void fullLoadOfWhatTheDeviceHolds() {
        // Each output is routed from the input of the same number, and every gain sits at the last
        // entry.
        MatrixSetting quiet;
        quiet.gains.fill(GainEntryCount - 1);
        for (int output = 1; output <= ChannelsPerSide; ++output)
            quiet.crosspoints[static_cast<std::size_t>(crosspointIndex(output, output))] = 1;
        ScriptedChannel channel;
        ScriptedPanel panel(channel);
        setDevice(channel.device, quiet);
        QVERIFY(readyResult(channel.ReportWait()));
        // The watch gets no protection, and its start and target are the same setting.
        LoudnessWatch watch(quiet, quiet);
        channel.onCommand = [&](const QString& line) {
            watch.look(channel.device.crosspoints, channel.device.gains, line);
        };
        PresetSlot slot;
        QVERIFY(readyResult(LoadPresetFile(panel, channel, slot, write(presetOf(quiet)))));
        QVERIFY2(watch.breaks().isEmpty(), qPrintable(watch.breaks().join(u';')));
        // Even with nothing to change, the full load sends a fixed sequence: two commands, one per
        // gain, one per output and one more.
        QCOMPARE(watch.looks(), 2 + GainCount + ChannelsPerSide + 1);
    }
};

// Runs the test class without creating a QApplication.
QTEST_APPLESS_MAIN(TestLoudness)
#include "tst_loudness.moc"
