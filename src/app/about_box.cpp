#include "app/about_box.h"

namespace veskar {

QString aboutText() {
    return QStringLiteral("  VESKAR24 Switcher Controller Version 1.0") + QChar(u'\r') +
           QStringLiteral("Made for the VESKAR24 matrix and its makers.");
}

} // namespace veskar
