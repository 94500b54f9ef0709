// Run once per screen (see CMakeLists.txt): VESKAR_SCREEN_SCROLLS says
// whether the window must scroll on it.
#include "app/screen_fit.h"
#include "support/panel_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace veskar;

class TestScreens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sizes_data() {
        QTest::addColumn<QSize>("available");
        QTest::addColumn<QSize>("expected"); // empty: no scrolling
        const QSize window(1097, 681);
        QTest::newRow("1920 x 1080") << QSize(1920, 1080) << QSize();
        QTest::newRow("1280 x 1024") << QSize(1280, 1024) << QSize();
        QTest::newRow("1024 x 768") << QSize(1024, 768) << QSize(1008, 681);
        QTest::newRow("1080p at 1.5, with a panel") << QSize(1280, 690) << QSize(1097, 650);
        QTest::newRow("1080p at 2") << QSize(960, 540) << QSize(944, 500);
        QTest::newRow("just fits") << window + FrameAllowance << QSize();
        QTest::newRow("one pixel short")
            << window + FrameAllowance - QSize(0, 1) << QSize(1097, 680);
        QTest::newRow("a tiny screen") << QSize(200, 100) << QSize(320, 240);
    }

    void sizes() {
        QFETCH(QSize, available);
        QFETCH(QSize, expected);
        const auto size = scrolledWindowSize(QSize(1097, 681), FrameAllowance, available);
        QCOMPARE(size.value_or(QSize()), expected);
    }

    // On this run's screen: the same window as ever where it fits; else a
    // window inside the screen whose every control, down to the last column
    // of the grid, can be brought into view, by the keyboard too.
    void everyControlCanBeReached() {
        const bool mustScroll = qEnvironmentVariableIntValue("VESKAR_SCREEN_SCROLLS") == 1;
        test::PanelFixture f;
        VESKAR24form& w = *f.window;
        QCOMPARE(w.clientArea()->size(), QSize(1097, 660));
        if (!mustScroll) {
            QVERIFY(!w.clientScroll());
            QCOMPARE(w.centralWidget(), w.clientArea());
            return;
        }
        QVERIFY(w.clientScroll());
        QVERIFY(f.connectAndLoad());
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        const QRect available = w.screen()->availableGeometry();
        QVERIFY2(w.width() + FrameAllowance.width() <= available.width() &&
                     w.height() + FrameAllowance.height() <= available.height(),
                 qPrintable(QStringLiteral("%1 x %2").arg(w.width()).arg(w.height())));

        QWidget* viewport = w.clientScroll()->viewport();
        const auto inView = [&](QWidget* widget) {
            const QRect at(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
            return viewport->rect().contains(at);
        };
        QCheckBox* first = w.controls().box(crosspointIndex(1, 1));
        QCheckBox* last = w.controls().box(crosspointIndex(24, 24));
        first->setFocus();
        QVERIFY(inView(first));
        QTest::keyClick(first, Qt::Key_End);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
        QCOMPARE(QApplication::focusWidget(), last);
        QVERIFY(inView(last));
        QTest::keyClick(last, Qt::Key_Home);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp);
        QVERIFY(inView(first));
        w.controls().gain(47)->setFocus();
        QVERIFY(inView(w.controls().gain(47)));
        w.cmdConnect->setFocus();
        QVERIFY(inView(w.cmdConnect));
    }
};

QTEST_MAIN(TestScreens)
#include "tst_screens.moc"
