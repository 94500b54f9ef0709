/*
 * Checks the list of devices a panel drives and normalizes its addresses. An accepted address is
 * kept in the form readDeviceAddress gives, a refused one as typed. deviceListFault returns the
 * first fault found as a numbered message, or empty when the list is usable.
 */
#include "settings/device_list.h"

#include "protocol/device_address.h"
#include "protocol/device_name.h"

namespace veskar {

namespace {

QString quoted(const QString& text) {
    // A name is cut to its first 40 characters inside curly quotes, so a long typed name keeps the
    // message short.
    return QStringLiteral("\u201c%1\u201d").arg(text.left(40));
}

} // namespace

QString deviceAddressFault(const QString& address) {
    const AddressReading reading = readDeviceAddress(address.toStdString());
    return reading.kind == AddressReading::Kind::Refused ? QString::fromStdString(reading.reason)
                                                         : QString();
}

QString keptDeviceAddress(const QString& address) {
    const AddressReading reading = readDeviceAddress(address.toStdString());
    return reading.kind == AddressReading::Kind::Refused ? address
                                                         : QString::fromStdString(reading.text);
}

std::vector<DeviceEntry> keptDevices(std::vector<DeviceEntry> devices) {
    for (DeviceEntry& device : devices)
        device.address = keptDeviceAddress(device.address);
    return devices;
}

QString deviceListFault(const std::vector<DeviceEntry>& devices) {
    if (devices.empty())
        return QStringLiteral("no device");
    if (devices.size() > static_cast<std::size_t>(DeviceListLimit))
        return QStringLiteral("more than %1 devices").arg(DeviceListLimit);
    for (std::size_t n = 0; n < devices.size(); ++n) {
        const DeviceEntry& d = devices[n];
        // Messages number devices from 1, and the checks run in order with the first fault
        // returned: for device 3 with a bad address and no name, only the address is reported.
        const qsizetype number = static_cast<qsizetype>(n) + 1;
        if (const QString fault = deviceAddressFault(d.address); !fault.isEmpty())
            return QStringLiteral("device %1: %2").arg(number).arg(fault);
        // A single device may go without a name; with two or more, every one needs one.
        if (d.name.isEmpty() && devices.size() > 1)
            return QStringLiteral("device %1 has no name").arg(number);
        if (!d.name.isEmpty() && !isDeviceName(d.name.toStdString()))
            return QStringLiteral("device %1: %2 is not a short name")
                .arg(number)
                .arg(quoted(d.name));
        // Each device is compared with every earlier one, so a duplicate is named as the pair,
        // e.g. devices 1 and 3.
        for (std::size_t m = 0; m < n; ++m) {
            // "127.1" and "127.0.0.01" are one device, "Rack.local" and
            // "rack.local." one host.
            if (keptDeviceAddress(devices[m].address) == keptDeviceAddress(d.address))
                return QStringLiteral("devices %1 and %2 have one address").arg(m + 1).arg(number);
            if (!d.name.isEmpty() &&
                sameDeviceName(devices[m].name.toStdString(), d.name.toStdString()))
                return QStringLiteral("devices %1 and %2 have one name").arg(m + 1).arg(number);
        }
    }
    return {};
}

} // namespace veskar
