#pragma once

#include "settings/device_list.h"

#include <optional>
#include <utility>

class QWidget;

namespace veskar {

// Device > Add Device...: the new device's address and short name, and the
// name of the first device when it has none yet (`firstAddress` given), or
// nothing when cancelled.
std::optional<std::pair<DeviceEntry, QString>> askForDevice(QWidget* parent,
                                                            const QString& firstAddress);

} // namespace veskar
