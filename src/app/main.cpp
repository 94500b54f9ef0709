#include "app/main_window.h"
#include "app/panel_fonts.h"
#include "app/real_prompts.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("veskar24"));
    QApplication::setDesktopFileName(QStringLiteral("veskar24"));

    const veskar::FontWarmUp fonts;
    veskar::RealPrompts prompts;
    // On the stack: closing it during any wait must end the program cleanly.
    veskar::VESKAR24form window(prompts);
    prompts.setParentWindow(&window);
    window.show();
    return QApplication::exec();
}
