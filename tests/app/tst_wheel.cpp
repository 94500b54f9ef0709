// Run on a screen the window fits and on one where it scrolls (see
// CMakeLists.txt): VESKAR_SCREEN_SCROLLS says which.
#include "protocol/pending_changes.h"
#include "support/panel_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>

using namespace veskar;
using test::PanelFixture;

namespace {

// One notch at a point on the screen, as the window system delivers it: to
// the widget under the pointer, handed on to its parents while they ignore it
// (Qt hands on only events it takes for spontaneous). Returns that widget.
QWidget* wheelAt(QPoint global, QPoint notch) {
    QWidget* under = QApplication::widgetAt(global);
    if (!under)
        return nullptr;
    QWheelEvent event(QPointF(under->mapFromGlobal(global)), QPointF(global), QPoint(),
                      notch * QWheelEvent::DefaultDeltasPerStep, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(under, &event);
    return under;
}

QPoint centreOf(const QWidget* widget) {
    return widget->mapToGlobal(widget->rect().center());
}

const QPoint Down(0, -1);
const QPoint Up(0, 1);

} // namespace

class TestWheel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        f = std::make_unique<PanelFixture>();
        QVERIFY(f->connectAndLoad());
        f->window->show();
        QVERIFY(QTest::qWaitForWindowActive(f->window.get()));
        f->device.clearReceived();
    }
    void cleanup() { f.reset(); }

    // Only a gain list the operator has clicked or tabbed to follows the
    // wheel; a box never does.
    void onlyTheFocusedGainListFollowsTheWheel_data() {
        QTest::addColumn<int>("item"); // PendingChanges numbering
        QTest::addColumn<bool>("focused");
        QTest::addColumn<QStringList>("sent");
        const int inputD11 = PendingChanges::gainItem(10);
        const int outputD7 = PendingChanges::gainItem(30);
        const int box = PendingChanges::crosspointItem(crosspointIndex(12, 3));
        QTest::newRow("input gain, pointed at") << inputD11 << false << QStringList();
        QTest::newRow("output gain, pointed at") << outputD7 << false << QStringList();
        QTest::newRow("crosspoint, pointed at") << box << false << QStringList();
        QTest::newRow("crosspoint, focused") << box << true << QStringList();
        QTest::newRow("input gain, focused")
            << inputD11 << true << QStringList{"I D 11=-1", "I D 11=-2", "I D 11=-1"};
        QTest::newRow("output gain, focused")
            << outputD7 << true << QStringList{"O D 7=-1", "O D 7=-2", "O D 7=-1"};
    }
    void onlyTheFocusedGainListFollowsTheWheel() {
        QFETCH(int, item);
        QFETCH(bool, focused);
        QFETCH(QStringList, sent);
        VESKAR24form& w = *f->window;
        const bool isGain = item >= CrosspointCount;
        // A crosspoint's wheel goes to the grid, at the box's middle.
        QWidget* control =
            isGain ? static_cast<QWidget*>(w.page().controls().gain(item - CrosspointCount))
                   : w.page().controls().grid();
        if (!isGain)
            w.page().controls().grid()->setCurrent(item);
        QWidget* focus = focused ? control : w.page().txtHost;
        focus->setFocus(Qt::TabFocusReason);
        const auto pointer = [&] {
            return isGain ? centreOf(control)
                          : control->mapToGlobal(test::cell(w.page(), item).centre());
        };
        QCOMPARE(QApplication::focusWidget(), focus);
        const auto values = [&] {
            QList<int> all;
            for (int k = 0; k < CrosspointCount; ++k)
                all << w.page().crosspointValue(k);
            for (int g = 0; g < GainCount; ++g)
                all << w.page().gainEntry(g);
            return all;
        };
        const QList<int> before = values();

        for (const QPoint notch : {Down, Down, Up})
            QCOMPARE(wheelAt(pointer(), notch), control);

        // The wheel gives the focus to nothing.
        QCOMPARE(QApplication::focusWidget(), focus);
        if (sent.isEmpty()) {
            f->expectQuiet(200);
            QCOMPARE(f->sentLines(), QStringList());
            QCOMPARE(values(), before);
        } else {
            QTRY_COMPARE(f->sentLines(), sent);
            QCOMPARE(w.page().controls().gain(item - CrosspointCount)->currentText(),
                     QStringLiteral("-1"));
            QTRY_VERIFY(!w.controller().link().Timer1().isActive());
            QVERIFY(f->prompts.messages.isEmpty());
        }
    }

    // The pointer rests on input D11's gain list while the wheel turns: the
    // window scrolls where it scrolls, and the lists that pass under the
    // pointer stay as they are.
    void wheelAcrossTheGainRowOnlyScrolls_data() {
        QTest::addColumn<QPoint>("notch");
        QTest::newRow("down, then back up") << Down;
        QTest::newRow("sideways, then back") << QPoint(-1, 0);
    }
    void wheelAcrossTheGainRowOnlyScrolls() {
        QFETCH(QPoint, notch);
        const bool mustScroll = qEnvironmentVariableIntValue("VESKAR_SCREEN_SCROLLS") == 1;
        VESKAR24form& w = *f->window;
        QCOMPARE(w.clientScroll() != nullptr, mustScroll);
        QScrollBar* bar = nullptr;
        if (mustScroll) {
            // Where the window's whole height fits, the wheel scrolls it across.
            QScrollBar* down = w.clientScroll()->verticalScrollBar();
            bar = notch.x() != 0 || down->maximum() == 0 ? w.clientScroll()->horizontalScrollBar()
                                                         : down;
            QVERIFY(bar->maximum() > 0);
            bar->setValue(bar->minimum());
        }
        w.page().txtHost->setFocus();
        QList<int> before;
        for (int g = 0; g < GainCount; ++g)
            before << w.page().gainEntry(g);
        const QPoint pointer = centreOf(w.page().controls().gain(10));

        QList<QWidget*> passed;
        int furthest = 0;
        for (int i = 0; i < 8; ++i) {
            passed << wheelAt(pointer, i < 4 ? notch : -notch);
            if (bar)
                furthest = std::max(furthest, bar->value());
        }

        QCOMPARE(passed.first(), static_cast<QWidget*>(w.page().controls().gain(10)));
        if (bar) {
            QVERIFY2(furthest > bar->minimum(), "the window did not scroll");
            QCOMPARE(bar->value(), bar->minimum());
            // The row moved under the pointer, which did not stay on D11's list.
            QVERIFY(std::any_of(passed.begin(), passed.end(), [&](QWidget* under) {
                return under != w.page().controls().gain(10);
            }));
        }
        f->expectQuiet(200);
        QCOMPARE(f->sentLines(), QStringList());
        QList<int> after;
        for (int g = 0; g < GainCount; ++g)
            after << w.page().gainEntry(g);
        QCOMPARE(after, before);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.page().txtHost));
    }

private:
    std::unique_ptr<PanelFixture> f;
};

QTEST_MAIN(TestWheel)
#include "tst_wheel.moc"
