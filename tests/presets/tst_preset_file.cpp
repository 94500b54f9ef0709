/*
 * Checks the preset file format both ways. encodePreset writes a setting as CR LF text lines: the
 * host, the names, one line per crosspoint and one per gain. PresetLineReader splits those lines
 * and readPreset parses them back, while toWindows1252 and fromWindows1252 convert text between
 * QString and single bytes. The tests pin the exact layout, how CR and LF inside text survive, how
 * line endings and a UTF-8 byte-order mark are recognised, which number lines the loose and strict
 * parsers take, and where a cut or shifted file is refused. They also cover the commands a full
 * load sends and that a PresetSlot can be leased only once at a time.
 */
#include "presets/code_page.h"
#include "presets/load_commands.h"
#include "presets/preset_file.h"
#include "presets/preset_reader.h"
#include "presets/preset_slot.h"

#include <QBuffer>
#include <QFile>
#include <QTest>

#include <unistd.h>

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

    // A CR would end the line; an LF stays inside it, as the reader keeps it.
    void carriageReturnInATextBecomesASpace() {
        PresetSetting setting;
        setting.host = QStringLiteral("a\rb");
        setting.names[0] = QStringLiteral("x\r\ny");
        setting.names[1] = QStringLiteral("\nLine\nfeed\n");
        const QByteArray bytes = encodePreset(setting);
        // Exactly one CR per line ending: the CR in the host and the one in the first name became
        // spaces, so they neither add a line nor add a CR.
        QCOMPARE(bytes.count('\r'), 673);
        QVERIFY(bytes.startsWith("a b\r\nx \ny\r\n\nLine\nfeed\n\r\n"));
        const PresetRead read = readPreset(bytes);
        QVERIFY(read);
        QCOMPARE(read.setting->host, QStringLiteral("a b"));
        QCOMPARE(read.setting->names[0], QStringLiteral("x \ny"));
        // Lone LFs, leading and trailing ones included, come back unchanged.
        QCOMPARE(read.setting->names[1], setting.names[1]);
    }

    // Characters with no byte in the code page become one '?' per code point. "日本" gives two, and
    // the emoji, two UTF-16 units in a QString, still gives one.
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
        // The way back is checked only where no '?' was written, since a '?' cannot tell which
        // character it replaced.
        if (!bytes.contains('?'))
            QCOMPARE(fromWindows1252(bytes), text);
    }

    // Every byte from 1 to 255 must survive fromWindows1252 followed by toWindows1252 unchanged;
    // byte 0 is not part of the check.
    void everyByteReadsBackToItself() {
        QByteArray all;
        for (int b = 1; b < 256; ++b)
            all.append(static_cast<char>(b));
        QCOMPARE(toWindows1252(fromWindows1252(all)), all);
    }

    // These rows set the ending rule. Once the file holds a CR, even only as its last byte, each
    // CR or CR LF ends a line and an LF is kept as text. A file with no CR at all splits at each
    // LF. A closing terminator adds no empty line, and an empty file gives no lines.
    void lineReader_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArrayList>("lines");
        QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QByteArrayList{"a", "b"};
        QTest::newRow("CR alone") << QByteArray("a\rb\r") << QByteArrayList{"a", "b"};
        QTest::newRow("LF inside a line") << QByteArray("a\nb\r\nc") << QByteArrayList{"a\nb", "c"};
        QTest::newRow("LF before a CR") << QByteArray("a\n\rb") << QByteArrayList{"a\n", "b"};
        QTest::newRow("LF after a CR LF") << QByteArray("a\r\n\nb") << QByteArrayList{"a", "\nb"};
        QTest::newRow("last line ended by LF")
            << QByteArray("a\r\nb\n") << QByteArrayList{"a", "b\n"};
        // Only the last byte is a CR, yet it turns the two LFs before it into text, so the whole
        // file is one line.
        QTest::newRow("one CR at the very end decides")
            << QByteArray("a\nb\nc\r") << QByteArrayList{"a\nb\nc"};
        QTest::newRow("LF only") << QByteArray("a\nb\nc\n") << QByteArrayList{"a", "b", "c"};
        QTest::newRow("LF only, last line open")
            << QByteArray("a\n\nb") << QByteArrayList{"a", "", "b"};
        QTest::newRow("byte-order mark, LF only") << QByteArray("\xEF\xBB\xBF"
                                                                "a\nb\n")
                                                  << QByteArrayList{"a", "b"};
        QTest::newRow("byte-order mark skipped") << QByteArray("\xEF\xBB\xBF"
                                                               "a\r\nb")
                                                 << QByteArrayList{"a", "b"};
        // The mark is dropped only as the file's first bytes; anywhere later it is ordinary line
        // content.
        QTest::newRow("byte-order mark only at the start")
            << QByteArray("a\r\n\xEF\xBB\xBF") << QByteArrayList{"a", "\xEF\xBB\xBF"};
        QTest::newRow("empty lines") << QByteArray("\r\n\r\nx") << QByteArrayList{"", "", "x"};
        QTest::newRow("empty file") << QByteArray() << QByteArrayList{};
    }
    // From a file, and from a pipe (a script's "<(...)"), which cannot look
    // ahead and come back.
    void lineReader() {
        QFETCH(QByteArray, file);
        QFETCH(QByteArrayList, lines);
        QBuffer buffer(&file);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        // The same bytes are also fed through a pipe. Closing the write end before reading lets
        // the reader meet end of file right after the last byte.
        int ends[2] = {};
        QVERIFY(pipe(ends) == 0);
        QVERIFY(write(ends[1], file.constData(), static_cast<std::size_t>(file.size())) ==
                file.size());
        close(ends[1]);
        QFile stream;
        // AutoCloseHandle makes the QFile own the read end and close it when the QFile goes away.
        QVERIFY(stream.open(ends[0], QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
        QVERIFY(stream.isSequential());
        // Both devices must give the same lines, so the reader cannot depend on seeking back.
        for (QIODevice* device :
             {static_cast<QIODevice*>(&buffer), static_cast<QIODevice*>(&stream)}) {
            PresetLineReader reader(*device);
            QByteArrayList read;
            // The loop stops when next() returns nothing; an empty line still comes back as a
            // value, as the "empty lines" row needs.
            while (const auto line = reader.next())
                read.append(*line);
            QCOMPARE(read, lines);
        }
    }

    // Text lines are the code page, unless the file begins with a UTF-8
    // byte-order mark; number lines are the same bytes either way.
    void textEncoding_data() {
        QTest::addColumn<QByteArray>("start"); // what comes before the name line
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("text");
        const QByteArray mark("\xEF\xBB\xBF");
        QTest::newRow("code page") << QByteArray() << QByteArray("B\xFChne \x80") << "Bühne €";
        QTest::newRow("UTF-8 with a byte-order mark")
            << mark << QByteArray("B\xC3\xBChne \xE2\x82\xAC \xE6\x97\xA5") << "Bühne € 日";
        // Without a mark, the two UTF-8 bytes of ü are read as two separate code-page characters.
        QTest::newRow("UTF-8 without one is read as the code page")
            << QByteArray() << QByteArray("B\xC3\xBChne") << "BÃ¼hne";
        // With the mark, the lone byte 0xFC is not valid UTF-8 and reads as U+FFFD.
        QTest::newRow("a byte-order mark before code-page bytes")
            << mark << QByteArray("B\xFChne") << "B\uFFFDhne";
    }
    void textEncoding() {
        QFETCH(QByteArray, start);
        QFETCH(QByteArray, name);
        QFETCH(QString, text);
        PresetSetting setting;
        setting.host = QStringLiteral("127.0.0.7");
        setting.gains.fill(7);
        setting.crosspoints[3] = 1;
        QByteArray bytes = encodePreset(setting);
        // The name is inserted right after the host's CR LF, at the start of the empty first name
        // line. The setting's other names stay empty, so names[1] reads back empty.
        bytes.insert(bytes.indexOf("\r\n") + 2, name); // the first name line
        // start goes in front of the whole file, so the mark, when present, is the file's first
        // bytes and governs how the text lines are read.
        const PresetRead read = readPreset(start + bytes);
        QVERIFY(read);
        QCOMPARE(read.setting->host, setting.host);
        QCOMPARE(read.setting->names[0], text);
        QCOMPARE(read.setting->names[1], QString());
        // The number lines must read the same with or without the mark.
        QCOMPARE(read.setting->crosspoints, setting.crosspoints);
        QCOMPARE(read.setting->gains, setting.gains);
    }

    // presetLineValue is the loose parser: " 1.0", "+1" and " 1 " all give exactly 1, while " 2",
    // "-1", a word or an empty line give something else.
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

    // What the load accepts before it sends anything; Bad marks a refused line.
    void strictLineValues_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("crosspoint");
        QTest::addColumn<int>("gain");
        constexpr int Bad = 99;
        // The two strict parsers differ. A crosspoint line is on for any number equal to 1, so "
        // 1.0" counts, and off for any other number. A gain line must be a whole number from -1 to
        // 24.
        QTest::newRow("written") << QByteArray(" 1") << 1 << 1;
        QTest::newRow("hand-edited") << QByteArray("1") << 1 << 1;
        QTest::newRow("spaces around") << QByteArray("  12  ") << 0 << 12;
        QTest::newRow("signed") << QByteArray("+1") << 1 << 1;
        QTest::newRow("fraction") << QByteArray(" 1.0") << 1 << Bad;
        QTest::newRow("none selected") << QByteArray("-1") << 0 << -1;
        QTest::newRow("last entry") << QByteArray(" 24") << 0 << 24;
        QTest::newRow("past the list") << QByteArray(" 25") << 0 << Bad;
        QTest::newRow("below -1") << QByteArray("-2") << 0 << Bad;
        QTest::newRow("leading zeros") << QByteArray("007") << 0 << 7;
        // Too large for a gain, so it is refused; the crosspoint parser still yields 0 for it.
        QTest::newRow("huge") << QByteArray("99999999999999999999") << 0 << Bad;
        QTest::newRow("trailing text") << QByteArray(" 1x") << Bad << Bad;
        QTest::newRow("word") << QByteArray("abc") << Bad << Bad;
        QTest::newRow("sign alone") << QByteArray("-") << Bad << Bad;
        QTest::newRow("empty") << QByteArray() << Bad << Bad;
        // Spaces around the digits are accepted but a leading tab is not.
        QTest::newRow("tab") << QByteArray("\t1") << Bad << Bad;
    }
    void strictLineValues() {
        QFETCH(QByteArray, line);
        QFETCH(int, crosspoint);
        QFETCH(int, gain);
        // value_or(99) turns a refused line into Bad, so one column can hold both outcomes.
        QCOMPARE(crosspointLineValue(line).value_or(99), crosspoint);
        QCOMPARE(gainLineValue(line).value_or(99), gain);
    }

    void readsAWholeSetting() {
        PresetSetting setting;
        setting.host = QStringLiteral("127.0.0.7");
        // A name with é checks the code page on the name lines, and gain 47 at -1 checks a
        // negative number line.
        setting.names.fill(QStringLiteral("Caf\u00e9"));
        setting.crosspoints[443] = 1;
        setting.gains.fill(12);
        setting.gains[47] = -1;
        const PresetRead read = readPreset(encodePreset(setting));
        QVERIFY(read);
        QCOMPARE(read.setting->host, setting.host);
        QCOMPARE(read.setting->names, setting.names);
        QCOMPARE(read.setting->crosspoints, setting.crosspoints);
        QCOMPARE(read.setting->gains, setting.gains);
    }

    // A file cut short or shifted by an added line is refused at the line
    // that shows it; the whole file is read, within a bound.
    void cutAndShiftedFiles_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("badLine"); // 0: read; -1: refused as a whole
        PresetSetting setting;
        setting.gains.fill(NeutralGainEntry);
        setting.gains[47] = 24; // "-12", the last line " 24"
        setting.crosspoints[575] = 1;
        const QByteArray whole = encodePreset(setting);
        const QByteArray lfOnly = QByteArray(whole).replace("\r\n", "\n");
        QByteArray extraCrosspoint = whole;
        const qsizetype firstGain = whole.indexOf(" 12\r\n");
        extraCrosspoint.insert(firstGain, " 0\r\n");
        QByteArray extraName = whole;
        extraName.insert(whole.indexOf("\r\n") + 2, "Vox\r\n");

        QTest::newRow("whole, CR LF") << whole << 0;
        QTest::newRow("whole, LF only") << lfOnly << 0;
        QTest::newRow("whole, CR alone") << QByteArray(whole).replace("\r\n", "\r") << 0;
        QTest::newRow("blank lines after the last") << whole + "\r\n\r\n" << 0;
        // A complete, terminated line after the last gain is accepted.
        QTest::newRow("a later version's line after the last") << whole + "Scene=Act 2\r\n" << 0;
        QTest::newRow("cut in the CR LF, the line still ended") << whole.chopped(1) << 0;
        // Without its terminator the last line counts as cut, even though " 2" would parse as a
        // valid gain.
        QTest::newRow("cut 3 bytes short: \" 24\" turns \" 2\"") << whole.chopped(3) << 673;
        QTest::newRow("cut 2 bytes short") << whole.chopped(2) << 673;
        QTest::newRow("LF only, cut 1 byte short") << lfOnly.chopped(1) << 673;
        // An extra trailing line without a terminator is refused at its own line, 674.
        QTest::newRow("a later version's line cut short") << whole + "Scene=Act" << 674;
        QTest::newRow("one crosspoint line too many") << extraCrosspoint << 674;
        QTest::newRow("one gain line too many") << whole + " 12\r\n" << 674;
        QTest::newRow("a number after a blank line") << whole + "\r\n 3\r\n" << 675;
        QTest::newRow("one name line too many") << extraName << 50;
        // MaxPresetBytes of filler after a whole preset makes the file too large, so it is refused
        // as a whole with no single line.
        QTest::newRow("larger than a preset can be")
            << whole + QByteArray(MaxPresetBytes, 'x') + "\r\n"
            << -1;
    }
    void cutAndShiftedFiles() {
        QFETCH(QByteArray, file);
        QFETCH(int, badLine);
        const PresetRead read = readPreset(file);
        QCOMPARE(bool(read), badLine == 0);
        if (badLine == 0) {
            QCOMPARE(read.setting->gains[47], 24);
            QCOMPARE(read.setting->crosspoints[575], 1);
            return;
        }
        QCOMPARE(read.problem.line, std::max(badLine, 0));
        const QString text = problemText(read.problem);
        QVERIFY2(text.startsWith(badLine > 0 ? QStringLiteral("Line %1: ").arg(badLine)
                                             : QStringLiteral("The file is larger")),
                 qPrintable(text));
    }

    // Every gain but two is neutral, so only gain 0 at entry 7 is sent, as "I D 1=+5". Gain 1 at
    // -1 sends nothing. Crosspoint 443 becomes "D 12>A 3On", and a final "status" closes the list.
    void fullLoadSendsOnlyWhatDiffersFromAllOffAllZero() {
        PresetSetting setting;
        setting.gains.fill(NeutralGainEntry);
        setting.crosspoints[443] = 1;
        setting.gains[0] = 7;
        setting.gains[1] = -1;
        // The gains before the routes: no route goes on at "0" on the way.
        const std::vector<std::string> expected{"All Off\r\n", "All Zero\r\n", "I D 1=+5\r\n",
                                                "D 12>A 3On\r\n", "status\r\n"};
        QCOMPARE(fullLoadCommands(setting), expected);
    }

    void slotIsHeldOnce() {
        PresetSlot slot;
        {
            // A lease converts to true only if it took the slot; while first is alive, second in
            // the same scope gets false.
            SlotLease first(slot);
            QVERIFY(first);
            SlotLease second(slot);
            QVERIFY(!second);
        }
        // Both leases end with the block, so a new lease takes the slot.
        QVERIFY(SlotLease(slot)); // free once both are gone
    }
};

QTEST_APPLESS_MAIN(TestPresetFile)
#include "tst_preset_file.moc"
