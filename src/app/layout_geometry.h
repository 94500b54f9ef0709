#pragma once

#include <QRect>

namespace veskar::layout {

// The window was drawn in twips: 15 to a pixel at 96 dots per inch.
constexpr int px(int twips) {
    return twips / 15;
}
constexpr QRect twipRect(int left, int top, int width, int height) {
    return {px(left), px(top), px(width), px(height)};
}

inline constexpr QSize ClientSize{1097, 660};
inline constexpr QSize HelpClientSize{1067, 319};

// Grid controls, by input column c and output row r (both 0..23).
int crosspointLeftTwips(int column);
int crosspointTopTwips(int row);
QRect crosspointRect(int crosspointIndex);
QRect inputNameRect(int column);
QRect outputNameRect(int row);
QRect inputGainRect(int column);
QRect outputGainRect(int row);
QRect nameRect(int nameIndex); // 0..23 inputs, 24..47 outputs
QRect gainRect(int gainSelectorIndex);
// The short line from an input's name box down to its gain list.
QRect leaderLineRect(int column);

} // namespace veskar::layout
