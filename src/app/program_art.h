#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace veskar {

// The program icon, drawn in code: a globe and two linked monitors.
QImage drawProgramIcon(int size);
QIcon programIcon();
// The 90 x 42 picture at the right of the connection bar.
QPixmap logoPicture();

} // namespace veskar
