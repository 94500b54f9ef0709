/*
 * Checks ControlId, which gives every matrix control one flat item number: crosspoints 0–575,
 * input gains 576–599, then output gains 600–623. Each roundTrip row turns an item into a control
 * and back. It checks the control's output channel (0 for an input gain, otherwise 1–24) and its
 * description, then rebuilds it through the crosspoint or gain constructor. The remaining tests
 * sweep every item for a one-to-one mapping, then write and read a MatrixSetting through valueIn.
 */
#include "protocol/control_id.h"

#include <QTest>

using namespace veskar;
using Kind = ControlId::Kind;

// Lets QTest table columns hold ControlId and its optional form.
Q_DECLARE_METATYPE(ControlId)
Q_DECLARE_METATYPE(std::optional<ControlId>)

namespace QTest {
// Makes a failed QCOMPARE print the control's description. QTest frees the returned string with
// delete[], hence qstrdup.
template <> char* toString(const std::optional<ControlId>& control) {
    return qstrdup(control ? describe(*control).c_str() : "no control");
}
} // namespace QTest

class TestControlId : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The flat item number, its control, and back: the edges of each kind.
    void roundTrip_data() {
        QTest::addColumn<int>("item");
        QTest::addColumn<std::optional<ControlId>>("control");
        QTest::addColumn<int>("output"); // 0: an input gain
        QTest::addColumn<QString>("text");

        // Wraps the control in an optional so it matches the column's type.
        const auto id = [](Kind kind, int index) { return std::optional(ControlId{kind, index}); };
        QTest::newRow("first crosspoint")
            << 0 << id(Kind::Crosspoint, 0) << 1 << "crosspoint 0 (D1>D1)";
        // Item 25 has destination 25 / 24 + 1 = 2, so output 2, and source 25 % 24 = 1, the second
        // channel D2.
        QTest::newRow("D2 to D2") << 25 << id(Kind::Crosspoint, 25) << 2 << "crosspoint 25 (D2>D2)";
        QTest::newRow("last crosspoint")
            << 575 << id(Kind::Crosspoint, 575) << 24 << "crosspoint 575 (A8>A8)";
        QTest::newRow("first input gain") << 576 << id(Kind::InputGain, 0) << 0 << "input gain D1";
        QTest::newRow("last input gain") << 599 << id(Kind::InputGain, 23) << 0 << "input gain A8";
        QTest::newRow("first output gain")
            << 600 << id(Kind::OutputGain, 0) << 1 << "output gain D1";
        QTest::newRow("last output gain")
            << 623 << id(Kind::OutputGain, 23) << 24 << "output gain A8";
        // These items name no control. The test returns before reading output and text, so their
        // values do not matter.
        QTest::newRow("below the matrix") << -1 << std::optional<ControlId>() << 0 << "";
        QTest::newRow("past the gains") << 624 << std::optional<ControlId>() << 0 << "";
    }
    void roundTrip() {
        QFETCH(int, item);
        QFETCH(std::optional<ControlId>, control);
        QFETCH(int, output);
        QFETCH(QString, text);

        QCOMPARE(ControlId::fromItem(item), control);
        if (!control)
            return;
        QCOMPARE(control->item(), item);
        QCOMPARE(control->output(), output);
        QCOMPARE(QString::fromStdString(describe(*control)), text);
        // A gain is rebuilt from its selector, which numbers input gains 0–23 and output gains
        // 24–47.
        if (control->isGain()) {
            QCOMPARE(ControlId::gain(control->gainSelector()), *control);
        } else {
            QCOMPARE(ControlId::crosspoint(control->index), *control);
        }
    }

    // Every item names one control and no two items the same one.
    void everyItemRoundTrips() {
        // Every item below ItemCount must map to a control that reports the same item back.
        for (int item = 0; item < ControlId::ItemCount; ++item) {
            const auto control = ControlId::fromItem(item);
            QVERIFY2(control && control->item() == item, qPrintable(QString::number(item)));
        }
        // Index 0 of a crosspoint and of a gain are different controls. So are the first input
        // gain and gain(ChannelsPerSide), the first output gain.
        QVERIFY(ControlId::crosspoint(0) != ControlId::gain(0));
        QVERIFY(ControlId::gain(0) != ControlId::gain(ChannelsPerSide));
    }

    // A control's value reads and writes the one place of the setting it names.
    void valueInSetting() {
        // A default setting holds NeutralGainEntry in every gain, as the check on gains[0] relies
        // on.
        MatrixSetting setting;
        valueIn(setting, ControlId::crosspoint(575)) = 1;
        // Selector 24 is the first output gain, so it lands in gains[24] and reads back through
        // OutputGain 0.
        valueIn(setting, ControlId::gain(24)) = 3;
        QCOMPARE(setting.crosspoints[575], 1);
        QCOMPARE(setting.gains[24], 3);
        QCOMPARE(setting.gains[0], NeutralGainEntry);
        // The const reference makes the check go through the read-only form of valueIn.
        const MatrixSetting& read = setting;
        QCOMPARE(valueIn(read, ControlId{Kind::OutputGain, 0}), 3);
    }
};

QTEST_APPLESS_MAIN(TestControlId)
#include "tst_control_id.moc"
