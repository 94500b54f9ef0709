#pragma once
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

namespace veskar {

// Room a window manager's title bar and borders take around a window, as far
// as it can be known before the window is shown.
inline constexpr QSize FrameAllowance{16, 40};

// The panel's window on a screen: nothing when the whole window, with its
// frame, fits in the available area (it is then shown exactly as it always
// is); otherwise the largest window that fits, whose client area scrolls.
std::optional<QSize> scrolledWindowSize(QSize window, QSize frame, QSize available);

// Where a window of `size` (frame included) goes beside the main window's
// frame: to its right, else its left, else below it, where it fits in the
// available area; with no room anywhere, at the area's right edge, so it
// covers the right of the window rather than the grid's start.
QPoint besideMainWindow(QRect mainFrame, QSize size, QRect available);

} // namespace veskar
