/*
 * Checks the channel numbering helpers. Crosspoint and gain indices are turned into channel
 * labels, and gain entry texts and default names are produced from an index; each of these is a
 * data row compared with a fixed string. Every index is also converted to its channels and back.
 * describe turns a kind and an index into the single string a row expects.
 */
#include "protocol/channels.h"

#include <QTest>

using namespace veskar;

namespace {
// How a test reads an index: "D16>D1" for a crosspoint, "input A1" for a gain
// list, "+12" for a gain entry, "Dante 1" for a default name.
QString describe(const QString& kind, int index) {
    // Inputs vary fastest, 24 per output: 16 Dante, then 8 analogue. For example, 443 = 18 * 24 +
    // 11, so the input is channel 11 (D12) and the output is channel 18 (A3).
    if (kind == QLatin1String("crosspoint")) {
        return QString::fromStdString(channelText(crosspointInput(index), ChannelStyle::Label) +
                                      ">" +
                                      channelText(crosspointOutput(index), ChannelStyle::Label));
    }
    // Gain indices 0-23 are inputs and 24-47 are outputs. So 40 is output channel 16, A1.
    if (kind == QLatin1String("gain"))
        return QString::fromLatin1(gainSide(index) == Side::Input ? "input " : "output ") +
               QString::fromStdString(channelText(gainChannel(index), ChannelStyle::Label));
    // The entry text counts down from "+12" at 0 through "0" at 12 to "-12" at 24. at() throws for
    // an index outside the list.
    if (kind == QLatin1String("entry"))
        return QString::fromStdString(gainEntryTexts().at(static_cast<std::size_t>(index)));
    // Any other kind is a default name. Index 24 gives "Dante 1" again and 40 gives "Analogue 1",
    // so the name follows the channel within its side.
    return QString::fromStdString(defaultChannelName(index));
}
} // namespace

class TestChannels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every numbering edge case, one row each.
    void numbering_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char* kind, int index, const char* expected) {
            // Rows are named "kind index", for example "crosspoint 443".
            QTest::addRow("%s %d", kind, index)
                << QString::fromLatin1(kind) << index << QString::fromUtf8(expected);
        };
        row("crosspoint", 0, "D1>D1");
        row("crosspoint", 15, "D16>D1");
        row("crosspoint", 16, "A1>D1");
        row("crosspoint", 23, "A8>D1");
        row("crosspoint", 24, "D1>D2");
        row("crosspoint", 443, "D12>A3");
        row("crosspoint", 575, "A8>A8");
        row("gain", 0, "input D1");
        row("gain", 15, "input D16");
        row("gain", 16, "input A1");
        row("gain", 23, "input A8");
        row("gain", 24, "output D1");
        row("gain", 39, "output D16");
        row("gain", 40, "output A1");
        row("gain", 47, "output A8");
        row("entry", 0, "+12");
        row("entry", 11, "+1");
        row("entry", 12, "0");
        row("entry", 13, "-1");
        row("entry", 24, "-12");
        row("name", 0, "Dante 1");
        row("name", 15, "Dante 16");
        row("name", 16, "Analogue 1");
        row("name", 23, "Analogue 8");
        row("name", 24, "Dante 1");
        row("name", 40, "Analogue 1");
        row("name", 47, "Analogue 8");
    }
    void numbering() {
        QFETCH(QString, kind);
        QFETCH(int, index);
        QFETCH(QString, expected);
        QCOMPARE(describe(kind, index), expected);
    }

    void indicesAndChannelsConvertBothWays() {
        // Converting every crosspoint index to its input and output and back must give the same
        // index, and likewise for every gain.
        for (int k = 0; k < CrosspointCount; ++k)
            QCOMPARE(crosspointIndex(crosspointInput(k), crosspointOutput(k)), k);
        for (int g = 0; g < GainCount; ++g)
            QCOMPARE(gainSelector(gainSide(g), gainChannel(g)), g);
    }

    // The zero entry reads "0", never with a sign.
    void noSignedZeroAmongEntries() {
        for (const auto& text : gainEntryTexts()) {
            QVERIFY(text != "+0");
            QVERIFY(text != "-0");
        }
    }
};

QTEST_APPLESS_MAIN(TestChannels)
#include "tst_channels.moc"
