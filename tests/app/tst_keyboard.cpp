/*
 * Tests keyboard use and accessibility of the crosspoint grid and its controls. gridMove is
 * checked alone, as a function from a crosspoint index and a key to an optional new index. The
 * other tests build their own PanelFixture and drive the real window, sending each key to
 * whichever widget holds focus at that moment. Accessible names, tooltips and the screen reader's
 * value interface are all read through QAccessible.
 */
#include "app/grid_navigation.h"
#include "support/panel_fixture.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace veskar;

namespace {
QString accessibleName(QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QStringLiteral("<none>");
}
} // namespace

class TestKeyboard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Inputs and outputs both run from 1 to 24. Home and End set the input to 1 or 24 and keep the
    // output, and Page Up and Page Down do the same for the output. At an edge, the arrow pointing
    // out of the grid returns the cell it started on.
    void gridMoves_data() {
        QTest::addColumn<int>("input");
        QTest::addColumn<int>("output");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("toInput"); // 0: the key does not move
        QTest::addColumn<int>("toOutput");
        QTest::newRow("right inside") << 5 << 7 << int(Qt::Key_Right) << 6 << 7;
        QTest::newRow("left inside") << 5 << 7 << int(Qt::Key_Left) << 4 << 7;
        QTest::newRow("down inside") << 5 << 7 << int(Qt::Key_Down) << 5 << 8;
        QTest::newRow("up inside") << 5 << 7 << int(Qt::Key_Up) << 5 << 6;
        QTest::newRow("right at the right edge") << 24 << 7 << int(Qt::Key_Right) << 24 << 7;
        QTest::newRow("left at the left edge") << 1 << 7 << int(Qt::Key_Left) << 1 << 7;
        QTest::newRow("down at the bottom") << 5 << 24 << int(Qt::Key_Down) << 5 << 24;
        QTest::newRow("up at the top") << 5 << 1 << int(Qt::Key_Up) << 5 << 1;
        QTest::newRow("home") << 17 << 9 << int(Qt::Key_Home) << 1 << 9;
        QTest::newRow("end") << 3 << 9 << int(Qt::Key_End) << 24 << 9;
        QTest::newRow("page up") << 3 << 20 << int(Qt::Key_PageUp) << 3 << 1;
        QTest::newRow("page down") << 3 << 2 << int(Qt::Key_PageDown) << 3 << 24;
        QTest::newRow("space is no move") << 3 << 2 << int(Qt::Key_Space) << 0 << 0;
        QTest::newRow("a letter is no move") << 3 << 2 << int(Qt::Key_A) << 0 << 0;
    }

    void gridMoves() {
        QFETCH(int, input);
        QFETCH(int, output);
        QFETCH(int, key);
        QFETCH(int, toInput);
        QFETCH(int, toOutput);
        // A key that is no move gives an empty optional, which differs from the edge case, where
        // the result is the starting cell itself.
        const auto moved = gridMove(crosspointIndex(input, output), key);
        if (toInput == 0)
            QVERIFY(!moved);
        else
            QCOMPARE(moved, std::optional(crosspointIndex(toInput, toOutput)));
    }

    // In the real window: the keys move the focus, Space sends exactly one
    // crosspoint command, and Tab leaves the grid from where the focus was.
    void keyboardAloneDrivesTheGrid() {
        test::PanelFixture f;
        QVERIFY(f.connectAndLoad());
        f.window->show();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        test::cell(f.window->page(), 0)->setFocus();
        // Each press goes to the widget focused at that moment, so after a move the next key
        // reaches the new cell.
        const auto press = [&](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };
        press(Qt::Key_Right);
        press(Qt::Key_Right);
        press(Qt::Key_Down);
        QCOMPARE(test::focusedCell(f.window->page()), crosspointIndex(3, 2));
        // End takes the input to 24 and Page Down takes the output to 24. From that corner, Home,
        // Page Up and one Right give input 2, output 1.
        press(Qt::Key_End);
        press(Qt::Key_PageDown);
        QCOMPARE(test::focusedCell(f.window->page()), crosspointIndex(24, 24));
        press(Qt::Key_Right); // the edge holds
        QCOMPARE(test::focusedCell(f.window->page()), crosspointIndex(24, 24));
        press(Qt::Key_Home);
        press(Qt::Key_PageUp);
        press(Qt::Key_Right);
        QCOMPARE(test::focusedCell(f.window->page()), crosspointIndex(2, 1));

        // The count before Space and the cell's state fix the single expected line: an off cell
        // sends "D 2>D 1On" and an on cell sends "D 2>D 1Off".
        const int before = f.device.commandsReceived();
        const bool wasOn = f.window->page().crosspointValue(crosspointIndex(2, 1)) == 1;
        press(Qt::Key_Space);
        QVERIFY(f.waitForLines(before + 1));
        // Waiting 200 ms with no further command shows that Space sent exactly one command.
        f.expectQuiet(200);
        QCOMPARE(f.device.commandsReceived(), before + 1);
        QCOMPARE(f.sentLines().last(),
                 wasOn ? QStringLiteral("D 2>D 1Off") : QStringLiteral("D 2>D 1On"));

        // Shift+Tab out of the grid and Tab back in: the same box again.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        // Focus must first leave this cell, or the return would prove nothing. Tab then comes back
        // to the cell last focused, not to the grid's first cell.
        QVERIFY(test::focusedCell(f.window->page()) != crosspointIndex(2, 1));
        press(Qt::Key_Tab);
        QCOMPARE(test::focusedCell(f.window->page()), crosspointIndex(2, 1));
    }

    // The Tab walk must match the fixture's expected order, and every stop must be visible and lie
    // inside the central widget's rectangle.
    void tabVisitsTheVisibleControlsInReadingOrder() {
        test::PanelFixture f;
        QVERIFY(f.connectAndLoad());
        f.window->show();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        VESKAR24form& w = *f.window;
        const QList<QWidget*> expected = test::expectedTabOrder(w);
        const QList<QWidget*> visited = test::tabWalk(w);
        QCOMPARE(visited, expected);
        const QRect client = w.centralWidget()->rect();
        for (QWidget* widget : visited)
            QVERIFY2(widget->isVisible() && client.contains(widget->geometry()),
                     qPrintable(widget->objectName()));
    }

    // No connection is made, so the default names are in use. Gain and name indexes count from 0:
    // gain(1) is input 2, and ChannelsPerSide + 18 is output 19.
    void accessibleNamesFollowRenames() {
        test::PanelFixture f;
        VESKAR24form& w = *f.window;
        const int k = crosspointIndex(12, 19);
        QCOMPARE(test::cell(w.page(), k).accessibleName(),
                 QStringLiteral("Input Dante 12 to Output Analogue 3"));
        QCOMPARE(accessibleName(w.page().controls().gain(1)), QStringLiteral("Input Dante 2 gain"));
        QCOMPARE(accessibleName(w.page().controls().gain(ChannelsPerSide + 18)),
                 QStringLiteral("Output Analogue 3 gain"));
        QCOMPARE(accessibleName(w.page().controls().name(11)), QStringLiteral("Input 12 name"));
        QCOMPARE(accessibleName(w.page().controls().name(ChannelsPerSide + 18)),
                 QStringLiteral("Output 19 name"));
        QCOMPARE(accessibleName(w.page().txtHost), QStringLiteral("IP address"));
        QCOMPARE(accessibleName(w.page().txtPort), QStringLiteral("Port"));
        QCOMPARE(accessibleName(w.page().cmdConnect), QStringLiteral("Connect"));
        QCOMPARE(w.page().controls().gain(1)->toolTip(), QStringLiteral("Input Dante 2 gain"));
        w.page().setGainEntry(1, 7);
        QCOMPARE(QAccessible::queryAccessibleInterface(w.page().controls().gain(1))
                     ->text(QAccessible::Value),
                 QStringLiteral("+5"));
        // A screen reader's value sets the entry that shows it; one past the list sets nothing.
        QAccessibleValueInterface* value =
            QAccessible::queryAccessibleInterface(w.page().controls().gain(1))->valueInterface();
        QVERIFY(value);
        // -3 selects the entry showing "-3". 13 matches no entry, so the list keeps "-3" and the
        // value interface still reads -3.
        value->setCurrentValue(-3);
        QCOMPARE(w.page().controls().gain(1)->currentText(), QStringLiteral("-3"));
        value->setCurrentValue(13);
        QCOMPARE(w.page().controls().gain(1)->currentText(), QStringLiteral("-3"));
        QCOMPARE(value->currentValue().toInt(), -3);

        // After a rename, the crosspoint and gain names take the new channel name. The name field
        // keeps its numbered name and shows the channel name in its tooltip instead.
        w.page().setChannelName(11, QStringLiteral("Vocals"));
        w.page().setChannelName(ChannelsPerSide + 18, QStringLiteral("PA Left"));
        QCOMPARE(test::cell(w.page(), k).accessibleName(),
                 QStringLiteral("Input Vocals to Output PA Left"));
        QCOMPARE(accessibleName(w.page().controls().gain(11)), QStringLiteral("Input Vocals gain"));
        QCOMPARE(accessibleName(w.page().controls().name(11)), QStringLiteral("Input 12 name"));
        QCOMPARE(w.page().controls().name(11)->toolTip(), QStringLiteral("Vocals"));
        QCOMPARE(w.page().controls().gain(ChannelsPerSide + 18)->toolTip(),
                 QStringLiteral("Output PA Left gain"));
    }

    // A name set by code leaves the cursor at 0. Typing leaves it past 0, and moving focus away
    // puts it back at 0, so the field shows the start of the name while the tooltip holds all of
    // it.
    void longNamesShowTheirStart() {
        test::PanelFixture f;
        VESKAR24form& w = *f.window;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.page().setChannelName(0, QStringLiteral("Stage Left Mic"));
        QCOMPARE(w.page().controls().name(0)->cursorPosition(), 0);
        QCOMPARE(w.page().controls().name(0)->toolTip(), QStringLiteral("Stage Left Mic"));

        w.page().controls().name(1)->setFocus();
        w.page().controls().name(1)->selectAll();
        QTest::keyClicks(w.page().controls().name(1), QStringLiteral("Front of House Left"));
        QVERIFY(w.page().controls().name(1)->cursorPosition() > 0);
        w.page().txtHost->setFocus(); // the operator moves on
        QCOMPARE(w.page().controls().name(1)->cursorPosition(), 0);
        QCOMPARE(w.page().controls().name(1)->toolTip(), QStringLiteral("Front of House Left"));
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
