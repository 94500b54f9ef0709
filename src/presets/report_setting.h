#pragma once
#include "presets/preset_file.h"
#include "protocol/status_report.h"
#include <vector>

namespace veskar {

// The routing and gains a status report shows, as a setting: every crosspoint
// the report does not list is off, a gain it does not list has no entry (-1).
// Names are the default names and the address is empty.
PresetSetting settingFromReport(const std::vector<ReportEntry>& entries);

// "Dante 1".."Analogue 8", inputs then outputs.
std::array<QString, NameCount> defaultNames();

} // namespace veskar
