/*
 * Drives the panel's File menu through one shared PanelFixture, which holds a window, a simulated
 * device and queued dialog answers, to check how a preset file is read, checked and sent. Each
 * test writes a preset of 673 lines into a fresh temporary folder and queues its path as the
 * dialog's answer. It then triggers an action through run(), which waits until the controller
 * reports no running procedure. Afterwards it compares the lines the device received, the messages
 * shown, the window's fields and whether the preset slot is free again. init() restores the link
 * and clears faults, prompts and received lines, so each test starts connected and clean.
 */
#include "presets/load_preset.h"
#include "support/ordinary_user.h"
#include "support/panel_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace veskar;
using test::PanelFixture;

namespace {

// A preset as a list of its lines (without CR LF), 0-based: line n of the
// file layout is entry n - 1.
QByteArrayList presetLines() {
    QByteArrayList lines{"127.0.0.9"};
    for (int n = 0; n < NameCount; ++n)
        lines << QByteArray::fromStdString(defaultChannelName(n));
    for (int k = 0; k < CrosspointCount; ++k)
        lines << " 0";
    for (int g = 0; g < GainCount; ++g)
        lines << " 12";
    return lines;
}
constexpr int FirstCrosspointLine = 49;
constexpr int FirstGainLine = 625;

QByteArray join(const QByteArrayList& lines) {
    // Every line, including the last, ends with CR LF, as the panel writes it.
    return lines.join("\r\n") + "\r\n";
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty, so a missing save shows up as a byte mismatch.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestLoadPreset : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A single fixture serves every test, so each test must leave or restore the state the next
    // one needs.
    void initTestCase() { f = std::make_unique<PanelFixture>(); }
    void cleanupTestCase() { f.reset(); }
    void init() {
        // Replacing the optional destroys the previous temporary folder with its files and gives
        // this test a new empty one.
        tmp.emplace();
        f->prompts.messages.clear();
        f->prompts.answers.clear();
        f->device.setFaults({});
        // A test that lost the link (for example, through a dropped connection) leaves it down, so
        // the next test reconnects and reloads before it starts.
        if (!f->window->controller().link().isConnected())
            QVERIFY(f->connectAndLoad());
        QVERIFY(f->window->Open->isEnabled());
        // sentLines() then holds only what this test caused.
        f->device.clearReceived();
    }

    void onlyCrosspointZero() {
        QByteArrayList lines = presetLines();
        lines[FirstCrosspointLine] = " 1";
        QVERIFY(load(join(lines)));
        // Only the changed crosspoint goes out, between the reset commands and the final "status".
        // Gain lines of " 12" send nothing.
        QCOMPARE(f->sentLines(), (QStringList{"All Off", "All Zero", "D 1>D 1On", "status"}));
        QCOMPARE(f->window->page().crosspointValue(0), 1);
        QCOMPARE(f->window->page().txtHost->text(), QStringLiteral("127.0.0.9"));
        // Text4 is visible while a preset is being sent, as startedDuringALoadSaysWhy checks, and
        // must be hidden again once the load ends.
        QVERIFY(f->window->page().Text4->isHidden());
        QVERIFY(slotIsFree());
        QVERIFY(f->prompts.messages.isEmpty());
        // The window keeps the default name that presetLines() wrote for channel 0.
        QCOMPARE(f->window->page().controls().name(0)->text(), QStringLiteral("Dante 1"));
    }

    // A gain line holds a list index whose shown value is 12 minus the index. So 7 gives "+5", 0
    // gives "+12", 12 gives "0" and 24 gives "-12". Entry 47 is sent as an output gain ("O A 8"),
    // the others shown as input gains.
    void gainLineSevenSendsPlusFive() {
        QByteArrayList lines = presetLines();
        lines[FirstGainLine] = " 7";
        lines[FirstGainLine + 1] = "0";   // entry 0 is "+12"
        lines[FirstGainLine + 2] = "12 "; // the neutral entry: nothing to send or wait for
        // This test expects "-1" to be accepted, while checkedBeforeSending expects "-2" to be
        // refused at its line.
        lines[FirstGainLine + 3] = "-1";  // selects nothing: list stays "0", the load goes on
        lines[FirstGainLine + 47] = " 24";
        QVERIFY(load(join(lines)));
        QCOMPARE(f->sentLines(), (QStringList{"All Off", "All Zero", "I D 1=+5", "I D 2=+12",
                                              "O A 8=-12", "status"}));
        QCOMPARE(f->window->page().controls().gain(0)->currentText(), QStringLiteral("+5"));
        QCOMPARE(f->window->page().controls().gain(3)->currentText(), QStringLiteral("0"));
        QVERIFY(f->prompts.messages.isEmpty());
        QVERIFY(f->window->controller().link().isConnected());
    }

    // Open1 takes names, routes and gains from the file but leaves the host box as it was. Open,
    // by contrast, puts the file's address into it.
    void withoutTheAddressKeepsTheHost() {
        f->window->page().txtHost->setText(QStringLiteral("127.0.0.1"));
        QByteArrayList lines = presetLines();
        lines[1] = "Kick";
        const QString path = write(join(lines));
        f->prompts.answers << path;
        QVERIFY(run(f->window->Open1));
        QCOMPARE(f->window->page().txtHost->text(), QStringLiteral("127.0.0.1"));
        QCOMPARE(f->window->page().controls().name(0)->text(), QStringLiteral("Kick"));
        QCOMPARE(f->sentLines().last(), QStringLiteral("status"));
    }

    void dialogSettings() {
        // No answer is queued, so the dialog counts as cancelled and only its recorded request is
        // checked.
        QVERIFY(run(f->window->Open)); // cancelled
        const FileDialogRequest& r = f->prompts.requests.last();
        QCOMPARE(r.filterDescription, QStringLiteral("VESKAR24 switcher files (*.vsk)"));
        QVERIFY(r.defaultSuffix.isEmpty());
        QVERIFY(r.mustExist);
    }

    // Lines end in CR when the file holds any (an LF elsewhere stays in its
    // name), else in LF; a byte-order mark makes the text UTF-8. A file is
    // loaded and saved again, or refused naming the line at fault.
    void lineEndsAndTextEncoding_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QByteArray>("saved");     // what the save then writes
        QTest::addColumn<QStringList>("messages"); // the load's and the save's
        QTest::addColumn<int>("badLine");          // 0: the file loads
        QTest::addColumn<QString>("detail");       // what the refusal says besides
        const QStringList none;
        QByteArrayList lines = presetLines();
        lines[FirstCrosspointLine + 2] = " 1";
        lines[FirstGainLine + 4] = " 20";
        // Each row starts from the same preset with crosspoint 2 on and gain 4 at index 20, which
        // is shown as "-8".
        const auto with = [&](int index, const QByteArray& line) {
            QByteArrayList changed = lines;
            changed[index] = line;
            return changed;
        };
        const QByteArrayList lineFeed = with(1, "Line\nfeed");
        QByteArrayList brokenAfterLineFeed = lineFeed;
        brokenAfterLineFeed[FirstCrosspointLine + 10] = "x";
        const QByteArray mark("\xEF\xBB\xBF");
        const QByteArray utf8 = fixture(QStringLiteral("utf8-with-bom.vsk"));
        // The expected save drops the three-byte mark and writes the fixture's names in their
        // single-byte form. The characters listed in the warning become question marks.
        const QByteArray utf8Saved = utf8.mid(3)
                                         .replace("B\xC3\xBChne", "B\xFChne")
                                         .replace("Caf\xC3\xA9", "Caf\xE9")
                                         .replace("\xE6\x97\xA5\xE6\x9C\xAC", "??");
        const QString unstorable = QStringLiteral("A preset file cannot hold these characters; "
                                                  "they will be saved as \"?\":\r\n"
                                                  "Output 1 name: \u65E5\u672C");

        QTest::newRow("CR LF, LF inside a name")
            << join(lineFeed) << "Line\nfeed" << join(lineFeed) << none << 0 << QString();
        QTest::newRow("LF only") << with(1, "Kick").join('\n') + '\n'
                                 << "Kick" << join(with(1, "Kick")) << none << 0 << QString();
        QTest::newRow("UTF-8 with a byte-order mark")
            << utf8 << "Bühne" << utf8Saved << QStringList{unstorable} << 0 << QString();
        QTest::newRow("LF inside a name, broken line after it")
            << join(brokenAfterLineFeed) << QString() << QByteArray() << none << 60 << QString();
        QTest::newRow("LF only, broken gain line")
            << with(FirstGainLine + 4, " 25").join('\n') << QString() << QByteArray() << none << 630
            << QString();
        QTest::newRow("byte-order mark, broken line")
            << mark + join(with(FirstCrosspointLine + 5, "on")) << QString() << QByteArray() << none
            << 55 << QString();
        // An editor ended line 2 with LF alone in a CR LF file: it joins line
        // 3, and only the count tells. The refusal points at line 2 as well.
        QTest::newRow("lone LF ending a line of a CR LF file")
            << fixture(QStringLiteral("hand-edited.vsk")) << QString() << QByteArray() << none
            << 673 << "an LF inside line 2 does not end it";
    }
    void lineEndsAndTextEncoding() {
        QFETCH(QByteArray, file);
        QFETCH(QString, firstName);
        QFETCH(QByteArray, saved);
        QFETCH(QStringList, messages);
        QFETCH(int, badLine);
        QFETCH(QString, detail);
        f->window->page().txtHost->setText(QStringLiteral("127.0.0.1"));
        const QString path = write(file);
        f->prompts.answers << path;
        QVERIFY(run(f->window->Open));
        if (badLine != 0) {
            QCOMPARE(f->prompts.messages.size(), 1);
            const QString message = f->prompts.messages.first();
            // The message names the path with native separators, then the 1-based line at fault.
            QVERIFY2(message.startsWith(QStringLiteral("Cannot load %1\r\nLine %2: ")
                                            .arg(QDir::toNativeSeparators(path))
                                            .arg(badLine)),
                     qPrintable(message));
            QVERIFY2(message.contains(detail), qPrintable(message));
            QVERIFY(f->sentLines().isEmpty());
            QCOMPARE(f->window->page().txtHost->text(), QStringLiteral("127.0.0.1"));
            return;
        }
        QCOMPARE(f->window->page().controls().name(0)->text(), firstName);
        QCOMPARE(f->window->page().crosspointValue(2), 1);
        QCOMPARE(f->window->page().controls().gain(4)->currentText(), QStringLiteral("-8"));
        const QString savedPath = tmp->filePath(QStringLiteral("saved.vsk"));
        f->prompts.answers << savedPath;
        // Saving what was loaded checks that the save writes CR LF and no mark, whatever line ends
        // the loaded file had.
        QVERIFY(run(f->window->Save));
        QCOMPARE(f->prompts.messages, messages);
        QCOMPARE(readAll(savedPath), saved);
    }

    // Every early end: what was sent, and the window afterwards.
    void failures_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("fileName"); // written in the temporary folder
        QTest::addColumn<QString>("answer");   // the dialog's answer there; empty: cancelled
        QTest::addColumn<bool>("dropFirst");
        QTest::addColumn<QString>("muteAfter"); // the device stops answering after this line
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("hostApplied");
        QTest::addColumn<int>("pendingCrosspoint"); // -1: none
        const QStringList none;
        // A hidden file is reported with the same message as a missing one.
        const QStringList noFile{"No such Name"};
        const QStringList loss{test::LossMessage};
        const QByteArray plain = join(presetLines());
        QByteArrayList twoOn = presetLines();
        twoOn[FirstCrosspointLine] = " 1";
        twoOn[FirstCrosspointLine + 1] = " 1";
        QTest::newRow("cancel") << plain << "p.vsk"
                                << "" << false << "" << none << none << false << -1;
        QTest::newRow("missing file")
            << plain << "p.vsk"
            << "nothing-here.vsk" << false << "" << none << noFile << false << -1;
        QTest::newRow("hidden file")
            << plain << ".hidden.vsk"
            << ".hidden.vsk" << false << "" << none << noFile << false << -1;
        // The drop is a loss at once: the File menu locks and no load starts.
        QTest::newRow("link down at start") << plain << "p.vsk"
                                            << "p.vsk" << true << "" << none << loss << false << -1;
        // The first crosspoint's answer never comes.
        QTest::newRow("link lost mid-load")
            << join(twoOn) << "p.vsk"
            << "p.vsk" << false << "D 1>D 1On" << QStringList{"All Off", "All Zero", "D 1>D 1On"}
            << loss << true << 0;
    }
    void failures() {
        QFETCH(QByteArray, file);
        QFETCH(QString, fileName);
        QFETCH(QString, answer);
        QFETCH(bool, dropFirst);
        QFETCH(QString, muteAfter);
        QFETCH(QStringList, sent);
        QFETCH(QStringList, messages);
        QFETCH(bool, hostApplied);
        QFETCH(int, pendingCrosspoint);
        f->window->page().txtHost->setText(QStringLiteral("127.0.0.1"));
        write(file, fileName);
        if (dropFirst) {
            f->device.dropConnections();
            QTRY_VERIFY(!f->window->controller().link().isConnected());
        }
        if (!muteAfter.isEmpty()) {
            // Once muteAfter arrives, every later line goes unacknowledged, which lets the load's
            // watchdog declare the link lost.
            connect(&f->device, &sim::DeviceSimulator::lineReceived, this,
                    [this, muteAfter](const QString& l) {
                        if (l == muteAfter) {
                            sim::Faults mute;
                            mute.neverAcknowledge = true;
                            f->device.setFaults(mute);
                        }
                    });
        }
        if (!answer.isEmpty())
            f->prompts.answers << tmp->filePath(answer);
        QVERIFY(run(f->window->Open));
        // This removes the lambda so later tests do not mute the device.
        f->device.disconnect(this);
        // A loss message appears only after the watchdog runs out, hence the waiting comparison.
        // The plain comparison after the quiet period checks that nothing more arrived.
        QTRY_COMPARE(f->prompts.messages, messages); // a loss comes with the watchdog
        f->expectQuiet(100);
        QCOMPARE(f->sentLines(), sent);
        QCOMPARE(f->prompts.messages, messages);
        // The host box holds the file's address only when the load got as far as applying it.
        QCOMPARE(f->window->page().txtHost->text() == QLatin1String("127.0.0.9"), hostApplied);
        QVERIFY(f->window->page().Text4->isHidden());
        QVERIFY(slotIsFree());
        if (pendingCrosspoint >= 0)
            QVERIFY(f->window->page().isShownPending(
                PendingChanges::crosspointItem(pendingCrosspoint)));
    }

    // A file that is there but cannot be read is told, by every path that
    // reads one, and nothing is sent.
    void unreadableFileIsTold_data() {
        QTest::addColumn<QString>("gesture");
        QTest::newRow("load") << "Open";
        QTest::newRow("recall") << "Recall";
        QTest::newRow("compare") << "Compare";
    }
    void unreadableFileIsTold() {
        QFETCH(QString, gesture);
        f->window->page().txtHost->setText(QStringLiteral("127.0.0.1"));
        const QString path = write(join(presetLines()));
        // Removing every permission leaves the file present but unreadable.
        QVERIFY(QFile::setPermissions(path, {}));
        // The ordinary user must reach the folder to find the file unreadable.
        QVERIFY(QFile::setPermissions(tmp->path(), QFile::permissions(tmp->path()) |
                                                       QFileDevice::ExeGroup |
                                                       QFileDevice::ExeOther));
        f->prompts.answers << path;
        {
            // The action is only triggered while the OrdinaryUser object lives. The message is
            // awaited after that scope ends, so run() is not used here.
            const test::OrdinaryUser user;
            QAction* action = gesture == QLatin1String("Open")     ? f->window->Open
                              : gesture == QLatin1String("Recall") ? f->window->RecallChanges
                                                                   : f->window->Compare;
            action->trigger();
        }
        const QString expected =
            QStringLiteral(
                "Cannot load %1\r\nPermission denied.\r\nNothing was sent to the device.")
                .arg(QDir::toNativeSeparators(path));
        QTRY_COMPARE(f->prompts.messages, QStringList{expected});
        f->expectQuiet(100);
        QCOMPARE(f->sentLines(), QStringList());
        QVERIFY(slotIsFree());
    }

    // The whole file is checked before anything is sent: either the exact
    // commands that go out, or nothing and the first bad line in a message.
    void checkedBeforeSending_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<int>("badLine"); // 0: the file loads
        QByteArrayList lines = presetLines();
        lines[FirstCrosspointLine] = " 1";
        lines[FirstGainLine] = " 7";
        const QStringList loaded{"All Off", "All Zero", "I D 1=+5", "D 1>D 1On", "status"};
        const QStringList none;
        const QByteArray good = join(lines);
        const auto with = [&](int index, const QByteArray& line) {
            QByteArrayList changed = lines;
            changed[index] = line;
            return join(changed);
        };
        const QByteArray cutInside201 = join(lines.mid(0, 200)) + " ";
        QByteArray noise(64 * 1024, '\0');
        QRandomGenerator random(2026);
        for (char& byte : noise)
            byte = static_cast<char>(random.bounded(256));

        QTest::newRow("panel's own file") << good << loaded << 0;
        QTest::newRow("LF only") << QByteArray(good).replace("\r\n", "\n") << loaded << 0;
        QTest::newRow("CR only") << QByteArray(good).replace("\r\n", "\r") << loaded << 0;
        QTest::newRow("byte-order mark on line 1") << "\xEF\xBB\xBF" + good << loaded << 0;
        QTest::newRow("no leading spaces, spaces after")
            << with(FirstCrosspointLine, "1 ").replace("\r\n 0\r\n", "\r\n0\r\n") << loaded << 0;
        QTest::newRow("lines after 673 ignored") << good + "rubbish\r\n" << loaded << 0;
        QTest::newRow("empty file") << QByteArray() << none << 1;
        QTest::newRow("address only") << QByteArray("127.0.0.9\r\n") << none << 2;
        QTest::newRow("cut inside line 201") << cutInside201 << none << 201;
        QTest::newRow("cut after line 201") << join(lines.mid(0, 201)) << none << 202;
        QTest::newRow("672 lines") << join(lines.mid(0, 672)) << none << 673;
        QTest::newRow("crosspoint x") << with(FirstCrosspointLine + 5, "x") << none << 55;
        QTest::newRow("crosspoint empty") << with(FirstCrosspointLine + 5, "") << none << 55;
        QTest::newRow("crosspoint 1abc") << with(FirstCrosspointLine + 5, " 1abc") << none << 55;
        QTest::newRow("gain abc") << with(FirstGainLine + 1, "abc") << none << 627;
        QTest::newRow("gain 25") << with(FirstGainLine + 1, " 25") << none << 627;
        QTest::newRow("gain -2") << with(FirstGainLine + 1, "-2") << none << 627;
        QTest::newRow("gain 7.5") << with(FirstGainLine + 1, " 7.5") << none << 627;
        // Index 672 is the last line, 673. An empty gain is refused, unlike "-1" in
        // gainLineSevenSendsPlusFive.
        QTest::newRow("gain empty") << with(FirstGainLine + 47, "") << none << 673;
        QTest::newRow("random bytes") << noise << none << 50;
        // Cut short in its last line, or shifted by a line added above: a
        // value would go out changed.
        QTest::newRow("cut 3 bytes short, \" 24\" read as \" 2\"")
            << with(FirstGainLine + 47, " 24").chopped(3) << none << 673;
        QTest::newRow("last line without its line end") << good.chopped(2) << none << 673;
        QByteArrayList shifted = lines;
        // Inserting a line before the gains pushes every gain down by one and makes a 674th line.
        shifted.insert(FirstGainLine, " 0");
        QTest::newRow("one crosspoint line too many") << join(shifted) << none << 674;
        QTest::newRow("one gain line too many") << good + " 12\r\n" << none << 674;
    }
    void checkedBeforeSending() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, sent);
        QFETCH(int, badLine);
        f->window->page().txtHost->setText(QStringLiteral("127.0.0.1"));
        const QString path = write(file);
        f->prompts.answers << path;
        QVERIFY(run(f->window->Open));
        if (badLine == 0) {
            QVERIFY(f->prompts.messages.isEmpty());
            QCOMPARE(f->window->page().txtHost->text(), QStringLiteral("127.0.0.9"));
        } else {
            QCOMPARE(f->prompts.messages.size(), 1);
            const QString message = f->prompts.messages.first();
            QVERIFY2(message.startsWith(QStringLiteral("Cannot load %1\r\nLine %2: ")
                                            .arg(QDir::toNativeSeparators(path))
                                            .arg(badLine)),
                     qPrintable(message));
            QCOMPARE(f->window->page().txtHost->text(), QStringLiteral("127.0.0.1"));
            QVERIFY(f->window->controller().link().isConnected());
            f->expectQuiet(100);
        }
        QCOMPARE(f->sentLines(), sent);
        QVERIFY(f->window->page().Text4->isHidden());
        QVERIFY(slotIsFree());
    }

    void loadThenSaveRoundTrips() {
        QByteArrayList lines = presetLines();
        lines[0] = "127.0.0.1";
        lines[1] = " Lead vox, \"dry\" ";
        lines[2] = "";
        lines[48] = "B\xFChne \x80";
        // Crosspoint indexes 0 and 575 are the first and last crosspoint lines.
        for (int k : {0, 30, 443, 575})
            lines[FirstCrosspointLine + k] = " 1";
        lines[FirstGainLine + 4] = " 3";
        lines[FirstGainLine + 40] = " 20";
        const QByteArray original = join(lines);
        QVERIFY(load(original));
        const QString saved = tmp->filePath(QStringLiteral("saved.vsk"));
        f->prompts.answers << saved;
        QVERIFY(run(f->window->Save));
        // The saved file must equal the loaded bytes exactly, including the address.
        QCOMPARE(readAll(saved), original);
    }

    void handWrittenFixtures_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("onCrosspoint");
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QString>("gain0");
        QTest::newRow("windows panel file") << "front-of-house.vsk" << 443 << "Café vox"
                                            << "+3";
        QTest::newRow("odd but readable lines") << "line-feed-in-name.vsk" << 25 << "Line\nfeed"
                                                << "-12";
    }
    void handWrittenFixtures() {
        QFETCH(QString, file);
        QFETCH(int, onCrosspoint);
        QFETCH(QString, firstName);
        QFETCH(QString, gain0);
        // Fixtures are read from the folder named by VESKAR_FIXTURES, and Open1 leaves the host
        // box alone.
        f->prompts.answers << QDir(QStringLiteral(VESKAR_FIXTURES)).filePath(file);
        QVERIFY(run(f->window->Open1));
        QVERIFY(f->prompts.messages.isEmpty());
        QCOMPARE(f->window->page().crosspointValue(onCrosspoint), 1);
        QCOMPARE(f->window->page().controls().name(0)->text(), firstName);
        QCOMPARE(f->window->page().controls().gain(0)->currentText(), gain0);
        QCOMPARE(f->sentLines().last(), QStringLiteral("status"));
    }

    // A save, load or recall started while a load sends its preset to a slow
    // device finds the preset file taken: it says why in a note, before any
    // dialog, and touches neither a file nor the device nor the window.
    void startedDuringALoadSaysWhy_data() {
        QTest::addColumn<QString>("item"); // the File menu item pressed mid-load
        QTest::addColumn<QString>("message");
        const QString busy = QStringLiteral("A preset is being sent to the device. ");
        QTest::newRow("save") << "Save" << busy + "Save again when it has finished.";
        QTest::newRow("load") << "Open" << busy + "Load again when it has finished.";
        QTest::newRow("recall") << "RecallChanges" << busy + "Recall again when it has finished.";
    }
    void startedDuringALoadSaysWhy() {
        QFETCH(QString, item);
        QFETCH(QString, message);
        QAction* const action = item == QLatin1String("Save")   ? f->window->Save
                                : item == QLatin1String("Open") ? f->window->Open
                                                                : f->window->RecallChanges;
        sim::Faults slow;
        // Each acknowledgement is delayed by 150 ms, so the first load is still sending when "All
        // Zero" arrives.
        slow.acknowledgeDelayMs = 150;
        f->device.setFaults(slow);
        QByteArrayList lines = presetLines();
        lines[FirstCrosspointLine + 3] = " 1";
        const QString path = write(join(lines));
        // The second one's file: another preset, or the file a save would replace.
        QByteArrayList others = presetLines();
        others[0] = "127.0.0.7";
        others[1] = "Other";
        others[FirstCrosspointLine + 7] = " 1";
        // For Save, the other file holds "old", the content a save would overwrite. For load and
        // recall, it holds a different preset with its own address, name and route.
        const QByteArray otherBytes = action == f->window->Save ? "old" : join(others);
        const QString other = write(otherBytes, QStringLiteral("other.vsk"));
        bool triedSecond = false;
        // The lambda captures locals by reference. It is disconnected below before they go out of
        // scope, and triedSecond makes it fire only once.
        connect(&f->device, &sim::DeviceSimulator::lineReceived, this, [&](const QString& l) {
            if (l != QLatin1String("All Zero") || triedSecond)
                return;
            triedSecond = true;
            f->prompts.answers << other;
            QVERIFY(!f->window->page().Text4->isHidden()); // the first load is sending
            action->trigger();
        });
        f->prompts.answers << path;
        QVERIFY(run(f->window->Open));
        f->device.disconnect(this);
        QVERIFY(triedSecond);
        // Refused with a note before its dialog: nothing waits in the load's wait.
        QVERIFY(f->prompts.messages.isEmpty());
        QCOMPARE(f->window->page().lastNote(), message);
        // The other path is still queued, which proves the second action never opened its dialog.
        QCOMPARE(f->prompts.answers, (QList<std::optional<QString>>{other}));
        // Only the first preset's crosspoint 3 went out, as "D 4>D 1On".
        QCOMPARE(f->sentLines(), (QStringList{"All Off", "All Zero", "D 4>D 1On", "status"}));
        QCOMPARE(readAll(other), otherBytes);
        // Only the two written files exist, so the refused save created no file of its own.
        QCOMPARE(QDir(tmp->path()).entryList(QDir::Files), (QStringList{"other.vsk", "p.vsk"}));
        QCOMPARE(f->window->page().txtHost->text(), QStringLiteral("127.0.0.9"));
        QCOMPARE(f->window->page().controls().name(0)->text(), QStringLiteral("Dante 1"));
        // Neither the other preset's address, its name nor its crosspoint 7 reached the window.
        QCOMPARE(f->window->page().crosspointValue(7), 0);
        QVERIFY(f->window->page().Text4->isHidden());
        QVERIFY(slotIsFree());
    }

    void closingDuringALoadEndsIt() {
        QByteArrayList lines = presetLines();
        lines[FirstCrosspointLine] = " 1";
        const QString path = write(join(lines));
        sim::Faults mute;
        // The device acknowledges nothing, so the load stalls after "All Off" until the window
        // closes at 300 ms.
        mute.neverAcknowledge = true;
        f->device.setFaults(mute);
        f->window->show();
        QTimer::singleShot(300, f->window.get(), [this] { f->window->close(); });
        f->prompts.answers << path;
        QVERIFY(run(f->window->Open));
        // Closing ends the load without a message, and run() returns once no procedure is running.
        QVERIFY(f->prompts.messages.isEmpty());
        QVERIFY(f->window->page().Text4->isHidden());
        QCOMPARE(f->sentLines(), QStringList{QStringLiteral("All Off")});
        // The window is done for; later tests get a fresh one.
        f = std::make_unique<PanelFixture>();
    }

private:
    QString write(const QByteArray& bytes, const QString& name = QStringLiteral("p.vsk")) {
        const QString path = tmp->filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        file.write(bytes);
        // The QFile closes when it goes out of scope, so the bytes are on disk before the path is
        // used.
        return path;
    }
    static QByteArray fixture(const QString& name) {
        return readAll(QDir(QStringLiteral(VESKAR_FIXTURES)).filePath(name));
    }
    // No load or save still holds the preset file.
    bool slotIsFree() { return bool(SlotLease(f->window->controller().presetSlot())); }
    [[nodiscard]] bool load(const QByteArray& bytes) {
        // write() names the file p.vsk, so each call replaces the previous preset in this test's
        // folder.
        f->prompts.answers << write(bytes);
        return run(f->window->Open);
    }
    // Chooses a File item as the operator does, and waits until the
    // procedure it started has ended.
    [[nodiscard]] bool run(QAction* action) {
        action->trigger();
        // qWaitFor keeps the event loop running for up to 10000 ms, and returns false if the
        // procedure has not ended by then.
        return QTest::qWaitFor([this] { return f->window->controller().running() == 0; }, 10000);
    }

    std::unique_ptr<PanelFixture> f;
    // This is an optional so that init() can replace it with a fresh temporary folder for each
    // test.
    std::optional<QTemporaryDir> tmp;
};

// The window's widgets need a full GUI application, unlike the store tests.
QTEST_MAIN(TestLoadPreset)
#include "tst_load_preset.moc"
