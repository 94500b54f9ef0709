#include "presets/recall_wording.h"

namespace veskar {

QString recalledText(std::size_t changes) {
    if (changes == 0)
        return QStringLiteral("Preset recalled: no changes");
    return changes == 1 ? QStringLiteral("Preset recalled: 1 change")
                        : QStringLiteral("Preset recalled: %1 changes").arg(changes);
}

} // namespace veskar
