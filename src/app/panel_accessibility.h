#pragma once

namespace veskar {

// Screen readers read a crosspoint by the channels it joins and a gain list
// by what it sets ("Input Dante 2 gain"), with its entry as the value. Qt's
// own interfaces name a box by its (empty) text and, on this platform, a list
// by its entry alone. The names are asked for when a reader wants them, so a
// window without one builds no interface at all. Installed once, before the
// first window.
void installPanelAccessibility();

} // namespace veskar
