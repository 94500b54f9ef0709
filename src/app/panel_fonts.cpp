#include "app/panel_fonts.h"

namespace veskar {

namespace {
const QString Family = QStringLiteral("MS Sans Serif");
}

void installPanelFonts() {
    static bool installed = false;
    if (installed)
        return;
    QFont::insertSubstitutions(Family, QStringList{QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                                        QStringLiteral("Helvetica"), QStringLiteral("Sans Serif")});
    installed = true;
}

QFont panelFont(double pointSize) {
    QFont font(Family);
    font.setPointSizeF(pointSize);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

} // namespace veskar
