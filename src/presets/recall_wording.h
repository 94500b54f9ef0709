#pragma once

#include <QString>

#include <cstddef>

namespace veskar {

// "Preset recalled: no changes", "... 1 change", "... 3 changes": how a recall
// begins its report, in the window and in scripts alike.
QString recalledText(std::size_t changes);

} // namespace veskar
