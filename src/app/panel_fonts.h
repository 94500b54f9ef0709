#pragma once

#include <QFont>
#include <QStringList>

#include <thread>

namespace veskar {

// Every font of the panel is the classic "MS Sans Serif" at some size; it is
// mapped onto Liberation Sans, whose widths fit the fixed boxes of the layout.
void installPanelFonts();
QFont panelFont(double pointSize);
// Menus, message boxes and dialogs take the panel's font too, not the
// desktop's: one typeface across the program.
void usePanelFontEverywhere();

// Reads the system's font list on a second thread while the window is built:
// it takes longer than building the window. Joins when it goes out of scope.
class FontWarmUp {
public:
    FontWarmUp();
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

private:
    std::thread m_thread;
};

} // namespace veskar
