#include "app/screen_fit.h"

#include <algorithm>

namespace veskar {

std::optional<QSize> scrolledWindowSize(QSize window, QSize frame, QSize available) {
    const QSize room = available - frame;
    if (window.width() <= room.width() && window.height() <= room.height())
        return std::nullopt;
    // Never smaller than a few rows of the grid, however odd the screen.
    return QSize(std::clamp(room.width(), 320, window.width()),
                 std::clamp(room.height(), 240, window.height()));
}

} // namespace veskar
