#pragma once
#include "protocol/channels.h"

#include <array>
#include <optional>

namespace veskar {

class CrosspointBox;

// Where a key takes the focus from crosspoint k: the arrows move one box
// (and stop at the edges), Home and End go to the first and last input of the
// row, Page Up and Page Down to the first and last output of the column.
// Nothing for any other key.
std::optional<int> gridMove(int k, int key);

// The focus rules of the 576 boxes: the grid is one Tab stop, the box that
// last had the focus; the keys of gridMove() move the focus inside it.
class GridNavigation {
public:
    explicit GridNavigation(const std::array<CrosspointBox*, CrosspointCount>& boxes)
        : m_boxes(boxes) {}

    // The box that Tab reaches.
    int current() const { return m_current; }
    // Called by a box as it takes the focus, however it came to it.
    void focused(int k);
    // Called by a box for a key press; true when the key moved the focus.
    bool keyPressed(int k, int key);

private:
    std::array<CrosspointBox*, CrosspointCount> m_boxes;
    int m_current = 0;
};

} // namespace veskar
