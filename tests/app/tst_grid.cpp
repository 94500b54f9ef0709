// The painted grid: each box where the layout puts it and looking as a check
// box there, a click as a check box takes it, and a table for screen readers.
#include "app/crosspoint_grid.h"
#include "app/layout_geometry.h"
#include "support/panel_fixture.h"

#include <QAccessible>
#include <QCheckBox>
#include <QImage>
#include <QTest>

#include <algorithm>

using namespace veskar;
using test::PanelFixture;

namespace {

// What the grid told screen readers, in order, for as long as it lives.
class Listening {
public:
    explicit Listening(CrosspointGrid* grid) {
        QObject::connect(grid, &CrosspointGrid::told, &m_context,
                         [this](int k, QAccessible::Event event) { told << qMakePair(k, event); });
    }
    bool heard(int k, QAccessible::Event event) const { return told.contains(qMakePair(k, event)); }
    QList<QPair<int, QAccessible::Event>> told;

private:
    QObject m_context;
};

QImage pixels(const QPixmap& picture) {
    return picture.toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestGrid : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each box is drawn at its place and nowhere else, as a check box of its
    // size and state would be drawn there: the corners, an inner box, the
    // shifted columns, the raised rows and the two boxes off their row.
    void eachBoxIsDrawnWhereTheLayoutPutsIt_data() {
        QTest::addColumn<int>("k");
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("top left, off") << 0 << false << true;
        QTest::newRow("top right, on") << 23 << true << true;
        QTest::newRow("bottom left, on, locked") << 552 << true << false;
        QTest::newRow("bottom right, off, locked") << 575 << false << false;
        QTest::newRow("column 8 shifted, on") << 8 << true << true;
        QTest::newRow("off its row (25)") << 25 << true << true;
        QTest::newRow("off its row (71)") << 71 << false << true;
        QTest::newRow("row 4 raised") << 96 << true << true;
        QTest::newRow("inner, row 12") << crosspointIndex(14, 13) << true << true;
    }
    void eachBoxIsDrawnWhereTheLayoutPutsIt() {
        QFETCH(int, k);
        QFETCH(bool, on);
        QFETCH(bool, enabled);
        PanelFixture f;
        DevicePage& page = f.window->page();
        page.model().setCrosspoint(k, on ? 1 : 0);
        // Not sent, without a device: drawn pending, which is not this test's.
        page.model().setPending(k, false);
        page.model().setEnabled(enabled);
        CrosspointGrid* grid = page.controls().grid();
        const QRect place = test::cell(page, k).geometry();
        QCOMPARE(place, layout::crosspointRect(k));

        // The same box drawn by a check box of its own.
        QWidget frame;
        frame.setPalette(page.palette());
        frame.resize(place.size());
        QCheckBox box(&frame);
        box.setGeometry(QRect(QPoint(0, 0), place.size()));
        box.setChecked(on);
        box.setEnabled(enabled);
        const QImage expected = pixels(frame.grab());

        const QImage drawn = pixels(grid->grab());
        const qreal ratio = drawn.devicePixelRatio();
        QCOMPARE(ratio, grid->devicePixelRatioF());
        QCOMPARE(expected.devicePixelRatio(), ratio);
        const auto physical = [ratio](const QRect& r) {
            return QRect(qRound(r.x() * ratio), qRound(r.y() * ratio), qRound(r.width() * ratio),
                         qRound(r.height() * ratio));
        };
        const QRect cell = physical(grid->cellRect(k));
        QCOMPARE(drawn.copy(cell), expected);
        // Something is drawn there, and nothing on the ring around it.
        QVERIFY(expected.pixel(expected.rect().center()) != expected.pixel(0, 0) ||
                expected.pixel(expected.width() / 2, expected.height() / 2 - 1) !=
                    expected.pixel(0, 0));
        const QRgb background = page.palette().color(QPalette::Window).rgb();
        const QRect ring = cell.adjusted(-1, -1, 1, 1);
        for (int x = ring.left(); x <= ring.right(); ++x)
            for (const int y : {ring.top(), ring.bottom()})
                QCOMPARE(QColor(drawn.pixel(x, y)), QColor(background));
        for (int y = ring.top(); y <= ring.bottom(); ++y)
            for (const int x : {ring.left(), ring.right()})
                QCOMPARE(QColor(drawn.pixel(x, y)), QColor(background));
    }

    // A press and a release on one box toggle it, as a check box; anything
    // else toggles nothing and sends nothing.
    void aClickIsAPressAndAReleaseOnOneBox_data() {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<bool>("toggles");
        QTest::newRow("press and release on the box") << "click" << true;
        QTest::newRow("released on the next box") << "elsewhere" << false;
        QTest::newRow("between two boxes") << "gap" << false;
        QTest::newRow("the right button") << "right" << false;
        QTest::newRow("on a locked grid") << "locked" << false;
    }
    void aClickIsAPressAndAReleaseOnOneBox() {
        QFETCH(QString, gesture);
        QFETCH(bool, toggles);
        PanelFixture f;
        QVERIFY(f.connectAndLoad());
        f.window->show();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        DevicePage& page = f.window->page();
        CrosspointGrid* grid = page.controls().grid();
        const int k = crosspointIndex(12, 19);
        const QPoint at = test::cell(page, k).centre();
        const int before = f.device.commandsReceived();
        QList<int> values;
        for (int other = 0; other < CrosspointCount; ++other)
            values << page.crosspointValue(other);
        if (gesture == QLatin1String("click")) {
            test::clickCell(page, k);
        } else if (gesture == QLatin1String("elsewhere")) {
            QTest::mousePress(grid, Qt::LeftButton, {}, at);
            QTest::mouseMove(grid, test::cell(page, k + 1).centre());
            QTest::mouseRelease(grid, Qt::LeftButton, {}, test::cell(page, k + 1).centre());
        } else if (gesture == QLatin1String("gap")) {
            QTest::mouseClick(grid, Qt::LeftButton, {},
                              QPoint(grid->cellRect(k).right() + 10, at.y()));
        } else if (gesture == QLatin1String("right")) {
            QTest::mouseClick(grid, Qt::RightButton, {}, at);
        } else {
            page.LockMatrix();
            test::clickCell(page, k);
        }
        if (toggles) {
            QCOMPARE(page.crosspointValue(k), 1);
            QVERIFY(f.waitForLines(before + 1));
            QCOMPARE(f.sentLines().last(), QStringLiteral("D 12>A 3On"));
            QCOMPARE(test::focusedCell(page), k);
        } else {
            f.expectQuiet(100);
            QCOMPARE(f.device.commandsReceived(), before);
            for (int other = 0; other < CrosspointCount; ++other)
                QCOMPARE(page.crosspointValue(other), values[other]);
        }
    }

    // A screen reader reads the grid as a table of outputs by inputs, each
    // cell named by its channels, checkable, with a toggle, and is told of
    // every change; the tooltip's names are not said again.
    void theGridIsATableForScreenReaders() {
        PanelFixture f;
        QVERIFY(f.connectAndLoad());
        DevicePage& page = f.window->page();
        CrosspointGrid* grid = page.controls().grid();
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(grid);
        QVERIFY(face);
        QCOMPARE(face->role(), QAccessible::Table);
        QVERIFY(!face->text(QAccessible::Name).isEmpty());
        QAccessibleTableInterface* table = face->tableInterface();
        QVERIFY(table);
        QCOMPARE(table->rowCount(), ChannelsPerSide);
        QCOMPARE(table->columnCount(), ChannelsPerSide);
        QCOMPARE(face->childCount(), CrosspointCount);
        QCOMPARE(table->columnDescription(11), QStringLiteral("Input Dante 12"));
        QCOMPARE(table->rowDescription(18), QStringLiteral("Output Analogue 3"));

        const int k = crosspointIndex(12, 19);
        QAccessibleInterface* cell = table->cellAt(18, 11);
        QVERIFY(cell);
        QCOMPARE(cell, face->child(k));
        QCOMPARE(face->indexOfChild(cell), k);
        QCOMPARE(cell->parent(), face);
        QCOMPARE(cell->text(QAccessible::Name),
                 QStringLiteral("Input Dante 12 to Output Analogue 3"));
        QVERIFY(!cell->text(QAccessible::Description).contains(QStringLiteral("Dante 12")));
        QCOMPARE(cell->rect().size(), grid->cellRect(k).size());
        QCOMPARE(face->childAt(cell->rect().center().x(), cell->rect().center().y()), cell);
        QAccessibleTableCellInterface* place = cell->tableCellInterface();
        QVERIFY(place);
        QCOMPARE(place->rowIndex(), 18);
        QCOMPARE(place->columnIndex(), 11);
        QCOMPARE(place->table(), face);
        QCOMPARE(place->columnHeaderCells().size(), 1);
        QCOMPARE(place->columnHeaderCells().first()->text(QAccessible::Name),
                 QStringLiteral("Input Dante 12"));
        QCOMPARE(place->rowHeaderCells().first()->text(QAccessible::Name),
                 QStringLiteral("Output Analogue 3"));
        QVERIFY(cell->state().checkable);
        QVERIFY(!cell->state().checked);
        QVERIFY(!cell->state().disabled);

        // The toggle goes the way of a click: to the device, and told.
        QAccessibleActionInterface* actions = cell->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        {
            Listening reader(grid);
            const int before = f.device.commandsReceived();
            actions->doAction(QAccessibleActionInterface::toggleAction());
            QVERIFY(f.waitForLines(before + 1));
            QCOMPARE(f.sentLines().last(), QStringLiteral("D 12>A 3On"));
            QVERIFY(cell->state().checked);
            QCOMPARE(cell->text(QAccessible::Value), QStringLiteral("on"));
            QVERIFY(reader.heard(k, QAccessible::StateChanged));
            QVERIFY(reader.heard(k, QAccessible::ValueChanged));

            // A rename is told and followed, in the cells and the headers.
            reader.told.clear();
            page.setChannelName(11, QStringLiteral("Vocals"));
            page.setChannelName(ChannelsPerSide + 18, QStringLiteral("PA Left"));
            QCOMPARE(cell->text(QAccessible::Name),
                     QStringLiteral("Input Vocals to Output PA Left"));
            QCOMPARE(table->columnDescription(11), QStringLiteral("Input Vocals"));
            QCOMPARE(table->rowDescription(18), QStringLiteral("Output PA Left"));
            QVERIFY(reader.heard(k, QAccessible::NameChanged));
            QVERIFY(!reader.heard(crosspointIndex(13, 20), QAccessible::NameChanged));
        }

        // Locked, every cell says so.
        page.LockMatrix();
        QVERIFY(cell->state().disabled);
        QVERIFY(cell->state().checked);
    }

    // Qt builds the grid's interface for its own events (the grid locked,
    // focused) with nobody listening: changes go untold, at a cost on every
    // crosspoint a load sets, until a reader reads the grid.
    void changesAreToldOnlyOnceAReaderHasRead() {
        PanelFixture f;
        QVERIFY(f.connectAndLoad());
        DevicePage& page = f.window->page();
        CrosspointGrid* grid = page.controls().grid();
        page.LockMatrix();
        page.UnlockMatrix();
        grid->setFocus(Qt::OtherFocusReason);
        if (QAccessible::isActive())
            QSKIP("a reader is active on this platform");
        Listening reader(grid);
        const int k = crosspointIndex(3, 4);
        page.setCrosspointValue(k, 1);
        QVERIFY(reader.told.isEmpty());

        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(grid);
        QVERIFY(face);
        QVERIFY(face->child(k));
        page.setCrosspointValue(k, 0);
        QVERIFY(reader.heard(k, QAccessible::StateChanged));
        QVERIFY(reader.heard(k, QAccessible::ValueChanged));
    }

    // A box's tooltip names its channels; its description says only what
    // else there is to know.
    void theTooltipIsNotSaidTwice() {
        PanelFixture f;
        DevicePage& page = f.window->page();
        const test::Cell box = test::cell(page, crosspointIndex(12, 19));
        QCOMPARE(box.toolTip(), QStringLiteral("Dante 12 \u2192 Analogue 3"));
        QCOMPARE(box.accessibleName(), QStringLiteral("Input Dante 12 to Output Analogue 3"));
        QCOMPARE(box.accessibleDescription(), QString());
        page.model().setPending(box.index(), true);
        QCOMPARE(box.accessibleDescription(), QStringLiteral("not confirmed by the device"));
        QVERIFY(box.toolTip().endsWith(QStringLiteral("(not confirmed by the device)")));
    }
};

QTEST_MAIN(TestGrid)
#include "tst_grid.moc"
