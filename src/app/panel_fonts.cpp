/*
 * Maps the panel's one font family onto substitute families once per process, and builds fonts of
 * that family at a given point size. It also makes that font the application default. FontWarmUp
 * starts a thread in its constructor that lists the system's font families, and its destructor
 * joins that thread.
 */
#include "app/panel_fonts.h"

#include <QApplication>
#include <QFontDatabase>

namespace veskar {

namespace {
const QString Family = QStringLiteral("MS Sans Serif");
}

void installPanelFonts() {
    static bool installed = false;
    if (installed)
        return;
    QFont::insertSubstitutions(
        Family, QStringList{QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                            QStringLiteral("Helvetica"), QStringLiteral("Sans Serif")});
    installed = true;
}

void usePanelFontEverywhere() {
    installPanelFonts();
    const QFont font = panelFont(8.25);
    // Skipped when the font is already equal, so a repeated call sends no font-change events.
    if (QApplication::font() != font)
        QApplication::setFont(font);
}

FontWarmUp::FontWarmUp()
    : m_thread([] {
          // Every function of the font database is thread-safe.
          QFontDatabase::families();
      }) {}

FontWarmUp::~FontWarmUp() {
    if (m_thread.joinable())
        m_thread.join();
}

QFont panelFont(double pointSize) {
    QFont font(Family);
    font.setPointSizeF(pointSize);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

} // namespace veskar
