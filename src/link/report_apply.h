#pragma once

#include "panel/panel.h"
#include "protocol/status_report.h"

#include <vector>

namespace veskar {

// Puts a parsed status report on the window: sending off, every crosspoint
// cleared, the entries in report order, then the buffer emptied, sending on
// and the File menu enabled.
void applyStatusReport(Panel& panel, const std::vector<ReportEntry>& entries);

} // namespace veskar
