// The window's recall and veskar24ctl's are one: over seeded random pairs,
// with and without protected outputs, the panel (on a device in memory) and
// the client (on the simulator) send the same lines and say the same words.
// So does a full load, which protected outputs turn into a recall.
#include "ctl/ctl_run.h"
#include "presets/load_preset.h"
#include "presets/preset_diff.h"
#include "presets/protection_store.h"
#include "presets/recall.h"
#include "support/loudness_watch.h"
#include "support/scripted_panel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <random>

using namespace veskar;

namespace {

const QString Host = QStringLiteral("127.0.0.1");

// Fixed names keep the random matrix as the only thing that varies between pairs.
PresetSetting presetOf(const MatrixSetting& matrix) {
    PresetSetting preset;
    preset.host = Host;
    for (int n = 0; n < NameCount; ++n)
        preset.names[static_cast<std::size_t>(n)] = QStringLiteral("Ch %1").arg(n + 1);
    return withMatrix(preset, matrix);
}

// Works for any state with crosspoints and gains. A crosspoint is on only when the setting holds
// exactly 1.
template <typename State> void hold(State& device, const MatrixSetting& setting) {
    for (int k = 0; k < CrosspointCount; ++k)
        device.crosspoints[static_cast<std::size_t>(k)] =
            setting.crosspoints[static_cast<std::size_t>(k)] == 1;
    device.gains = setting.gains;
}

} // namespace

class TestSameRecall : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    void sameLinesAndWords_data() {
        QTest::addColumn<bool>("fullLoad");
        QTest::addColumn<int>("protectedOutputs");
        QTest::addColumn<int>("pairs");
        QTest::newRow("recall") << false << 0 << 12;
        QTest::newRow("recall, one output protected") << false << 1 << 12;
        QTest::newRow("recall, four outputs protected") << false << 4 << 12;
        // Each ends in the device's two-second pause.
        QTest::newRow("full load") << true << 0 << 1;
        QTest::newRow("full load, outputs protected") << true << 3 << 6;
    }
    void sameLinesAndWords() {
        QFETCH(bool, fullLoad);
        QFETCH(int, protectedOutputs);
        QFETCH(int, pairs);
        // Each row gets its own reproducible sequence: four protected outputs seed 4246, and a
        // full load with three seeds 4345.
        std::mt19937 random(4242u + static_cast<unsigned>(protectedOutputs) +
                            (fullLoad ? 100u : 0u));
        const ProtectionStore store;
        for (int pair = 0; pair < pairs; ++pair) {
            const MatrixSetting start = test::randomSetting(random);
            PresetSetting preset = presetOf(test::nextSetting(start, random));
            // About three pairs in ten set one random gain to -1.
            if (std::bernoulli_distribution(0.3)(random))
                preset.gains[std::uniform_int_distribution<std::size_t>(0, 47)(random)] = -1;
            ProtectedOutputs protect;
            // Drawing an output that is already protected does not raise the count, so the loop
            // keeps drawing until the row's number is reached.
            while (static_cast<int>(protect.count()) < protectedOutputs)
                protect.set(std::uniform_int_distribution<int>(1, ChannelsPerSide)(random), true);
            const QString path = m_dir.filePath(QStringLiteral("pair.vsk"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Every pair reuses one path, and Truncate drops the previous pair's bytes.
            QVERIFY(file.write(encodePreset(preset)) > 0);
            file.close();

            test::ScriptedChannel channel;
            test::ScriptedPanel panel(channel);
            panel.protection = protect;
            hold(channel.device, start);
            // The initial report is cleared, so only the lines of the recall itself are compared.
            QVERIFY(readyResult(channel.ReportWait()));
            channel.received.clear();
            PresetSlot slot;
            QVERIFY(fullLoad ? readyResult(
                                   LoadPresetFile(panel, channel, slot, path, PresetAddress::Keep))
                             : readyResult(recallPreset(panel, channel, preset)));

            const auto device = test::startDevice();
            QVERIFY(QDir().mkpath(store.folder()));
            // Saved for this host and port before the client runs, so the client finds the same
            // protection the panel holds.
            QVERIFY(store.save(DeviceIdentity(Host.toStdString(), device->port()), protect));
            hold(device->state(), start);
            const test::Run run =
                test::ctl(test::at(*device, fullLoad ? QStringList{"recall", path, "--full-load"}
                                                     : QStringList{"recall", path}));
            QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));

            const QString where = QStringLiteral("pair %1").arg(pair);
            QStringList sent = device->received();
            // The client first sends "ackon", which the panel does not, so it is taken off before
            // the comparison.
            QCOMPARE(sent.takeFirst(), QStringLiteral("ackon"));
            QVERIFY2(sent == channel.received,
                     qPrintable(where + QStringLiteral(": the panel sent ") +
                                channel.received.join(u'|') + QStringLiteral(", the client ") +
                                sent.join(u'|')));
            if (fullLoad && !protect.any())
                continue; // the window's load ends in its pause, without a note
            QCOMPARE(panel.notes.size(), 1);
            // The panel's note uses CRLF and the client's output uses LF, so both are split into
            // lines before comparing.
            QCOMPARE(run.out.split(u'\n', Qt::SkipEmptyParts),
                     panel.notes.first().split(QStringLiteral("\r\n")));
        }
    }
};

QTEST_GUILESS_MAIN(TestSameRecall)
#include "tst_same_recall.moc"
