#pragma once

#include "protocol/device_address.h"

#include <QString>

#include <optional>

namespace veskar::ctl {

// The device `host` and `port` reach, as the panel keys it: a numeric
// address read as the connection reads it, a host name looked up (blocking;
// an IPv4 address preferred). Nothing, with the reason in `problem`, when
// it is no device's.
std::optional<DeviceIdentity> lookUpDevice(const QString& host, quint16 port, QString& problem);

} // namespace veskar::ctl
