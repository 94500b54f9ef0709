#pragma once
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

namespace veskar {

// Room a window manager's title bar and borders take around a window, as far
// as it can be known before the window is shown.
inline constexpr QSize FrameAllowance{16, 40};

// A window too large for its screen: the size it gets, and the directions its
// client area scrolls in.
struct ScrolledWindow {
    QSize size;
    bool across = false;
    bool down = false;
    bool operator==(const ScrolledWindow&) const = default;
};

// The panel's window on a screen: nothing when the whole window, with its
// frame, fits in the available area (it is then shown exactly as it always
// is); otherwise the largest window that fits, whose client area scrolls
// only in the directions that do not fit. A scroll bar takes `bar` pixels
// across the other direction, which may then not fit either.
std::optional<ScrolledWindow> scrolledWindow(QSize window, QSize frame, QSize available, int bar);

// The same, the size alone.
std::optional<QSize> scrolledWindowSize(QSize window, QSize frame, QSize available, int bar = 0);

// Where a window of `size` (frame included) goes beside the main window's
// frame: to its right, else its left, else below it, where it fits in the
// available area; with no room anywhere, at the area's right edge, so it
// covers the right of the window rather than the grid's start.
QPoint besideMainWindow(QRect mainFrame, QSize size, QRect available);

// Where a window of `size` (frame included) that wants to be at `wanted`
// goes so that it lies within the available area, moved as little as can be.
QPoint withinArea(QPoint wanted, QSize size, QRect available);

} // namespace veskar
