#include "protocol/channels.h"

#include <QTest>

using namespace veskar;

class TestChannels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void crosspointNumbering_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("input");
        QTest::addColumn<int>("output");
        QTest::addColumn<QString>("route");
        QTest::newRow("0 D1 to D1") << 0 << 1 << 1 << "D1>D1";
        QTest::newRow("15 D16 to D1") << 15 << 16 << 1 << "D16>D1";
        QTest::newRow("16 A1 to D1") << 16 << 17 << 1 << "A1>D1";
        QTest::newRow("23 A8 to D1") << 23 << 24 << 1 << "A8>D1";
        QTest::newRow("24 D1 to D2") << 24 << 1 << 2 << "D1>D2";
        QTest::newRow("443 D12 to A3") << 443 << 12 << 19 << "D12>A3";
        QTest::newRow("575 A8 to A8") << 575 << 24 << 24 << "A8>A8";
    }
    void crosspointNumbering() {
        QFETCH(int, index);
        QFETCH(int, input);
        QFETCH(int, output);
        QFETCH(QString, route);
        QCOMPARE(crosspointInput(index), input);
        QCOMPARE(crosspointOutput(index), output);
        QCOMPARE(crosspointIndex(input, output), index);
        QCOMPARE(QString::fromStdString(channelShortName(input) + ">" + channelShortName(output)),
                 route);
    }

    void gainSelectors_data() {
        QTest::addColumn<int>("g");
        QTest::addColumn<bool>("isInput");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("defaultName");
        QTest::newRow("0 input D1") << 0 << true << "D1"
                                    << "Dante 1";
        QTest::newRow("15 input D16") << 15 << true << "D16"
                                      << "Dante 16";
        QTest::newRow("16 input A1") << 16 << true << "A1"
                                     << "Analogue 1";
        QTest::newRow("23 input A8") << 23 << true << "A8"
                                     << "Analogue 8";
        QTest::newRow("24 output D1") << 24 << false << "D1"
                                      << "Dante 1";
        QTest::newRow("39 output D16") << 39 << false << "D16"
                                       << "Dante 16";
        QTest::newRow("40 output A1") << 40 << false << "A1"
                                      << "Analogue 1";
        QTest::newRow("47 output A8") << 47 << false << "A8"
                                      << "Analogue 8";
    }
    void gainSelectors() {
        QFETCH(int, g);
        QFETCH(bool, isInput);
        QFETCH(QString, channel);
        QFETCH(QString, defaultName);
        QCOMPARE(gainSide(g) == Side::Input, isInput);
        QCOMPARE(QString::fromStdString(channelShortName(gainChannel(g))), channel);
        QCOMPARE(QString::fromStdString(defaultChannelName(g)), defaultName);
        QCOMPARE(gainSelector(gainSide(g), gainChannel(g)), g);
    }

    void gainEntries_data() {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "+12";
        QTest::newRow("11") << 11 << "+1";
        QTest::newRow("12 neutral") << 12 << "0";
        QTest::newRow("13") << 13 << "-1";
        QTest::newRow("24") << 24 << "-12";
    }
    void gainEntries() {
        QFETCH(int, entry);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(gainEntryTexts().at(static_cast<std::size_t>(entry))),
                 text);
    }

    void noSignedZeroAmongEntries() {
        for (const auto& text : gainEntryTexts()) {
            QVERIFY(text != "+0");
            QVERIFY(text != "-0");
        }
    }
};

QTEST_APPLESS_MAIN(TestChannels)
#include "tst_channels.moc"
