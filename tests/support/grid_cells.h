#pragma once

#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>
#include <Qt>

class QWidget;

namespace veskar {
class CrosspointGrid;
class DevicePage;
} // namespace veskar

namespace veskar::test {

// One crosspoint of a page's painted grid, reached as a test once reached
// its check box: `test::cell(page, k)->click()`. Its state is read from the
// page's model, its names through QAccessible, its looks from the grid's
// pixels.
class Cell {
public:
    Cell(DevicePage& page, int k) : m_page(&page), m_k(k) {}
    const Cell* operator->() const { return this; }

    int index() const { return m_k; }
    CrosspointGrid* grid() const;
    // As a check box's click(): toggles when the grid is enabled, leaves the focus.
    void click() const;
    void toggle() const { click(); }
    // By code, as Panel sets it (a locked grid takes it too).
    void setChecked(bool on) const;
    bool isChecked() const;
    bool isEnabled() const;
    QString toolTip() const;
    QString accessibleName() const;
    QString accessibleDescription() const;
    // The grid takes the focus on this box.
    void setFocus() const;
    bool hasFocus() const;
    // Where the box lies on the page, and its centre in the grid.
    QRect geometry() const;
    QPoint centre() const;
    // Where the box lies in a widget that holds the grid.
    QRect placeIn(const QWidget* ancestor) const;
    // The box as painted, its own pixels only.
    QPixmap grab() const;

    friend bool operator==(const Cell& a, const Cell& b) {
        return a.m_page == b.m_page && a.m_k == b.m_k;
    }

private:
    DevicePage* m_page;
    int m_k;
};

inline Cell cell(DevicePage& page, int k) {
    return Cell(page, k);
}
// A press and a release of the left button on the box, as the operator clicks.
void clickCell(DevicePage& page, int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// The box with the focus, or -1 when the grid has none.
int focusedCell(const DevicePage& page);

} // namespace veskar::test
