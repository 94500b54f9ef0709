#pragma once

#include <QFont>
#include <QStringList>

namespace veskar {

// Every font of the panel is the classic "MS Sans Serif" at some size; it is
// mapped onto Liberation Sans, whose widths fit the fixed boxes of the layout.
void installPanelFonts();
QFont panelFont(double pointSize);

} // namespace veskar
