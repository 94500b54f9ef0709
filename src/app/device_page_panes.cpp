// Where the page's parts lie for the window around it: the frozen headers of
// a page that scrolls, and the output the focus is on.
#include "app/device_page.h"

#include "app/crosspoint_box.h"
#include "app/gain_list.h"
#include "app/layout_geometry.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace veskar {

int DevicePage::focusedOutput() const {
    const QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return 0;
    for (int output = 1; output <= ChannelsPerSide; ++output) {
        const int n = ChannelsPerSide + output - 1;
        if (focus == m_controls.name(n) || focus == m_controls.gain(n))
            return output;
    }
    for (int k = 0; k < CrosspointCount; ++k)
        if (focus == m_controls.box(k))
            return crosspointOutput(k);
    return 0;
}

FrozenPaneArea::Areas DevicePage::frozenAreas() const {
    // The grid, and the output column beside it, wherever the layout puts it.
    QRect grid;
    for (const CrosspointBox* box : m_controls.boxes())
        grid |= box->geometry();
    QRect outputs;
    for (int r = ChannelsPerSide; r < NameCount; ++r)
        outputs |= m_controls.name(r)->geometry() | m_controls.gain(r)->geometry();
    const QSize client = size();
    FrozenPaneArea::Areas areas;
    // Everything above the grid and the column: the connection bar, the
    // input names and their gain lists.
    // The connection bar, between its two lines, stays whole in view.
    areas.bar = QRect(0, 0, client.width(), layout::bar::BottomLine.bottom() + 1);
    areas.barKeep = layout::bar::AddressLabel.united(layout::bar::Status);
    areas.rows = QRect(0, areas.bar.bottom() + 1, client.width(),
                       std::min(grid.top(), outputs.top()) - areas.bar.bottom() - 1);
    // The column reaches the client's edge, so nothing scrolls in beside it.
    // On the left it reaches the grid, so a protected output's padlock
    // beside its gain list stays with it.
    areas.column =
        outputs.center().x() < grid.center().x()
            ? QRect(0, 0, std::max(outputs.right() + 1, grid.left() - 1), client.height())
            : QRect(outputs.left(), 0, client.width() - outputs.left(), client.height());
    // The column's caption, between the input names and the column.
    areas.corner = QRect(QPoint(areas.column.left(), Label8->geometry().top() - 4),
                         QPoint(areas.column.right(), areas.rows.bottom()));
    return areas;
}

std::vector<QWidget*> DevicePage::headersOf(QWidget* widget) const {
    std::vector<QWidget*> headers;
    const auto& boxes = m_controls.boxes();
    const auto box = std::find(boxes.begin(), boxes.end(), widget);
    if (box == boxes.end())
        return headers;
    const int k = static_cast<int>(box - boxes.begin());
    for (const int n : {crosspointInput(k) - 1, ChannelsPerSide + crosspointOutput(k) - 1}) {
        headers.push_back(m_controls.name(n));
        headers.push_back(m_controls.gain(n));
    }
    return headers;
}

} // namespace veskar
