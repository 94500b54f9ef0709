#pragma once

#include "panel/panel.h"
#include "protocol/status_report.h"

#include <functional>
#include <vector>

namespace veskar {

// Whether a control (PendingChanges numbering) keeps what the window shows
// instead of the report's value.
using KeepShown = std::function<bool(int item)>;

// Puts a parsed status report on the window with sending off: every
// crosspoint the report does not set goes off, the gains it reports are
// selected, `Text1` ends showing the last crosspoint set; then sending is on
// and the File menu enabled. Controls `keep` names are left as they are.
void applyStatusReport(Panel& panel, const std::vector<ReportEntry>& entries,
                       const KeepShown& keep = {});

} // namespace veskar
