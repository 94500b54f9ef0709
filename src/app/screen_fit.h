#pragma once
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

} // namespace veskar
