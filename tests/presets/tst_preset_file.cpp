#include "presets/code_page.h"
#include "presets/preset_file.h"

#include <QBuffer>
#include <QTest>

using namespace veskar;

class TestPresetFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void encodesTheLayout() {
        PresetSetting setting;
        setting.host = QStringLiteral("127.0.0.7");
        for (int n = 0; n < NameCount; ++n)
            setting.names[n] = QStringLiteral("n%1").arg(n);
        setting.crosspoints[0] = 1;
        setting.crosspoints[575] = 1;
        setting.gains.fill(12);
        setting.gains[0] = 0;
        setting.gains[47] = -1;
        const QList<QByteArray> lines = encodePreset(setting).split('\n');
        QCOMPARE(lines.size(), 674); // the last CR LF leaves an empty tail
        QCOMPARE(lines[0], QByteArray("127.0.0.7\r"));
        QCOMPARE(lines[1], QByteArray("n0\r"));
        QCOMPARE(lines[48], QByteArray("n47\r"));
        QCOMPARE(lines[49], QByteArray(" 1\r"));
        QCOMPARE(lines[50], QByteArray(" 0\r"));
        QCOMPARE(lines[624], QByteArray(" 1\r"));
        QCOMPARE(lines[625], QByteArray(" 0\r"));
        QCOMPARE(lines[626], QByteArray(" 12\r"));
        QCOMPARE(lines[672], QByteArray("-1\r"));
        QCOMPARE(lines[673], QByteArray());
    }

    void carriageReturnInATextBecomesASpace() {
        PresetSetting setting;
        setting.host = QStringLiteral("a\rb");
        setting.names[0] = QStringLiteral("x\r\ny");
        const QByteArray bytes = encodePreset(setting);
        QCOMPARE(bytes.count("\r\n"), 673);
        QVERIFY(bytes.startsWith("a b\r\nx \ny\r\n"));
    }

    void codePage_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << "Dante 1, \"mix\"" << QByteArray("Dante 1, \"mix\"");
        QTest::newRow("latin-1") << "Café Bühne ñ" << QByteArray("Caf\xE9 B\xFChne \xF1");
        QTest::newRow("windows-1252 extras")
            << "€ – “q” œ Ÿ" << QByteArray("\x80 \x96 \x93q\x94 \x9C \x9F");
        QTest::newRow("outside the code page") << "Ω 日本 😀" << QByteArray("? ?? ?");
    }
    void codePage() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(toWindows1252(text), bytes);
        if (!bytes.contains('?'))
            QCOMPARE(fromWindows1252(bytes), text);
    }

    void everyByteReadsBackToItself() {
        QByteArray all;
        for (int b = 1; b < 256; ++b)
            all.append(static_cast<char>(b));
        QCOMPARE(toWindows1252(fromWindows1252(all)), all);
    }

    void lineReader_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArrayList>("lines");
        QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QByteArrayList{"a", "b"};
        QTest::newRow("CR alone") << QByteArray("a\rb\r") << QByteArrayList{"a", "b"};
        QTest::newRow("LF inside a line") << QByteArray("a\nb\r\nc") << QByteArrayList{"a\nb", "c"};
        QTest::newRow("LF only: one long line")
            << QByteArray("a\nb\nc\n") << QByteArrayList{"a\nb\nc\n"};
        QTest::newRow("empty lines") << QByteArray("\r\n\r\nx") << QByteArrayList{"", "", "x"};
        QTest::newRow("empty file") << QByteArray() << QByteArrayList{};
    }
    void lineReader() {
        QFETCH(QByteArray, file);
        QFETCH(QByteArrayList, lines);
        QBuffer buffer(&file);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        PresetLineReader reader(buffer);
        QByteArrayList read;
        while (const auto line = reader.next())
            read.append(*line);
        QCOMPARE(read, lines);
    }

    void lineValues_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("isOn");
        QTest::newRow("1") << QByteArray("1") << true;
        QTest::newRow("+1") << QByteArray("+1") << true;
        QTest::newRow(" 1.0") << QByteArray(" 1.0") << true;
        QTest::newRow(" 1 ") << QByteArray(" 1 ") << true;
        QTest::newRow(" 2") << QByteArray(" 2") << false;
        QTest::newRow("-1") << QByteArray("-1") << false;
        QTest::newRow("x") << QByteArray("x") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void lineValues() {
        QFETCH(QByteArray, line);
        QFETCH(bool, isOn);
        QCOMPARE(presetLineValue(line) == 1.0, isOn);
    }

    void slotIsHeldOnce() {
        PresetSlot slot;
        {
            SlotLease first(slot);
            QVERIFY(first);
            SlotLease second(slot);
            QVERIFY(!second);
        }
        QVERIFY(!slot.busy());
    }
};

QTEST_APPLESS_MAIN(TestPresetFile)
#include "tst_preset_file.moc"
