/*
 * Checks the command text the protocol layer builds for the 24×24 matrix. It covers a crosspoint
 * switched on or off, an input or output gain entry, and the fixed commands, each ending in
 * carriage return and line feed. Each data function fills a table whose rows QFETCH hands to the
 * matching test slot. An index outside a control list is expected to give an empty command.
 */
#include "protocol/commands.h"

#include <QTest>

using namespace veskar;

class TestCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void crosspointCommand_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("value");
        QTest::addColumn<QByteArray>("expected");
        // Sources step fastest over 24 channels (D 1–D 16, then A 1–A 8), and destinations step
        // once every 24 indexes, digital before analogue. For 443: 443 − 384 = 59, destination A
        // (59 / 24 + 1) = A 3, source 59 % 24 = 11, the twelfth channel D 12.
        const struct {
            int index;
            const char* on;
            const char* off;
        } rows[] = {{0, "D 1>D 1On", "D 1>D 1Off"},   {15, "D 16>D 1On", "D 16>D 1Off"},
                    {16, "A 1>D 1On", "A 1>D 1Off"},  {23, "A 8>D 1On", "A 8>D 1Off"},
                    {24, "D 1>D 2On", "D 1>D 2Off"},  {383, "A 8>D 16On", "A 8>D 16Off"},
                    {384, "D 1>A 1On", "D 1>A 1Off"}, {443, "D 12>A 3On", "D 12>A 3Off"},
                    {575, "A 8>A 8On", "A 8>A 8Off"}};
        for (const auto& row : rows) {
            const QByteArray on = QByteArray(row.on) + "\r\n";
            const QByteArray off = QByteArray(row.off) + "\r\n";
            QTest::addRow("%d on", row.index) << row.index << 1 << on;
            QTest::addRow("%d off", row.index) << row.index << 0 << off;
            // Value 2 is expected to give the same Off command as 0, so only 1 switches a
            // crosspoint on.
            QTest::addRow("%d grey", row.index) << row.index << 2 << off;
        }
        // −1 and 576 lie outside the 24 × 24 = 576 crosspoints, so no command is expected.
        QTest::newRow("below the grid") << -1 << 1 << QByteArray();
        QTest::newRow("past the grid") << 576 << 1 << QByteArray();
    }
    void crosspointCommand() {
        QFETCH(int, index);
        QFETCH(int, value);
        QFETCH(QByteArray, expected);
        QCOMPARE(QByteArray::fromStdString(CrosspointCommand(index, value)), expected);
    }

    void gainCommand_data() {
        QTest::addColumn<int>("g");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QByteArray>("expected");
        // Gains 0–23 are input entries ("I") and 24–47 output entries ("O"), each list D 1–D 16
        // then A 1–A 8. For 40: 40 − 24 = 16, the first analogue output, "O A 1". The entry text
        // follows "=" unchanged.
        QTest::newRow("0") << 0 << "0" << QByteArray("I D 1=0\r\n");
        QTest::newRow("15") << 15 << "+12" << QByteArray("I D 16=+12\r\n");
        QTest::newRow("16") << 16 << "-3" << QByteArray("I A 1=-3\r\n");
        QTest::newRow("23") << 23 << "+1" << QByteArray("I A 8=+1\r\n");
        QTest::newRow("24") << 24 << "-12" << QByteArray("O D 1=-12\r\n");
        QTest::newRow("39") << 39 << "0" << QByteArray("O D 16=0\r\n");
        QTest::newRow("40") << 40 << "+6" << QByteArray("O A 1=+6\r\n");
        QTest::newRow("47") << 47 << "-10" << QByteArray("O A 8=-10\r\n");
        // An empty entry still yields a command, with nothing after "=".
        QTest::newRow("empty entry") << 3 << "" << QByteArray("I D 4=\r\n");
        // 48 is one past the 48 gains, so the expected command is empty.
        QTest::newRow("past the lists") << 48 << "0" << QByteArray();
    }
    void gainCommand() {
        QFETCH(int, g);
        QFETCH(QString, entry);
        QFETCH(QByteArray, expected);
        QCOMPARE(QByteArray::fromStdString(GainCommand(g, entry.toStdString())), expected);
    }

    void fixedCommands() {
        QCOMPARE(AckOnCommand, std::string_view("ackon\r\n"));
        QCOMPARE(StatusCommand, std::string_view("status\r\n"));
        QCOMPARE(AllOffCommand, std::string_view("All Off\r\n"));
        QCOMPARE(AllZeroCommand, std::string_view("All Zero\r\n"));
    }
};

// Runs the tests without creating any Qt application object.
QTEST_APPLESS_MAIN(TestCommands)
#include "tst_commands.moc"
