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

// The connection bar across the top, between two lines that run the width of
// the client area.
namespace bar {
inline constexpr QRect TopLine{px(-60), 0, px(16560 + 60) + 1, 1};
inline constexpr QRect AddressLabel = twipRect(3060, 300, 1215, 255);
inline constexpr QRect Address = twipRect(4380, 300, 1455, 285);
inline constexpr QRect PortLabel = twipRect(6180, 300, 555, 315);
inline constexpr QRect Port = twipRect(6720, 300, 735, 285);
inline constexpr QRect Connect = twipRect(8040, 180, 1215, 495);
inline constexpr QRect StatusLabel = twipRect(9720, 300, 795, 255);
inline constexpr QRect Status = twipRect(10500, 300, 1515, 315);
inline constexpr QRect Logo = twipRect(14400, 90, 1350, 630);
inline constexpr QRect BottomLine{0, px(840), px(16620) + 1, 1};
} // namespace bar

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
