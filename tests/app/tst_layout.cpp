/*
 * Tests the main window's fixed layout against the form's table, which gives positions in twips
 * that are divided by 15 to get pixels. One window is built in initTestCase with scripted prompts
 * and is shared by every test; clientArea is the test that shows it. besideMainWindow is checked
 * separately, as a function of the panel's frame, the new window's size and the screen. Controls
 * are found by object name, or by array name and index for gain lists, name fields and crosspoint
 * cells.
 */
#include "app/main_window.h"
#include "app/restore_bar.h"
#include "app/screen_fit.h"
#include "support/grid_cells.h"
#include "support/scripted_prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace veskar;

// Expected places, written out in twips from the form's own table.
class TestLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The Compare window beside the panel, never over the grid's start.
    void besideTheMainWindow_data() {
        // At 1920 wide, x = 1113 fits to the right. At 1280 wide only 167 pixels remain to the
        // right, but 721 + 300 fits within 1024, so the window goes below. At 1024 × 768 neither
        // fits, and x = 1024 − 400 = 624 puts it against the screen's right edge.
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QPoint>("expected");
        // The panel's frame is 1113 x 721 at the corner; the window 400 x 300.
        QTest::newRow("room to the right") << QRect(0, 0, 1920, 1080) << QPoint(1113, 0);
        QTest::newRow("room below only") << QRect(0, 0, 1280, 1024) << QPoint(0, 721);
        QTest::newRow("no room") << QRect(0, 0, 1024, 768) << QPoint(624, 0);
    }
    void besideTheMainWindow() {
        QFETCH(QRect, screen);
        QFETCH(QPoint, expected);
        QCOMPARE(besideMainWindow(QRect(0, 0, 1113, 721), QSize(400, 300), screen), expected);
    }

    // prompts is declared before window, so it is destroyed after it; resetting the window in
    // cleanupTestCase drops it even earlier.
    void initTestCase() { window = std::make_unique<VESKAR24form>(prompts); }
    void cleanupTestCase() { window.reset(); }

    void clientArea() {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCOMPARE(window->centralWidget()->size(), QSize(1097, 660));
        QCOMPARE(window->minimumSize(), window->maximumSize()); // the operator cannot resize it
        QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(!(window->windowFlags() & Qt::WindowMinimizeButtonHint));
    }

    void geometry_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QRect>("twips");
        // Each row gives a control's name as in the form, then its left, top, width and height in
        // twips.
        const auto row = [](const char* name, int l, int t, int w, int h) {
            QTest::newRow(name) << QString::fromLatin1(name) << QRect(l, t, w, h);
        };
        row("IP", 3060, 300, 1215, 255);
        row("txtHost", 4380, 300, 1455, 285);
        row("Label2", 6180, 300, 555, 315);
        row("txtPort", 6720, 300, 735, 285);
        row("cmdConnect", 8040, 180, 1215, 495);
        row("Label1", 9720, 300, 795, 255);
        row("Label3", 10500, 300, 1515, 315);
        row("Image1", 14400, 90, 1350, 630);
        row("Label9", 8220, 900, 945, 405);
        row("Label8", 150, 2100, 945, 375);
        row("Text4", 6780, 3240, 4515, 495);
        row("Command5", 3960, 10170, 1215, 495);
        row("Command4", 7380, 10230, 1215, 495);
        row("Text1", 2880, 10770, 3255, 1185);
        row("Text2", 6540, 10800, 2865, 1365);
        // Input names: even columns on the lower row, odd ones on the upper.
        row("Text3(0)", 1620, 1710, 975, 255);
        row("Text3(1)", 2220, 1350, 975, 255);
        row("Text3(23)", 15420, 1350, 975, 255);
        row("Text3(24)", 120, 2580, 975, 270);
        row("Text3(47)", 120, 9480, 975, 270);
        row("Gain(0)", 1800, 2160, 645, 315);
        row("Gain(23)", 15600, 2160, 645, 315);
        row("Gain(24)", 1140, 2580, 645, 315);
        row("Gain(47)", 1140, 9480, 645, 315);
        // Crosspoints: the column and row formulas and every exception.
        row("Check1(0)", 2010, 2610, 255, 255);
        row("Check1(7) column 7", 6210, 2610, 255, 255);
        row("Check1(8) column 8 shifted", 6840, 2610, 255, 255);
        row("Check1(19) column 19 shifted", 13440, 2610, 255, 255);
        row("Check1(23) column 23 shifted", 15840, 2610, 255, 255);
        row("Check1(25) off its row", 2610, 2880, 255, 255);
        row("Check1(71) off its row", 15840, 3240, 255, 255);
        row("Check1(96) row 4 raised", 2010, 3780, 255, 255);
        row("Check1(144) row 6", 2010, 4410, 255, 255);
        row("Check1(240) row 10 raised", 2010, 5580, 255, 255);
        row("Check1(432) row 18 raised", 2010, 7980, 255, 255);
        row("Check1(488) row 20", 6840, 8610, 255, 255);
        row("Check1(575) row 23 raised", 15840, 9480, 255, 255);
    }
    void geometry() {
        QFETCH(QString, control);
        QFETCH(QRect, twips);
        // Integer division truncates: Text3(0) becomes (108, 114, 65, 17), and a height of 270
        // twips gives 18 pixels.
        const QRect expected(twips.x() / 15, twips.y() / 15, twips.width() / 15,
                             twips.height() / 15);
        QCOMPARE(placeNamed(control), expected);
    }

    // The note line lies clear of every control of the client but the
    // restore bar, which covers it while it waits.
    void theNoteLineCoversNothing() {
        // Only the page's direct children are checked for overlap. The note line itself, the
        // restore bar and Text4 are skipped.
        const QRect note = window->page().NoteLine->geometry();
        QVERIFY(QRect(QPoint(0, 0), window->page().size()).contains(note));
        const auto children = window->page().findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (const QWidget* child : children)
            if (child != window->page().NoteLine && child != window->page().restoreBar() &&
                child->objectName() != QLatin1String("Text4"))
                QVERIFY2(!child->geometry().intersects(note), qPrintable(child->objectName()));
    }

    // Each sits below the 660-pixel client height; for example, Command5's top of 10170 twips
    // gives 678 pixels.
    void textBoxesOutsideTheWindowAreNeverSeen() {
        for (QWidget* w : {static_cast<QWidget*>(window->page().Text1),
                           static_cast<QWidget*>(window->page().Text2),
                           static_cast<QWidget*>(window->page().Command4),
                           static_cast<QWidget*>(window->page().Command5)})
            QVERIFY(w->geometry().top() >= 660);
    }

    void fonts_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<double>("points");
        QTest::newRow("IP") << "IP" << 12.0;
        QTest::newRow("txtHost") << "txtHost" << 9.75;
        QTest::newRow("Label3") << "Label3" << 9.75;
        QTest::newRow("Label9") << "Label9" << 13.5;
        QTest::newRow("Text4") << "Text4" << 13.5;
        QTest::newRow("Text3(0)") << "Text3(0)" << 8.25;
        QTest::newRow("Gain(0)") << "Gain(0)" << 8.25;
    }
    void fonts() {
        QFETCH(QString, control);
        QFETCH(double, points);
        // Family and fractional point size are compared exactly, so 9.75 must come back as 9.75.
        const QFont font = widgetNamed(control)->font();
        QCOMPARE(font.family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(font.pointSizeF(), points);
    }

private:
    // Where a control lies on the page; a crosspoint is a box the grid paints.
    QRect placeNamed(const QString& name) {
        // For "Check1(25) off its row", indexOf(')') is 9, so mid(7, 2) gives "25" and the label
        // after the bracket is ignored.
        if (name.startsWith(QLatin1String("Check1("))) {
            const int index = name.mid(7, name.indexOf(u')') - 7).toInt();
            return test::cell(window->page(), index).geometry();
        }
        return widgetNamed(name)->geometry();
    }
    QWidget* widgetNamed(const QString& name) {
        VESKAR24form& w = *window;
        // A name with a bracket is an array: "Gain" gives a gain list, and every other array name
        // gives a name field. For "Text3(23)", open is 5 and the index is 23. A name without a
        // bracket is looked up by object name anywhere under the window.
        const qsizetype open = name.indexOf(u'(');
        if (open > 0) {
            const QString array = name.left(open);
            const int index = name.mid(open + 1, name.indexOf(u')') - open - 1).toInt();
            if (array == QLatin1String("Gain"))
                return w.page().controls().gain(index);
            return w.page().controls().name(index);
        }
        return w.findChild<QWidget*>(name);
    }

    test::ScriptedPrompts prompts;
    std::unique_ptr<VESKAR24form> window;
};

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
