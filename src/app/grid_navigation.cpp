#include "app/grid_navigation.h"
#include "app/crosspoint_box.h"

namespace veskar {

std::optional<int> gridMove(int k, int key) {
    if (!isCrosspointIndex(k))
        return std::nullopt;
    int input = crosspointInput(k);
    int output = crosspointOutput(k);
    switch (key) {
    case Qt::Key_Left:
        input = std::max(1, input - 1);
        break;
    case Qt::Key_Right:
        input = std::min(ChannelsPerSide, input + 1);
        break;
    case Qt::Key_Up:
        output = std::max(1, output - 1);
        break;
    case Qt::Key_Down:
        output = std::min(ChannelsPerSide, output + 1);
        break;
    case Qt::Key_Home:
        input = 1;
        break;
    case Qt::Key_End:
        input = ChannelsPerSide;
        break;
    case Qt::Key_PageUp:
        output = 1;
        break;
    case Qt::Key_PageDown:
        output = ChannelsPerSide;
        break;
    default:
        return std::nullopt;
    }
    return crosspointIndex(input, output);
}

void GridNavigation::focused(int k) {
    if (!isCrosspointIndex(k) || k == m_current)
        return;
    // Only the current box is a Tab stop; the others still take a click.
    m_boxes[static_cast<std::size_t>(m_current)]->setFocusPolicy(Qt::ClickFocus);
    m_boxes[static_cast<std::size_t>(k)]->setFocusPolicy(Qt::StrongFocus);
    m_current = k;
}

bool GridNavigation::keyPressed(int k, int key) {
    const auto target = gridMove(k, key);
    if (!target)
        return false;
    m_boxes[static_cast<std::size_t>(*target)]->setFocus(Qt::OtherFocusReason);
    return true;
}

} // namespace veskar
