#pragma once

#include "protocol/matrix_setting.h"
#include "protocol/status_report.h"

#include <vector>

namespace veskar {

// What a status report says the device holds: every crosspoint it does not
// list is off, a gain it does not list keeps `base`'s value (a report may
// leave a gain out when it could not read it). Entries outside the matrix
// are ignored.
MatrixSetting settingOfReport(const std::vector<ReportEntry>& entries,
                              const MatrixSetting& base = {});

} // namespace veskar
