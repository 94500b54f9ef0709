#pragma once
#include <QPoint>

class QWidget;

namespace veskar {

// Puts the window's frame, title bar included, at `at` once it is mapped.
// Before, a position names the client area on X11 and a decorating window
// manager keeps the client there, title bar off screen.
void placeFrameOnceShown(QWidget* window, QPoint at);

// Keeps a window out of the task bar and pager without making it a tool
// window, which X11 window managers keep above the rest of the program.
// Called before each show: the property goes when the window is hidden.
// Does nothing off X11.
void keepOutOfTaskbar(QWidget* window);

} // namespace veskar
