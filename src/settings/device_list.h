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

// Why `address` cannot be a device's ("“999.1.1.1” is not an address: 999
// is more than 255"), or empty: a numeric address any way the connection
// reads it, or a host name (readDeviceAddress()).
QString deviceAddressFault(const QString& address);
// The address as it is kept: a numeric one as the connection reaches it
// ("127.1" is "127.0.0.1"), a host name in lower case; `address` itself
// when it is none.
QString keptDeviceAddress(const QString& address);

// Why `devices` cannot be a panel's devices ("device 2 has no name"), or
// empty: 1..16 devices, each at an address of its own however it is spelt
// (a host name is told from a numeric address only once it is looked up);
// with more than one, each has a short name, none the same as another's
// ignoring case.
QString deviceListFault(const std::vector<DeviceEntry>& devices);

// Each address as it is kept.
std::vector<DeviceEntry> keptDevices(std::vector<DeviceEntry> devices);

} // namespace veskar
