#pragma once
#include "protocol/channels.h"

#include <optional>

namespace veskar {

// Where a key takes the focus from crosspoint k: the arrows move one box
// (and stop at the edges), Home and End go to the first and last input of the
// row, Page Up and Page Down to the first and last output of the column.
// Nothing for any other key.
std::optional<int> gridMove(int k, int key);

} // namespace veskar
