#pragma once

#include "protocol/matrix_setting.h"
#include "protocol/status_report.h"

#include <functional>
#include <vector>

namespace veskar {

// The routes and gains a status report shows: every crosspoint it does not
// list is off, a gain it does not list keeps `base`'s value.
MatrixSetting settingOfReport(const std::vector<ReportEntry>& entries,
                              const MatrixSetting& base = {});

// The controls (PendingChanges numbering) where a report shows a value that
// the device has not confirmed to this panel, leaving out those the panel
// itself still has under way: changes made on the device by someone else.
std::vector<int> changedOnDevice(const MatrixSetting& confirmed, const MatrixSetting& reported,
                                 const std::function<bool(int item)>& pending);

} // namespace veskar
