#pragma once

#include "protocol/device_address.h"

#include <cstdint>
#include <optional>
#include <string>

namespace veskar::ctl {

// The device `host` and `port` reach, as the panel keys it: a numeric
// address read as the connection reads it, a host name looked up (blocking;
// an IPv4 address preferred). Nothing, with the reason in `problem`, when
// it is no device's.
std::optional<DeviceIdentity> lookUpDevice(const std::string& host, std::uint16_t port,
                                           std::string& problem);

} // namespace veskar::ctl
