/*
 * Checks how the window applies the status report the simulated device sends on connect. Each case
 * builds a PanelFixture whose sim::Faults carry the report text. A well-formed report sets routes
 * and gains on the page, a malformed one applies the lines it can read without raising a box, and
 * an endless line stays bounded in both the received box and the reply buffer.
 */
#include "support/panel_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace veskar;
using test::PanelFixture;

class TestReportApply : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One route (D12 to A3) and one input gain, as the device sends them.
    void oneRouteAndOneGainOnTheWindow() {
        sim::Faults faults;
        // Lines end in CR LF and close with OK, and the received box must show this text back
        // unchanged.
        faults.reportText = "xd12>-------a3\r\n= -3\r\nOK\r\n";
        PanelFixture f(faults);
        QVERIFY(f.pressConnectAndWait());
        QVERIFY(f.window->controller().link().isConnected());
        f.window->page().setCrosspointValue(
            0, 1); // made before the report: not sent, then overwritten
        QTRY_VERIFY(f.window->Open->isEnabled());
        for (int k = 0; k < CrosspointCount; ++k)
            QCOMPARE(f.window->page().crosspointValue(k), k == 443 ? 1 : 0);
        QCOMPARE(f.window->page().controls().gain(0)->currentText(), QStringLiteral("+3"));
        QCOMPARE(f.window->page().controls().gain(1)->currentText(), QStringLiteral("0"));
        QCOMPARE(f.window->page().sentText(), QStringLiteral(" 443"));
        QCOMPARE(f.window->page().receivedText(),
                 QStringLiteral("xd12>-------a3\r\n= -3\r\nOK\r\n"));
        QVERIFY(f.window->page().variables().ReplyBuffer.empty());
        QVERIFY(f.window->page().variables().SendEnabled);
        // Only the connect's own two lines reach the device, so the crosspoint set before the
        // report was never sent.
        QCOMPARE(f.sentLines(), (QStringList{"ackon", "status"}));
    }

    void malformedReportAppliesWhatItCan() {
        sim::Faults faults;
        // Each line that is not a readable route or gain is passed over; the test checks the one
        // route and the gain entries that still apply, and that no box was raised.
        faults.reportText = ">x\r\nd99>-------d1\r\nxxa5>-------a3\r\n= -13\r\n= 99\r\nOK\r\n";
        PanelFixture f(faults);
        QVERIFY(f.connectAndLoad());
        QCOMPARE(f.window->page().crosspointValue(18 * 24 + 20), 1);
        QCOMPARE(f.window->page().controls().gain(0)->currentIndex(), -1); // -13: no entry
        QCOMPARE(f.window->page().controls().gain(1)->currentText(), QStringLiteral("0"));
        QVERIFY(f.prompts.messages.isEmpty());
    }

    void floodingPeerDoesNotGrowTheBuffer() {
        sim::Faults faults;
        // One line three times the limit; its last byte differs, so seeing it
        // shows the whole flood has been read.
        faults.reportText = std::string(3 * 1024 * 1024, 'x') + 'y';
        PanelFixture f(faults);
        f.window->page().cmdConnect->click();
        QTRY_VERIFY_WITH_TIMEOUT(f.window->page().receivedText().endsWith(QLatin1Char('y')), 10000);
        QCOMPARE(f.window->page().receivedText().size(), TextBoxLength);
        // The reply buffer stays within ReplyAssembler::Limit even though the single line is three
        // times that length.
        QVERIFY(f.window->page().variables().ReplyBuffer.size() <= ReplyAssembler::Limit);
        QVERIFY(!f.window->page().variables().ReplyBuffer.empty()); // still inside the endless line
        QVERIFY(f.window->page().receivedText().size() <= f.window->page().Text2->maxLength());
    }
};

QTEST_MAIN(TestReportApply)
#include "tst_report_apply.moc"
