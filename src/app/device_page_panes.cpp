// Where the page's parts lie for the window around it: the frozen headers of
// a page that scrolls, and the output the focus is on.
#include "app/device_page.h"

#include "app/crosspoint_grid.h"
#include "app/gain_list.h"
#include "app/layout_geometry.h"
#include "app/restore_bar.h"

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
    if (focus == m_controls.grid())
        return crosspointOutput(m_controls.grid()->current());
    return 0;
}

FrozenPaneArea::Areas DevicePage::frozenAreas() const {
    // The grid, and the output column beside it, wherever the layout puts it.
    QRect grid;
    for (int k = 0; k < CrosspointCount; ++k)
        grid |= layout::crosspointRect(k);
    QRect outputs;
    for (int r = ChannelsPerSide; r < NameCount; ++r)
        outputs |= layout::nameRect(r) | layout::gainRect(r);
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
    // The column's caption, between the input names and the column. Before
    // the grid scrolls it stops short of the first input's name and gain
    // list, which stick out beside the grid and would hide under it (the
    // gain's value is drawn at its left end).
    areas.corner = QRect(QPoint(areas.column.left(), Label8->geometry().top() - 4),
                         QPoint(areas.column.right(), areas.rows.bottom()));
    QRect inputs;
    for (int c = 0; c < ChannelsPerSide; ++c)
        inputs |= layout::nameRect(c) | layout::gainRect(c);
    const bool onLeft = areas.column.center().x() < client.width() / 2;
    areas.cornerGive = std::max(0, onLeft ? areas.column.right() + 1 - inputs.left()
                                          : inputs.right() + 1 - areas.column.left());
    return areas;
}

std::vector<QWidget*> DevicePage::notices() const {
    return {NoteLine, m_restoreBar, Text4};
}

std::vector<QWidget*> DevicePage::headersOf(QWidget* widget) const {
    std::vector<QWidget*> headers;
    if (widget != m_controls.grid())
        return headers;
    const int k = m_controls.grid()->current();
    for (const int n : {crosspointInput(k) - 1, ChannelsPerSide + crosspointOutput(k) - 1}) {
        if (!m_controls.hasChannels())
            break;
        headers.push_back(m_controls.name(n));
        headers.push_back(m_controls.gain(n));
    }
    return headers;
}

QRect DevicePage::focusPart(QWidget* widget) const {
    if (widget != m_controls.grid())
        return QRect();
    return m_controls.grid()->cellRect(m_controls.grid()->current());
}

} // namespace veskar
