// Run once per screen (see CMakeLists.txt): VESKAR_SCREEN_SCROLLS says
// whether the window must scroll on it.
#include "app/help_dialog.h"
#include "app/screen_fit.h"
#include "support/panel_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <array>
#include <utility>

using namespace veskar;

class TestScreens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sizes_data() {
        QTest::addColumn<QSize>("available");
        QTest::addColumn<QSize>("expected"); // empty: no scrolling
        QTest::addColumn<bool>("across");
        QTest::addColumn<bool>("down");
        const QSize window(1097, 681);
        QTest::newRow("1920 x 1080") << QSize(1920, 1080) << QSize() << false << false;
        QTest::newRow("1280 x 1024") << QSize(1280, 1024) << QSize() << false << false;
        // The bar across takes its height below the client area.
        QTest::newRow("1024 x 768") << QSize(1024, 768) << QSize(1008, 696) << true << false;
        QTest::newRow("1080p at 1.5, with a panel")
            << QSize(1280, 690) << QSize(1112, 650) << false << true;
        QTest::newRow("1080p at 2") << QSize(960, 540) << QSize(944, 500) << true << true;
        QTest::newRow("just fits") << window + FrameAllowance << QSize() << false << false;
        // No room beside for the bar down: it scrolls across too.
        QTest::newRow("one pixel short")
            << window + FrameAllowance - QSize(0, 1) << QSize(1097, 680) << true << true;
        QTest::newRow("one pixel short, room for the bar")
            << window + FrameAllowance + QSize(15, -1) << QSize(1112, 680) << false << true;
        QTest::newRow("narrow, no room for the bar across")
            << QSize(1024, 731) << QSize(1008, 691) << true << true;
        QTest::newRow("a tiny screen") << QSize(200, 100) << QSize(320, 240) << true << true;
    }

    void sizes() {
        QFETCH(QSize, available);
        QFETCH(QSize, expected);
        QFETCH(bool, across);
        QFETCH(bool, down);
        const auto fit = scrolledWindow(QSize(1097, 681), FrameAllowance, available, 15);
        QCOMPARE(fit.has_value(), expected.isValid());
        if (!fit)
            return;
        QCOMPARE(fit->size, expected);
        QCOMPARE(fit->across, across);
        QCOMPARE(fit->down, down);
    }

    // On this run's screen: the same window as ever where it fits; else a
    // window inside the screen whose every control, down to the last column
    // of the grid, can be brought into view, by the keyboard too, its
    // channel's names and gain lists with it.
    void everyControlCanBeReached() {
        test::PanelFixture f;
        VESKAR24form& w = *f.window;
        QCOMPARE(w.page().size(), QSize(1097, 660));
        if (!mustScroll()) {
            QVERIFY(!w.clientScroll());
            QCOMPARE(w.centralWidget(), &w.page());
            return;
        }
        QVERIFY(w.clientScroll());
        QVERIFY(showLoaded(f));
        const QRect available = w.screen()->availableGeometry();
        QVERIFY2(w.width() + FrameAllowance.width() <= available.width() &&
                     w.height() + FrameAllowance.height() <= available.height(),
                 qPrintable(QStringLiteral("%1 x %2").arg(w.width()).arg(w.height())));

        const test::Cell first = test::cell(w.page(), crosspointIndex(1, 1));
        const test::Cell last = test::cell(w.page(), crosspointIndex(24, 24));
        first->setFocus();
        QVERIFY(seen(first));
        QTest::keyClick(first.grid(), Qt::Key_End);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
        QVERIFY(last.hasFocus());
        QVERIFY(seen(last));
        QVERIFY(headersSeen(w, 24, 24));
        QTest::keyClick(last.grid(), Qt::Key_Home);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp);
        QVERIFY(first.hasFocus());
        QVERIFY(seen(first));
        QVERIFY(headersSeen(w, 1, 1));
        // Far corners reached by a click's focus, as from the mouse.
        for (const auto& [input, output] :
             {std::pair{24, 1}, std::pair{1, 24}, std::pair{13, 17}}) {
            const test::Cell box = test::cell(w.page(), crosspointIndex(input, output));
            box->setFocus();
            QVERIFY(box.hasFocus());
            QVERIFY2(seen(box), qPrintable(QStringLiteral("%1 to %2").arg(input).arg(output)));
            QVERIFY(headersSeen(w, input, output));
        }
        w.page().controls().gain(47)->setFocus();
        QVERIFY(seen(w.page().controls().gain(47)));
        w.page().controls().name(23)->setFocus();
        QVERIFY(seen(w.page().controls().name(23)));
        w.page().cmdConnect->setFocus();
        QVERIFY(seen(w.page().cmdConnect));
    }

    // Tab goes through the same controls in the same order on every screen,
    // and where the window scrolls each comes into view as it is reached.
    void tabOrderIsKept() {
        test::PanelFixture f;
        QVERIFY(showLoaded(f));
        VESKAR24form& w = *f.window;
        const QList<QWidget*> expected = test::expectedTabOrder(w);

        w.page().txtHost->setFocus();
        QList<QWidget*> visited{QApplication::focusWidget()};
        for (int i = 0; i < 200; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* now = QApplication::focusWidget();
            if (now == w.page().txtHost)
                break;
            QVERIFY2(seen(now), qPrintable(QString::number(visited.size())));
            visited << now;
        }
        QCOMPARE(visited, expected);
    }

    // The thumb across is drawn darker than its groove and runs the way the
    // grid does: at the left while the first columns show, at the right at
    // the end. A light thumb on a darker groove read as one at the far end.
    void theThumbRunsTheRightWay() {
        if (!mustScroll())
            QSKIP("the window fits this screen");
        test::PanelFixture f;
        QVERIFY(showLoaded(f));
        QScrollBar* across = f.window->clientScroll()->horizontalScrollBar();
        if (!across->isVisible())
            QSKIP("the grid scrolls only down here");
        const auto dark = [](const QImage& shot, int x) {
            return qGray(shot.pixel(x, shot.height() / 2)) < 185;
        };
        for (const bool end : {false, true}) {
            across->setValue(end ? across->maximum() : across->minimum());
            const QImage shot = across->grab().toImage();
            const int arrows = shot.height() + 2; // the buttons at either end
            const int left = arrows + 2;
            const int right = shot.width() - arrows - 3;
            QVERIFY2(dark(shot, end ? right : left), end ? "end" : "start");
            QVERIFY2(!dark(shot, end ? left : right), end ? "end" : "start");
        }
    }

    // The names and gain lists are headers: wherever the grid is scrolled,
    // the output column stays across and the input rows stay down, and every
    // box in view is seen, not hidden under them. A bar only where the
    // client area does not fit.
    void namesAndGainsStayInView() {
        if (!mustScroll())
            QSKIP("the window fits this screen");
        test::PanelFixture f;
        VESKAR24form& w = *f.window;
        QVERIFY(showLoaded(f));
        QScrollArea* scroll = w.clientScroll();
        QWidget* viewport = scroll->viewport();
        QScrollBar* across = scroll->horizontalScrollBar();
        QScrollBar* down = scroll->verticalScrollBar();
        QCOMPARE(across->isVisible(), viewport->width() < w.page().width());
        QCOMPARE(down->isVisible(), viewport->height() < w.page().height());
        if (w.screen()->size() == QSize(1024, 768)) {
            // Only the width is cut: the window grows by the bar's height.
            QVERIFY(across->isVisible());
            QVERIFY(!down->isVisible());
        }
        QVERIFY(across->maximum() > 0 || down->maximum() > 0);

        const auto place = [&](const QWidget* widget) {
            return QRect(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
        };
        const auto placeOf = [&](const test::Cell& box) {
            const QRect cell = box.grid()->cellRect(box.index());
            return QRect(box.grid()->mapTo(viewport, cell.topLeft()), cell.size());
        };
        for (const QPoint end : {QPoint(1, 1), QPoint(1, 0), QPoint(0, 1), QPoint(0, 0)}) {
            across->setValue(end.x() ? across->maximum() : across->minimum());
            down->setValue(end.y() ? down->maximum() : down->minimum());
            const QString at =
                QStringLiteral("scrolled to %1, %2").arg(across->value()).arg(down->value());
            // The connection bar stays put, its address and Status box whole.
            const std::array<QWidget*, 3> bar{w.page().txtHost, w.page().cmdConnect,
                                              w.page().Label3};
            for (QWidget* part : bar)
                QVERIFY2(viewport->rect().contains(place(part)) && seen(part), qPrintable(at));
            // The column's right edge and the input rows' foot, as seen now.
            int columnRight = 0;
            int rowsBottom = 0;
            for (int c = 0; c < ChannelsPerSide; ++c) {
                for (QWidget* output : outputHeaders(w, c + 1))
                    columnRight = std::max(columnRight, place(output).right() + 1);
                for (QWidget* input : inputHeaders(w, c + 1))
                    rowsBottom = std::max(rowsBottom, place(input).bottom() + 1);
            }
            QVERIFY2(columnRight <= viewport->width() / 4, qPrintable(at));
            QVERIFY2(rowsBottom <= viewport->height() / 2, qPrintable(at));
            for (int c = 0; c < ChannelsPerSide; ++c) {
                for (QWidget* output : outputHeaders(w, c + 1)) {
                    const QRect r = place(output);
                    const QString what = at + QStringLiteral(": output %1").arg(c + 1);
                    QVERIFY2(r.left() >= 0 && r.right() < viewport->width(), qPrintable(what));
                    if (r.top() >= rowsBottom && r.bottom() < viewport->height())
                        QVERIFY2(seen(output), qPrintable(what));
                }
                for (QWidget* input : inputHeaders(w, c + 1)) {
                    const QRect r = place(input);
                    const QString what = at + QStringLiteral(": input %1").arg(c + 1);
                    QVERIFY2(r.top() >= 0 && r.bottom() < viewport->height(), qPrintable(what));
                    if (r.left() >= columnRight && r.right() < viewport->width())
                        QVERIFY2(seen(input), qPrintable(what));
                }
            }
            const QRect clear(QPoint(columnRight, rowsBottom),
                              QPoint(viewport->width() - 1, viewport->height() - 1));
            int boxesSeen = 0;
            for (int k = 0; k < CrosspointCount; ++k)
                if (const test::Cell box = test::cell(w.page(), k); clear.contains(placeOf(box))) {
                    QVERIFY2(seen(box), qPrintable(at));
                    ++boxesSeen;
                }
            QVERIFY2(boxesSeen >= 100, qPrintable(at));
            // The far corner of the grid is reached by scrolling alone.
            if (end == QPoint(1, 1))
                QVERIFY2(seen(test::cell(w.page(), crosspointIndex(24, 24))), qPrintable(at));
        }
    }

    // Where the grid scrolls, the first input's name and gain list are seen
    // whole before anything scrolls (a gain's value is drawn at its left
    // edge, beside the output column), and the note line and the loading
    // notice stay where they are, whole in view, wherever the grid is.
    void theNotesAndTheFirstInputStayInView() {
        if (!mustScroll())
            QSKIP("the window fits this screen");
        test::PanelFixture f;
        VESKAR24form& w = *f.window;
        QVERIFY(showLoaded(f));
        QScrollArea* scroll = w.clientScroll();
        QWidget* viewport = scroll->viewport();
        QScrollBar* across = scroll->horizontalScrollBar();
        QScrollBar* down = scroll->verticalScrollBar();
        across->setValue(across->minimum());
        down->setValue(down->minimum());
        for (QWidget* header : inputHeaders(w, 1))
            QVERIFY2(seenWhole(header), qPrintable(header->objectName()));
        w.page().showNote(QStringLiteral("Preset recalled: 1 change"));
        w.page().setLoadingNoticeVisible(true);
        const std::array<QWidget*, 2> notices{w.page().NoteLine, w.page().Text4};
        std::array<QRect, 2> unscrolled{};
        for (const QPoint end : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)}) {
            across->setValue(end.x() ? across->maximum() : across->minimum());
            down->setValue(end.y() ? down->maximum() : down->minimum());
            for (std::size_t n = 0; n < notices.size(); ++n) {
                QWidget* notice = notices[n];
                const QRect at(notice->mapTo(viewport, QPoint(0, 0)), notice->size());
                const QString what = QStringLiteral("%1 scrolled to %2, %3")
                                         .arg(notice->objectName())
                                         .arg(across->value())
                                         .arg(down->value());
                QVERIFY2(viewport->rect().contains(at) && seenWhole(notice), qPrintable(what));
                if (end == QPoint(0, 0))
                    unscrolled[n] = at;
                QVERIFY2(at == unscrolled[n], qPrintable(what));
            }
        }
        // Scrolled across, the corner hides whatever of the rows passes
        // under it, up to the column's edge: no piece of a gain list.
        across->setValue(across->maximum());
        down->setValue(down->minimum());
        const auto* corner = scroll->findChild<QWidget*>(QStringLiteral("cornerPane"));
        QWidget* gain = w.page().controls().gain(0);
        const int y = gain->mapToGlobal(QPoint(0, gain->height() / 2)).y();
        const QPoint edge = corner->mapToGlobal(QPoint(corner->width() - 3, 0));
        QWidget* at = QApplication::widgetAt(QPoint(edge.x(), y));
        QVERIFY2(at == corner || corner->isAncestorOf(at), qPrintable(at ? at->objectName() : ""));
    }

    // The help window is seen whole, frame and all, every line of it: where
    // the screen is too narrow its lines wrap, and none covers another.
    void helpFitsTheScreen() {
        test::PanelFixture f;
        VESKAR24form& w = *f.window;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.showHelp();
        HelpDialog* help = w.helpWindow();
        QVERIFY(help);
        QVERIFY(QTest::qWaitForWindowExposed(help));
        const QRect available = help->screen()->availableGeometry();
        const QRect frame(help->pos(), help->size() + FrameAllowance);
        QVERIFY2(available.contains(frame), qPrintable(QStringLiteral("%1, %2 %3 x %4")
                                                           .arg(frame.x())
                                                           .arg(frame.y())
                                                           .arg(frame.width())
                                                           .arg(frame.height())));
        if (!mustScroll())
            QCOMPARE(help->size(), QSize(1067, 319));

        QList<QWidget*> parts(help->Label1.begin(), help->Label1.end());
        parts << help->OKButton;
        // What each part shows: a line's text, wrapped or not, and the button.
        const auto shown = [](QWidget* part) {
            const auto* label = qobject_cast<QLabel*>(part);
            if (!label)
                return part->geometry();
            const QSize text =
                label->wordWrap()
                    ? QSize(label->width(), label->heightForWidth(label->width()))
                    : QSize(std::min(label->fontMetrics().horizontalAdvance(label->text()),
                                     label->width()),
                            label->fontMetrics().height());
            // Centred down the label, as the lines are.
            return QRect(label->pos() + QPoint(0, (label->height() - text.height()) / 2), text);
        };
        for (QLabel* label : help->Label1) {
            const QString text = label->text();
            const int needed = label->wordWrap()
                                   ? label->heightForWidth(label->width()) - label->height()
                                   : label->fontMetrics().horizontalAdvance(text) - label->width();
            QVERIFY2(needed <= 0, qPrintable(text));
        }
        for (QWidget* part : parts) {
            QVERIFY2(help->rect().contains(shown(part)), qPrintable(part->objectName()));
            for (QWidget* other : parts)
                QVERIFY2(part == other || !shown(part).intersects(shown(other)),
                         qPrintable(QStringLiteral("%1 and %2")
                                        .arg(parts.indexOf(part))
                                        .arg(parts.indexOf(other))));
        }
    }

private:
    static bool mustScroll() { return qEnvironmentVariableIntValue("VESKAR_SCREEN_SCROLLS") == 1; }

    static bool showLoaded(test::PanelFixture& f) {
        if (!f.connectAndLoad())
            return false;
        f.window->show();
        return QTest::qWaitForWindowActive(f.window.get());
    }

    // What the operator sees at the widget's middle is the widget.
    static bool seen(QWidget* widget) {
        QWidget* at = QApplication::widgetAt(widget->mapToGlobal(widget->rect().center()));
        return at && (at == widget || widget->isAncestorOf(at));
    }

    // What the operator sees at the box's middle is the grid.
    static bool seen(const test::Cell& box) {
        const QPoint middle = box.grid()->mapToGlobal(box.centre());
        return QApplication::widgetAt(middle) == box.grid();
    }

    // What the operator sees at its left end, middle and right end is the widget.
    static bool seenWhole(QWidget* widget) {
        const int y = widget->height() / 2;
        // Short of the right edge, where neighbouring gain lists overlap.
        for (const int x : {2, widget->width() / 2, widget->width() - 6}) {
            QWidget* at = QApplication::widgetAt(widget->mapToGlobal(QPoint(x, y)));
            if (!at || (at != widget && !widget->isAncestorOf(at)))
                return false;
        }
        return true;
    }
    static std::array<QWidget*, 2> inputHeaders(const VESKAR24form& w, int input) {
        return {w.page().controls().name(input - 1), w.page().controls().gain(input - 1)};
    }
    static std::array<QWidget*, 2> outputHeaders(const VESKAR24form& w, int output) {
        return {w.page().controls().name(ChannelsPerSide + output - 1),
                w.page().controls().gain(ChannelsPerSide + output - 1)};
    }
    // The box's channel names and gain lists are seen, each whole.
    static bool headersSeen(const VESKAR24form& w, int input, int output) {
        QWidget* viewport = w.clientScroll()->viewport();
        const auto whole = [viewport](QWidget* header) {
            return seen(header) && viewport->rect().contains(QRect(
                                       header->mapTo(viewport, QPoint(0, 0)), header->size()));
        };
        const auto inputs = inputHeaders(w, input);
        const auto outputs = outputHeaders(w, output);
        return std::all_of(inputs.begin(), inputs.end(), whole) &&
               std::all_of(outputs.begin(), outputs.end(), whole);
    }
};

QTEST_MAIN(TestScreens)
#include "tst_screens.moc"
