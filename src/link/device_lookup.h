#pragma once

#include "protocol/device_address.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace veskar {

class WaitList;

// What the address and port in a device's boxes come to: the device (its
// identity), or why they reach none.
struct DeviceLookup {
    std::optional<DeviceIdentity> device;
    QString refusal;        // "“x..y” is not an address: ...", "stage.local: Host not found"
    bool cancelled = false; // the wait gave up: the device closes
};

// A numeric address at once, without a wait; a host name looked up on the
// event loop (QHostInfo), an IPv4 address preferred, for `timeoutMs` at most
// on `waits`, whose cancelling ends it.
QCoro::Task<DeviceLookup> lookUpDevice(QString host, QString port, WaitList& waits, int timeoutMs);

// The device `host` and `port` reach without a lookup: a numeric address.
std::optional<DeviceIdentity> numericDevice(const QString& host, const QString& port);

} // namespace veskar
