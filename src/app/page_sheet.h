#pragma once

#include "panel/panel.h"
#include "sheet/patch_sheet.h"

#include <QPageSize>
#include <QString>

namespace veskar {

// The patch sheet of what a page shows now: its names, routes and gains, its
// address, the outputs protected there, and the preset file it came from or
// was saved to (empty for none), dated now. Read through the Panel alone, so
// any page that is one (a device's, a file's) prints the same way.
PatchSheet patchSheetOf(const Panel& panel, const QString& presetFile);

// A4, or Letter where the operator's locale measures in US units.
QPageSize::PageSizeId localPaperSize();

} // namespace veskar
