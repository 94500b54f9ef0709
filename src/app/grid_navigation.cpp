#include "app/grid_navigation.h"

#include <Qt>

#include <algorithm>
#include <array>

namespace veskar {

namespace {

// How far a key moves the focus, in inputs and in outputs. A move stops at the
// edge, so Home and End, Page Up and Page Down, which move a whole side's
// width, end at the first or last box.
struct KeyMove {
    int key;
    int inputs;
    int outputs;
};
constexpr int Across = ChannelsPerSide;
constexpr std::array<KeyMove, 8> KeyMoves{{{Qt::Key_Left, -1, 0},
                                           {Qt::Key_Right, 1, 0},
                                           {Qt::Key_Up, 0, -1},
                                           {Qt::Key_Down, 0, 1},
                                           {Qt::Key_Home, -Across, 0},
                                           {Qt::Key_End, Across, 0},
                                           {Qt::Key_PageUp, 0, -Across},
                                           {Qt::Key_PageDown, 0, Across}}};

} // namespace

std::optional<int> gridMove(int k, int key) {
    if (!isCrosspointIndex(k))
        return std::nullopt;
    for (const KeyMove& move : KeyMoves)
        if (move.key == key)
            return crosspointIndex(
                std::clamp(crosspointInput(k) + move.inputs, 1, ChannelsPerSide),
                std::clamp(crosspointOutput(k) + move.outputs, 1, ChannelsPerSide));
    return std::nullopt;
}

} // namespace veskar
