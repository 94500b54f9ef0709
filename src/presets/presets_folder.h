#pragma once
#include <QString>

namespace veskar {

// The operator's own presets folder: "VESKAR24 Presets" in the documents
// folder, created when first asked for. An installed program's folder is a
// system folder, where nobody keeps presets.
QString userPresetsFolder();

// The "Data" folder beside the program, or nothing when there is none.
QString programDataFolder(const QString& programFolder);

} // namespace veskar
