// The one check every command changing a crosspoint or a gain passes: what
// each command text changes, and which changes a protected output keeps.
#include "protocol/commands.h"
#include "protocol/control_id.h"
#include "protocol/protection_gate.h"

#include <QTest>

using namespace veskar;

namespace {

using Refusal = ProtectionGate::Refusal;

// "kind output input", or "" when it may go.
QString shown(const std::optional<Refusal>& refusal) {
    if (!refusal)
        return {};
    const char* kinds[] = {"protected", "feeds", "whole", "unknown"};
    return QStringLiteral("%1 %2 %3")
        .arg(QLatin1String(kinds[static_cast<int>(refusal->kind)]))
        .arg(refusal->output)
        .arg(refusal->input);
}

} // namespace

class TestProtectionGate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every command the encoder writes reads back as the control it sets;
    // anything else is unknown, so it cannot pass unread.
    void readsBackEveryCommand() {
        for (int k = 0; k < CrosspointCount; ++k)
            for (int value : {0, 1}) {
                const CommandEffect effect = effectOf(CrosspointCommand(k, value));
                QCOMPARE(effect, (CommandEffect{CommandEffect::Kind::Control, k, value}));
            }
        for (int g = 0; g < GainCount; ++g)
            for (int entry = 0; entry < GainEntryCount; ++entry) {
                const CommandEffect effect = effectOf(GainCommand(g, gainEntryText(entry)));
                QCOMPARE(effect, (CommandEffect{CommandEffect::Kind::Control,
                                                ControlId::gain(g).item(), entry}));
            }
        QCOMPARE(effectOf(AllOffCommand).kind, CommandEffect::Kind::AllRoutes);
        QCOMPARE(effectOf(AllZeroCommand).kind, CommandEffect::Kind::AllGains);
        QCOMPARE(effectOf(AckOnCommand).kind, CommandEffect::Kind::Nothing);
        QCOMPARE(effectOf(StatusCommand).kind, CommandEffect::Kind::Nothing);
        // An entry no list holds counts as the loudest.
        QCOMPARE(effectOf("I D 1=+40\r\n"),
                 (CommandEffect{CommandEffect::Kind::Control, ControlId::gain(0).item(), 0}));
        for (const char* unknown :
             {"", "Mute D 1\r\n", "D 1>D 1On", "D 17>D 1On\r\n", "A 9>D 1On\r\n", "D 1>D 1on\r\n",
              "D 1>D 1On\r\nstatus\r\n", "D 01>D 1On\r\n", "X D 1=0\r\n", "I D 1\r\n", "status"})
            QVERIFY2(effectOf(unknown).kind == CommandEffect::Kind::Unknown, unknown);
    }

    // With A3 (output 19) protected and input D1 routed to it.
    void decides_data() {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("a route of a protected output")
            << QByteArray(CrosspointCommand(crosspointIndex(2, 19), 1).c_str()) << "protected 19 0";
        QTest::newRow("a route off it too") << QByteArray("D 1>A 3Off\r\n") << "protected 19 0";
        QTest::newRow("a route of another output") << QByteArray("D 1>A 4On\r\n") << "";
        QTest::newRow("its gain") << QByteArray("O A 3=-12\r\n") << "protected 19 0";
        QTest::newRow("another output's gain") << QByteArray("O A 4=+12\r\n") << "";
        QTest::newRow("an input feeding it, louder") << QByteArray("I D 1=+3\r\n") << "feeds 19 1";
        QTest::newRow("an input feeding it, softer") << QByteArray("I D 1=-3\r\n") << "";
        QTest::newRow("an input not feeding it, louder") << QByteArray("I D 2=+12\r\n") << "";
        QTest::newRow("All Off") << QByteArray(AllOffCommand.data()) << "whole 19 0";
        QTest::newRow("All Zero") << QByteArray(AllZeroCommand.data()) << "whole 19 0";
        QTest::newRow("status") << QByteArray(StatusCommand.data()) << "";
        QTest::newRow("unknown") << QByteArray("Mute A 3\r\n") << "unknown 0 0";
    }
    void decides() {
        QFETCH(QByteArray, command);
        QFETCH(QString, refusal);
        ProtectedOutputs outputs;
        outputs.set(19, true);
        MatrixSetting device;
        device.crosspoints[static_cast<std::size_t>(crosspointIndex(1, 19))] = 1;
        const ProtectionGate gate(outputs);
        QCOMPARE(shown(gate.check(command.toStdString(), device)), refusal);
        // Nothing protected: every known command goes.
        if (refusal != QLatin1String("unknown 0 0"))
            QCOMPARE(shown(ProtectionGate().check(command.toStdString(), device)), QString());
    }

    // An input is kept from rising into a protected output it feeds after
    // the change as well as before it.
    void anInputRoutedOnlyAfterwardsIsKept() {
        ProtectedOutputs outputs;
        outputs.set(3, true);
        MatrixSetting before;
        MatrixSetting after = before;
        after.crosspoints[static_cast<std::size_t>(crosspointIndex(5, 3))] = 1;
        const int item = ControlId::gain(gainSelector(Side::Input, 5)).item();
        QCOMPARE(shown(ProtectionGate(outputs).check(item, 12, 10, before, after)), "feeds 3 5");
        QCOMPARE(shown(ProtectionGate(outputs).check(item, 12, 10, before, before)), QString());
    }
};

QTEST_GUILESS_MAIN(TestProtectionGate)
#include "tst_protection_gate.moc"
