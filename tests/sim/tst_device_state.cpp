/*
 * Checks the simulated device state on its own, without a network. It checks how apply classifies
 * single command lines, that commands built by the protocol encoders take effect, and that the
 * status report it writes parses back to the same crosspoints and gains. In readsLines each row is
 * one bare line and the kind apply must return.
 */
#include "protocol/commands.h"
#include "protocol/status_report.h"
#include "sim/device_state.h"

#include <QRandomGenerator>
#include <QTest>

using namespace veskar;
using sim::DeviceState;
using Kind = DeviceState::LineKind;

// Lets the LineKind enum serve as a QTest data column.
Q_DECLARE_METATYPE(Kind)

class TestDeviceState : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsLines_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<Kind>("kind");
        QTest::newRow("ackon") << "ackon" << Kind::Applied;
        QTest::newRow("status") << "status" << Kind::Status;
        QTest::newRow("All Off") << "All Off" << Kind::Applied;
        QTest::newRow("crosspoint") << "D 12>A 3On" << Kind::Applied;
        QTest::newRow("gain") << "O A 8=-10" << Kind::Applied;
        QTest::newRow("unknown word") << "hello" << Kind::Unknown;
        // Out-of-range channels, a missing On or Off, a bad or absent gain entry and a control
        // byte are Malformed, while an unrecognised word is only Unknown.
        QTest::newRow("channel past 16") << "D 17>D 1On" << Kind::Malformed;
        QTest::newRow("analogue past 8") << "A 9>D 1On" << Kind::Malformed;
        QTest::newRow("no On or Off") << "D 1>D 1" << Kind::Malformed;
        QTest::newRow("gain not an entry") << "I D 1=+13" << Kind::Malformed;
        QTest::newRow("gain without entry") << "I D 1=" << Kind::Malformed;
        QTest::newRow("control byte") << "ack\x01on" << Kind::Malformed;
    }
    void readsLines() {
        QFETCH(QString, line);
        QFETCH(Kind, kind);
        DeviceState state;
        QCOMPARE(state.apply(line.toStdString()), kind);
    }

    void appliesCommandsAsTheEncoderWritesThem() {
        DeviceState state;
        // line() strips the encoder's output to the bare line apply takes.
        state.apply(line(CrosspointCommand(443, 1)));
        state.apply(line(GainCommand(16, "-3")));
        QVERIFY(state.crosspoints[443]);
        QCOMPARE(state.gains[16], 15);
        // Applied after the encoded commands, All Off and All Zero must clear both.
        state.apply("All Off");
        state.apply("All Zero");
        QVERIFY(!state.crosspoints[443]);
        QCOMPARE(state.gains[16], 12);
    }

    // Whatever the device holds, its report read back gives the same grid and gains.
    void reportRoundTrip() {
        // A fixed seed makes all 200 rounds the same on every run.
        QRandomGenerator random(2026);
        for (int round = 0; round < 200; ++round) {
            DeviceState state;
            // Density 0 to 100 percent spreads rounds from an empty grid to a full one.
            const int density = random.bounded(101);
            for (auto& on : state.crosspoints)
                on = random.bounded(100) < density;
            for (auto& gain : state.gains)
                gain = random.bounded(GainEntryCount);

            // The grid starts all off and only Crosspoint entries turn cells on, so missing and
            // extra entries both fail the compare.
            std::array<bool, CrosspointCount> grid{};
            std::array<int, GainCount> gains{};
            // -99 lies outside 0 to GainEntryCount-1, so a gain the report leaves out fails the
            // compare.
            gains.fill(-99);
            for (const ReportEntry& entry : ParseStatusReport(state.statusReport())) {
                if (entry.kind == ReportEntry::Kind::Crosspoint)
                    grid[static_cast<std::size_t>(entry.index)] = true;
                else
                    gains[static_cast<std::size_t>(entry.index)] = entry.position;
            }
            QCOMPARE(grid, state.crosspoints);
            QCOMPARE(gains, state.gains);
        }
    }

private:
    // Drops the last two characters of an encoder command, its line ending, leaving the bare line
    // that apply reads.
    static std::string line(std::string command) {
        command.resize(command.size() - 2);
        return command;
    }
};

QTEST_APPLESS_MAIN(TestDeviceState)
#include "tst_device_state.moc"
