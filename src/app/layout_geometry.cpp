/*
 * Turns grid positions into pixel rectangles for the panel's controls, each laid out in twips and
 * converted by twipRect or px. A crosspoint index splits into column k % ChannelsPerSide and row k
 * / ChannelsPerSide; name and gain indices below ChannelsPerSide are inputs, and the rest are
 * outputs.
 */
#include "app/layout_geometry.h"

#include "protocol/channels.h"

namespace veskar::layout {

namespace {
bool isShiftedColumn(int c) {
    return c == 8 || c == 19 || c == 23;
}
bool isRaisedRow(int r) {
    switch (r) {
    case 4:
    case 5:
    case 9:
    case 10:
    case 14:
    case 15:
    case 18:
    case 19:
    case 23:
        return true;
    default:
        return false;
    }
}
} // namespace

int crosspointLeftTwips(int column) {
    // Column 8, for example: 2010 + 4800 + 30 = 6840 twips, which is pixel 456.
    return 2010 + 600 * column + (isShiftedColumn(column) ? 30 : 0);
}

int crosspointTopTwips(int row) {
    return 2610 + 300 * row - (isRaisedRow(row) ? 30 : 0);
}

QRect crosspointRect(int k) {
    const int c = k % ChannelsPerSide;
    const int r = k / ChannelsPerSide;
    int top = crosspointTopTwips(r);
    if (k == 25) // two boxes of the original form stand off their rows
        top = 2880;
    else if (k == 71)
        top = 3240;
    return twipRect(crosspointLeftTwips(c), top, 255, 255);
}

QRect inputNameRect(int c) {
    // Name boxes are 975 twips wide on a 600-twip pitch, so even and odd columns sit on two
    // staggered rows to keep neighbouring boxes apart.
    return twipRect(1620 + 600 * c, c % 2 == 0 ? 1710 : 1350, 975, 255);
}
QRect outputNameRect(int r) {
    return twipRect(120, 2580 + 300 * r, 975, 270);
}
QRect inputGainRect(int c) {
    return twipRect(1800 + 600 * c, 2160, 645, 315);
}
QRect outputGainRect(int r) {
    return twipRect(1140, 2580 + 300 * r, 645, 315);
}

QRect nameRect(int n) {
    return n < ChannelsPerSide ? inputNameRect(n) : outputNameRect(n - ChannelsPerSide);
}
QRect gainRect(int g) {
    return g < ChannelsPerSide ? inputGainRect(g) : outputGainRect(g - ChannelsPerSide);
}

QRect leaderLineRect(int c) {
    const int x = 2100 + 600 * c + (c == 8 ? 30 : 0);
    const int top = c % 2 == 0 ? 2010 : 1650;
    // The height is taken between the two pixel ends, so every line's bottom lands on px(2130),
    // pixel 142, however its top rounds.
    return QRect(px(x), px(top), 1, px(2130) - px(top));
}

} // namespace veskar::layout
