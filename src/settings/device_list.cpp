#include "settings/device_list.h"

#include "protocol/device_name.h"

#include <QHostAddress>

namespace veskar {

namespace {

bool isHostName(const QString& address) {
    if (address.startsWith(u'.') || address.startsWith(u'-'))
        return false;
    for (QChar c : address)
        if (!(c.isDigit() || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'.' ||
              c == u'-'))
            return false;
    return true;
}

// "10.0.0.5" and "10.0.0.05" are one device; so are two spellings of a name.
bool sameAddress(const QString& a, const QString& b) {
    QHostAddress x;
    QHostAddress y;
    if (x.setAddress(a) && y.setAddress(b))
        return x.isEqual(y, QHostAddress::TolerantConversion);
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString quoted(const QString& text) {
    return QStringLiteral("\u201c%1\u201d").arg(text.left(40));
}

} // namespace

bool isDeviceAddress(const QString& address) {
    // The parser forgives spaces around an address; a device's address has none.
    if (address.isEmpty() || address.size() > DeviceAddressLimit || address.trimmed() != address)
        return false;
    QHostAddress ip;
    return (ip.setAddress(address) && ip.scopeId().isEmpty()) || isHostName(address);
}

QString deviceListFault(const std::vector<DeviceEntry>& devices) {
    if (devices.empty())
        return QStringLiteral("no device");
    if (devices.size() > static_cast<std::size_t>(DeviceListLimit))
        return QStringLiteral("more than %1 devices").arg(DeviceListLimit);
    for (std::size_t n = 0; n < devices.size(); ++n) {
        const DeviceEntry& d = devices[n];
        const qsizetype number = static_cast<qsizetype>(n) + 1;
        if (!isDeviceAddress(d.address))
            return QStringLiteral("device %1: %2 is not an address")
                .arg(number)
                .arg(quoted(d.address));
        if (d.name.isEmpty() && devices.size() > 1)
            return QStringLiteral("device %1 has no name").arg(number);
        if (!d.name.isEmpty() && !isDeviceName(d.name.toStdString()))
            return QStringLiteral("device %1: %2 is not a short name")
                .arg(number)
                .arg(quoted(d.name));
        for (std::size_t m = 0; m < n; ++m) {
            if (sameAddress(devices[m].address, d.address))
                return QStringLiteral("devices %1 and %2 have one address").arg(m + 1).arg(number);
            if (!d.name.isEmpty() &&
                sameDeviceName(devices[m].name.toStdString(), d.name.toStdString()))
                return QStringLiteral("devices %1 and %2 have one name").arg(m + 1).arg(number);
        }
    }
    return {};
}

} // namespace veskar
