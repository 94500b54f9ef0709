/*
 * Checks when the panel draws a grid cell or gain line as pending, by driving the window against
 * the device simulator. A change stays pending while its answer is owed and while the link is
 * down. It also stays pending after the link is lost, until an answer or a full report shows the
 * device's own value. Most tests connect and load first, then set simulator faults (slow, paired
 * or missing answers) before acting on the page. Gain lines are checked through gainItem, which
 * puts a gain into the same item numbers isShownPending takes for crosspoints.
 */
#include "app/pending_look.h"
#include "support/panel_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QTest>

using namespace veskar;
using test::PanelFixture;

namespace {
// The one crosspoint most tests act on. Its neighbour Box + 1 is used to show that the pending
// look stays on the one cell changed.
constexpr int Box = 30;
// isShownPending takes one kind of item number for crosspoints and gains alike, so a gain index
// must pass through PendingChanges::gainItem first.
int gainItem(int g) {
    return PendingChanges::gainItem(g);
}
} // namespace

// Every value the device has not confirmed is drawn pending, until its answer
// or a report shows the device's own.
class TestPending : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void changeInFlightIsPendingUntilItsAnswer() {
        sim::Faults slow;
        slow.acknowledgeDelayMs = 400;
        PanelFixture f;
        QVERIFY(f.connectAndLoad());
        // Faults are set after the load, so connecting runs at full speed. From then on each
        // answer comes 400 ms late, long enough to see the pending look, its tooltip and its
        // colour.
        f.device.setFaults(slow);
        f.window->show();
        test::cell(f.window->page(), Box)->click();
        QVERIFY(f.window->page().isShownPending(Box));
        QVERIFY(test::cell(f.window->page(), Box)->toolTip().contains(PendingTip));
        // One pixel of the grabbed cell is compared, so the test sees the look as drawn and not
        // only the flag.
        QCOMPARE(test::cell(f.window->page(), Box)->grab().toImage().pixelColor(1, 8),
                 PendingColour);
        f.window->page().controls().gain(5)->setCurrentIndex(3);
        QVERIFY(f.window->page().isShownPending(gainItem(5)));
        // QTRY waits out the delayed answer. The tooltip must lose the pending tip along with the
        // flag.
        QTRY_VERIFY(!f.window->page().isShownPending(Box));
        QVERIFY(!test::cell(f.window->page(), Box)->toolTip().contains(PendingTip));
        QTRY_VERIFY(!f.window->page().isShownPending(gainItem(5)));
        QVERIFY(f.prompts.messages.isEmpty());
    }

    void answersTogetherConfirmTogether() {
        sim::Faults paired;
        // With pairedAcknowledgements set, the answers to the two changes below come together, and
        // both items must clear from them.
        paired.pairedAcknowledgements = true;
        PanelFixture f;
        QVERIFY(f.connectAndLoad());
        f.device.setFaults(paired);
        f.window->page().setCrosspointValue(1, 1);
        f.window->page().setCrosspointValue(2, 1);
        QTRY_VERIFY(!f.window->page().isShownPending(1) && !f.window->page().isShownPending(2));
    }

    void unansweredChangeStaysPendingAfterTheLossUntilAReport() {
        PanelFixture f;
        QVERIFY(f.connectAndLoad());
        sim::Faults mute;
        mute.neverAcknowledge = true;
        f.device.setFaults(mute);
        f.window->page().setCrosspointValue(Box, 1);
        // No answer ever comes, so the link ends with the loss message. The unanswered change
        // keeps its pending look, and only that cell does.
        QTRY_COMPARE(f.prompts.messages, QStringList{test::LossMessage});
        QVERIFY(f.window->page().isShownPending(Box));
        QVERIFY(!f.window->page().isShownPending(Box + 1));

        // With faults cleared, the new load's report replaces the pending value with what the
        // device holds.
        f.device.setFaults({});
        QVERIFY(f.connectAndLoad());
        QVERIFY(!f.window->page().isShownPending(Box));
        // This device took the command but never answered: the report says so.
        QCOMPARE(f.window->page().crosspointValue(Box), 1);
    }

    void changeWhileTheLinkIsDownStaysPending() {
        PanelFixture f;
        // With no link, the change is kept as pending and the operator is asked to connect. It
        // stays pending across a quiet wait until a load brings the report.
        f.window->page().setCrosspointValue(Box, 1);
        QCOMPARE(f.prompts.messages, QStringList{QStringLiteral("Please Connect")});
        QVERIFY(f.window->page().isShownPending(Box));
        f.expectQuiet(100);
        QVERIFY(f.window->page().isShownPending(Box));
        QVERIFY(f.connectAndLoad());
        QVERIFY(!f.window->page().isShownPending(Box));
    }

    void refreshRedrawsFromTheDevice() {
        PanelFixture f;
        QVERIFY(f.connectAndLoad());
        QVERIFY(f.window->Refresh->isEnabled());
        QCOMPARE(f.window->Refresh->shortcut(), QKeySequence(Qt::Key_F5));
        f.window->page().setGainEntry(3, -1); // nothing to send: pending
        QVERIFY(f.window->page().isShownPending(gainItem(3)));
        f.device.state().crosspoints[40] = true; // behind the panel's back
        f.device.clearReceived();
        // Refresh sends only a status request. Its report draws the route set behind the panel's
        // back and puts the unsent gain line back at the device's 0.
        f.window->Refresh->trigger();
        QTRY_COMPARE(f.window->page().crosspointValue(40), 1);
        QVERIFY(!f.window->page().isShownPending(gainItem(3)));
        QCOMPARE(f.window->page().controls().gain(3)->currentText(), QStringLiteral("0"));
        QCOMPARE(f.sentLines(), QStringList{QStringLiteral("status")});
        QVERIFY(f.prompts.messages.isEmpty());
    }
};

QTEST_MAIN(TestPending)
#include "tst_pending.moc"
