#include "app/screen_fit.h"

#include <algorithm>

namespace veskar {

std::optional<ScrolledWindow> scrolledWindow(QSize window, QSize frame, QSize available, int bar) {
    const QSize room = available - frame;
    ScrolledWindow fit;
    fit.across = window.width() > room.width();
    fit.down = window.height() > room.height();
    if (!fit.across && !fit.down)
        return std::nullopt;
    // One direction's scroll bar takes room from the other, which may then
    // have to scroll as well.
    for (int pass = 0; pass < 2; ++pass) {
        fit.across = fit.across || (fit.down && window.width() + bar > room.width());
        fit.down = fit.down || (fit.across && window.height() + bar > room.height());
    }
    // Never smaller than a few rows of the grid, however odd the screen.
    const auto side = [bar](int wanted, int roomy, bool scrolls, bool otherScrolls, int least) {
        const int whole = wanted + (otherScrolls ? bar : 0);
        return scrolls ? std::clamp(roomy, least, whole) : whole;
    };
    fit.size = QSize(side(window.width(), room.width(), fit.across, fit.down, 320),
                     side(window.height(), room.height(), fit.down, fit.across, 240));
    return fit;
}

std::optional<QSize> scrolledWindowSize(QSize window, QSize frame, QSize available, int bar) {
    const auto fit = scrolledWindow(window, frame, available, bar);
    if (!fit)
        return std::nullopt;
    return fit->size;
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

QPoint withinArea(QPoint wanted, QSize size, QRect available) {
    // A window larger than the area keeps its top-left corner, and so its
    // title bar, on the screen.
    return {
        std::max(available.left(), std::min(wanted.x(), available.right() + 1 - size.width())),
        std::max(available.top(), std::min(wanted.y(), available.bottom() + 1 - size.height()))};
}

} // namespace veskar
