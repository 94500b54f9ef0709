#pragma once

#include <QString>

#include <vector>

namespace veskar {

// One device of the panel: where it is (the port is always the device's
// own, 10001) and its short name, which a panel of one device may leave empty.
struct DeviceEntry {
    QString address;
    QString name;

    friend bool operator==(const DeviceEntry&, const DeviceEntry&) = default;
};

// More would not fit a row of tabs or a run of Ctrl+1..9 and beyond.
inline constexpr int DeviceListLimit = 16;
// The longest host name there is.
inline constexpr int DeviceAddressLimit = 253;

// An IPv4 or IPv6 address, or a host name of letters, digits, '.' and '-':
// never a port, which is the device's own.
bool isDeviceAddress(const QString& address);

// Why `devices` cannot be a panel's devices ("device 2 has no name"), or
// empty: 1..16 devices, each at an address of its own; with more than one,
// each has a short name, none the same as another's ignoring case.
QString deviceListFault(const std::vector<DeviceEntry>& devices);

} // namespace veskar
