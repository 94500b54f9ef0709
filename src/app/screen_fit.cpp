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

QPoint besideMainWindow(QRect mainFrame, QSize size, QRect available) {
    const QPoint right(mainFrame.right() + 1, mainFrame.top());
    const QPoint left(mainFrame.left() - size.width(), mainFrame.top());
    const QPoint below(mainFrame.left(), mainFrame.bottom() + 1);
    for (const QPoint& at : {right, left, below})
        if (available.contains(QRect(at, size)))
            return at;
    return {std::max(available.left(), available.right() + 1 - size.width()),
            std::max(available.top(), mainFrame.top())};
}

} // namespace veskar
