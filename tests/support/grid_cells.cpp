/*
 * Gives a test one crosspoint cell of a DevicePage, by index, as if it were a widget of its own.
 * Each Cell call reads or acts on the page's CrosspointGrid for that index, while setChecked and
 * isChecked use the page's crosspoint value. The rectangle methods differ in coordinates: geometry
 * is in the grid's parent, centre in the grid, placeIn in a chosen ancestor.
 */
#include "support/grid_cells.h"

#include "app/crosspoint_grid.h"
#include "app/device_page.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>

namespace veskar::test {

CrosspointGrid* Cell::grid() const {
    return m_page->controls().grid();
}

void Cell::click() const {
    grid()->click(m_k);
}

void Cell::setChecked(bool on) const {
    // Sets the value on the page directly, without a click.
    m_page->setCrosspointValue(m_k, on ? 1 : 0);
}

bool Cell::isChecked() const {
    return m_page->crosspointValue(m_k) == 1;
}

bool Cell::isEnabled() const {
    // The whole grid's state; a cell has none of its own.
    return grid()->isEnabled();
}

QString Cell::toolTip() const {
    return grid()->toolTipOf(m_k);
}

namespace {
QAccessibleInterface* cellInterface(CrosspointGrid* grid, int k) {
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid);
    return table ? table->child(k) : nullptr;
}
} // namespace

QString Cell::accessibleName() const {
    QAccessibleInterface* face = cellInterface(grid(), m_k);
    return face ? face->text(QAccessible::Name) : QStringLiteral("<none>");
}

QString Cell::accessibleDescription() const {
    QAccessibleInterface* face = cellInterface(grid(), m_k);
    return face ? face->text(QAccessible::Description) : QStringLiteral("<none>");
}

void Cell::setFocus() const {
    grid()->setCurrent(m_k);
    grid()->setFocus(Qt::OtherFocusReason);
}

bool Cell::hasFocus() const {
    // True only when the grid has focus and k is its current cell.
    return QApplication::focusWidget() == grid() && grid()->current() == m_k;
}

QRect Cell::geometry() const {
    return grid()->cellRect(m_k).translated(grid()->pos());
}

QPoint Cell::centre() const {
    return grid()->cellRect(m_k).center();
}

QRect Cell::placeIn(const QWidget* ancestor) const {
    const QRect box = grid()->cellRect(m_k);
    return QRect(grid()->mapTo(ancestor, box.topLeft()), box.size());
}

QPixmap Cell::grab() const {
    return grid()->grab(grid()->cellRect(m_k));
}

void clickCell(DevicePage& page, int k, Qt::KeyboardModifiers modifiers) {
    // centre() is in grid coordinates, which a click on the grid widget needs.
    QTest::mouseClick(page.controls().grid(), Qt::LeftButton, modifiers, Cell(page, k).centre());
}

int focusedCell(const DevicePage& page) {
    const CrosspointGrid* grid = page.controls().grid();
    // -1 when focus is elsewhere.
    return QApplication::focusWidget() == grid ? grid->current() : -1;
}

} // namespace veskar::test
