#pragma once

#include "protocol/matrix_setting.h"
#include "protocol/report_setting.h"

#include <functional>
#include <vector>

namespace veskar {

// The controls (PendingChanges numbering) where a report shows a value that
// the device has not confirmed to this panel, leaving out those the panel
// itself still has under way: changes made on the device by someone else.
std::vector<int> changedOnDevice(const MatrixSetting& confirmed, const MatrixSetting& reported,
                                 const std::function<bool(int item)>& pending);

} // namespace veskar
