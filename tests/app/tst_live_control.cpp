/*
 * Tests what reaches a simulated device while the panel is live: ticks, gain choices, the Clear
 * buttons, a lost link, and changes made before the first report or left unanswered. main runs
 * three test classes in one process, and each test builds a PanelFixture. Before each
 * TestLiveControl test, the fixture connects, loads, and clears the device's received lines, so
 * sentLines holds only that test's commands. Timer1 runs while a command awaits its answer, and
 * prompts.messages collects every box the window would show.
 */
#include "protocol/commands.h"
#include "protocol/pending_changes.h"
#include "support/panel_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace veskar;
using test::PanelFixture;

class TestLiveControl : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        f = std::make_unique<PanelFixture>();
        QVERIFY(f->connectAndLoad());
        f->device.clearReceived();
    }
    void cleanup() { f.reset(); }

    void tickSendsItsCommandAndTheDeviceAppliesIt() {
        // Cell 443 sends "D 12>A 3On". Timer1 runs until the device answers, and then the
        // simulator holds the crosspoint on. Unticking replaces the Sent box text rather than
        // adding to it.
        test::clickCell(f->window->page(), 443);
        QCOMPARE(f->window->page().sentText(), QStringLiteral("D 12>A 3On\r\n"));
        QVERIFY(f->window->controller().link().Timer1().isActive());
        QTRY_VERIFY(!f->window->controller().link().Timer1().isActive());
        QCOMPARE(f->sentLines(), QStringList{QStringLiteral("D 12>A 3On")});
        QVERIFY(f->device.state().crosspoints[443]);
        test::cell(f->window->page(), 443)->setChecked(false);
        QTRY_VERIFY(!f->device.state().crosspoints[443]);
        QCOMPARE(f->window->page().sentText(), QStringLiteral("D 12>A 3Off\r\n"));
    }

    void gainChoiceSendsItsCommandAndAppends() {
        // Gain lines are appended to the Sent box, whereas ticks replace its text. Here input A 1
        // at index 15 and output A 1 at index 6 leave both lines after the "x".
        f->window->page().setSentText(QStringLiteral("x"));
        f->window->page().controls().gain(16)->setCurrentIndex(15); // "-3"
        QCOMPARE(f->window->page().sentText(), QStringLiteral("xI A 1=-3\r\n"));
        QTRY_COMPARE(f->device.state().gains[16], 15);
        f->window->page().controls().gain(40)->setCurrentIndex(6); // "+6"
        QCOMPARE(f->window->page().sentText(), QStringLiteral("xI A 1=-3\r\nO A 1=+6\r\n"));
        QTRY_COMPARE(f->sentLines(), (QStringList{"I A 1=-3", "O A 1=+6"}));
        QTRY_VERIFY(!f->window->controller().link().Timer1().isActive());
        QVERIFY(f->prompts.messages.isEmpty());
    }

    // A report still arriving must survive any change the operator makes.
    void noHandlerEmptiesTheBuffer() {
        // "zz" must still be two bytes after a tick and a gain change.
        ReplyAssembler& buffer = f->window->page().variables().ReplyBuffer;
        buffer.append("zz");
        test::cell(f->window->page(), 0)->setChecked(true);
        f->window->page().controls().gain(0)->setCurrentIndex(0);
        QCOMPARE(buffer.size(), std::size_t{2});
        buffer.clear();
    }

    void clearButtonsEmptyTheirBoxes() {
        f->window->page().setSentText(QStringLiteral("sent"));
        f->window->page().setReceivedText(QStringLiteral("got"));
        // Command4 empties only the Received box and Command5 only the Sent box; Text1 and Text2
        // may follow later, hence QTRY.
        f->window->page().Command4->click();
        QCOMPARE(f->window->page().receivedText(), QString());
        QCOMPARE(f->window->page().sentText(), QStringLiteral("sent"));
        f->window->page().Command5->click();
        QCOMPARE(f->window->page().sentText(), QString());
        QTRY_COMPARE(f->window->page().Text1->text(), QString()); // the box itself follows
        QTRY_COMPARE(f->window->page().Text2->text(), QString());
    }

    void linkDown() {
        f->device.dropConnections();
        QTRY_VERIFY(!f->window->controller().link().isConnected());
        QTRY_COMPARE(f->prompts.messages, QStringList{test::LossMessage});
        // Clearing the loss message means the checks below count only the boxes caused by these
        // changes.
        f->prompts.messages.clear();
        test::cell(f->window->page(), 5)->setChecked(true); // by code: the box is locked
        QCOMPARE(f->prompts.messages, QStringList{QStringLiteral("Please Connect")});
        QCOMPARE(f->window->page().crosspointValue(5), 1);        // stays as clicked
        f->window->page().controls().gain(5)->setCurrentIndex(3); // silently dropped
        // Index 3 shows "+9": the list keeps the choice, yet nothing is sent and no second box
        // appears.
        QCOMPARE(f->window->page().controls().gain(5)->currentText(), QStringLiteral("+9"));
        QCOMPARE(f->prompts.messages.size(), 1);
        QVERIFY(!f->window->controller().link().Timer1().isActive());
        f->expectQuiet(50);
        QVERIFY(f->sentLines().isEmpty());
    }

    void changesAreNotQueued() {
        // Three changes go out without waiting for answers. The second tick's line replaces the
        // first in the Sent box and the gain line is appended, so the box holds two lines while
        // the device receives three.
        test::cell(f->window->page(), 1)->setChecked(true);
        test::cell(f->window->page(), 2)->setChecked(true);
        f->window->page().controls().gain(3)->setCurrentIndex(3);
        QCOMPARE(f->window->page().sentText(), QStringLiteral("D 3>D 1On\r\nI D 4=+9\r\n"));
        QTRY_COMPARE(f->sentLines().size(), 3);
        f->expectQuiet(1200); // answers came, in whatever pieces: no loss
        QVERIFY(f->prompts.messages.isEmpty());
        QVERIFY(f->window->controller().link().isConnected());
    }

private:
    std::unique_ptr<PanelFixture> f;
};

// Before the first report, changes stay on the window only.
class TestBeforeTheFirstReport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A report that never ends keeps the load from finishing, so the link is up but Open stays
    // disabled. The tick and gain change then add nothing after "ackon" and "status".
    void changesAreNotSent() {
        sim::Faults noReport;
        noReport.reportText = "a report that never ends";
        PanelFixture f(noReport);
        QVERIFY(f.pressConnectAndWait());
        QVERIFY(f.window->controller().link().isConnected());
        QVERIFY(!f.window->Open->isEnabled());
        test::cell(f.window->page(), 9)->setChecked(true);
        f.window->page().controls().gain(9)->setCurrentIndex(0);
        f.expectQuiet(100);
        QCOMPARE(f.sentLines(), (QStringList{"ackon", "status"}));
        QVERIFY(f.prompts.messages.isEmpty());
    }
};

// After a loss the gain lists keep what they showed, greyed, as the ticks
// do: a "0" put there would read as the device's own. Before the first report
// they hold nothing of the device's and show "0", as at start.
class TestGainsAfterALoss : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // With a report, gains[19] = 17 shows "-5". If the choice at index 20 is never answered, the
    // link is lost and the list still shows "-8", framed as pending. With no report, the list
    // keeps its starting "0".
    void keepTheirValues_data() {
        QTest::addColumn<bool>("reported");
        QTest::addColumn<int>("unansweredChoice"); // an entry chosen just before; -1: none
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("framed");
        QTest::newRow("the device's report") << true << -1 << QStringLiteral("-5") << false;
        QTest::newRow("a choice it never answered") << true << 20 << QStringLiteral("-8") << true;
        QTest::newRow("before the first report") << false << -1 << QStringLiteral("0") << false;
    }
    void keepTheirValues() {
        QFETCH(bool, reported);
        QFETCH(int, unansweredChoice);
        QFETCH(QString, shown);
        QFETCH(bool, framed);
        sim::Faults faults;
        if (!reported)
            faults.reportText = "a report that never ends";
        PanelFixture f(faults);
        // This is set before connecting so that the first report carries it.
        f.device.state().gains[19] = 17; // input A4 at -5
        QComboBox* list = f.window->page().controls().gain(19);
        QCOMPARE(list->currentText(), QStringLiteral("0"));
        if (reported) {
            QVERIFY(f.connectAndLoad());
            QCOMPARE(list->currentText(), QStringLiteral("-5"));
        } else {
            QVERIFY(f.pressConnectAndWait());
            QVERIFY(f.window->controller().link().isConnected());
        }
        // With neverAcknowledge, the loss comes from waiting for an answer, which the 3000 ms wait
        // allows for; otherwise the simulator drops the link at once.
        if (unansweredChoice >= 0) {
            faults.neverAcknowledge = true;
            f.device.setFaults(faults);
            list->setCurrentIndex(unansweredChoice);
        } else {
            f.device.dropConnections();
        }
        QTRY_COMPARE_WITH_TIMEOUT(f.prompts.messages, QStringList{test::LossMessage}, 3000);
        QCOMPARE(list->currentText(), shown);
        QVERIFY(!list->isEnabled());
        QCOMPARE(f.window->page().isShownPending(PendingChanges::gainItem(19)), framed);
    }
};

// Using | rather than || runs every class even after one fails, and any failure gives a non-zero
// exit code.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    TestLiveControl live;
    TestBeforeTheFirstReport before;
    TestGainsAfterALoss loss;
    return QTest::qExec(&live, argc, argv) | QTest::qExec(&before, argc, argv) |
           QTest::qExec(&loss, argc, argv);
}

#include "tst_live_control.moc"
