#include "control/device_set.h"

#include "control/device_controller.h"

#include <utility>

namespace veskar {

QString DeviceSet::connectionText(Connection connection) {
    switch (connection) {
    case Connection::NotConnected:
        return QStringLiteral("Not Connected");
    case Connection::Connecting:
        return QStringLiteral("Connecting");
    case Connection::Connected:
        return QStringLiteral("Connected");
    case Connection::Reconnecting:
        return QStringLiteral("Reconnecting");
    case Connection::Lost:
        return QStringLiteral("Lost");
    }
    return {};
}

DeviceSet::DeviceSet(QObject* parent) : QObject(parent) {}

DeviceSet::~DeviceSet() = default;

int DeviceSet::add(DeviceController& controller, const QString& name, const QString& address) {
    auto device = std::make_unique<Device>();
    device->controller = &controller;
    device->name = name;
    device->address = address;
    watch(*device);
    device->shown = summaryOf(*device);
    m_devices.push_back(std::move(device));
    nameLogs();
    Q_EMIT devicesChanged();
    return size() - 1;
}

void DeviceSet::nameLogs() {
    // One unnamed device writes the lines it always has; beside another,
    // a device without a name goes by its address.
    for (int i = 0; i < size(); ++i)
        controller(i).eventLog().setDevice(size() > 1 ? label(i) : name(i));
}

void DeviceSet::watch(Device& device) {
    device.watch = std::make_unique<QObject>();
    DeviceController* controller = device.controller;
    QObject* context = device.watch.get();
    connect(&controller->link(), &DeviceLink::stateChanged, context,
            [this, controller](LinkState state) {
                const int index = indexOf(*controller);
                if (index < 0)
                    return;
                Device& d = *m_devices[static_cast<std::size_t>(index)];
                // A reconnect series begins with a loss too, and a try that
                // fails leaves the device lost.
                if (state == LinkState::Lost || state == LinkState::WaitingToRetry)
                    d.lost = true;
                else if (state != LinkState::NotConnected && !isTry(state))
                    d.lost = false; // a connect of the operator's, or the link up
                update(controller);
            });
    connect(&controller->link(), &DeviceLink::pendingChanged, context,
            [this, controller] { update(controller); });
    connect(controller, &QObject::destroyed, context, [this, controller] {
        const int index = indexOf(*controller);
        if (index >= 0) {
            m_devices.erase(m_devices.begin() + index);
            nameLogs();
            Q_EMIT devicesChanged();
        }
    });
}

bool DeviceSet::remove(int index) {
    if (m_going || index < 0 || index >= size())
        return false;
    m_devices.erase(m_devices.begin() + index);
    nameLogs();
    Q_EMIT devicesChanged();
    return true;
}

void DeviceSet::rename(int index, const QString& name) {
    m_devices.at(static_cast<std::size_t>(index))->name = name;
    nameLogs();
    Q_EMIT devicesChanged();
}

void DeviceSet::setAddress(int index, const QString& address) {
    m_devices.at(static_cast<std::size_t>(index))->address = address;
    nameLogs();
    Q_EMIT devicesChanged();
}

DeviceController& DeviceSet::controller(int index) const {
    return *m_devices.at(static_cast<std::size_t>(index))->controller;
}

int DeviceSet::indexOf(const DeviceController& controller) const {
    for (std::size_t i = 0; i < m_devices.size(); ++i)
        if (m_devices[i]->controller == &controller)
            return static_cast<int>(i);
    return -1;
}

const QString& DeviceSet::name(int index) const {
    return m_devices.at(static_cast<std::size_t>(index))->name;
}

const QString& DeviceSet::address(int index) const {
    return m_devices.at(static_cast<std::size_t>(index))->address;
}

QString DeviceSet::label(int index) const {
    return name(index).isEmpty() ? address(index) : name(index);
}

DeviceSet::Summary DeviceSet::summary(int index) const {
    return m_devices.at(static_cast<std::size_t>(index))->shown;
}

DeviceSet::Summary DeviceSet::summaryOf(const Device& device) const {
    Summary summary;
    DeviceLink& link = device.controller->link();
    summary.pending = static_cast<int>(link.pending().pendingCount());
    switch (link.state()) {
    case LinkState::NotConnected:
    case LinkState::Closed:
        summary.connection = device.lost ? Connection::Lost : Connection::NotConnected;
        break;
    case LinkState::Connecting:
    case LinkState::Handshake:
        summary.connection = Connection::Connecting;
        break;
    case LinkState::Up:
        summary.connection = Connection::Connected;
        break;
    case LinkState::Lost:
        summary.connection = Connection::Lost;
        break;
    case LinkState::WaitingToRetry:
    case LinkState::Trying:
    case LinkState::TryHandshake:
        summary.connection = Connection::Reconnecting;
        break;
    }
    return summary;
}

void DeviceSet::update(const DeviceController* controller) {
    const int index = indexOf(*controller);
    if (index < 0)
        return;
    Device& device = *m_devices[static_cast<std::size_t>(index)];
    const Summary now = summaryOf(device);
    if (now == device.shown)
        return;
    device.shown = now;
    Q_EMIT summaryChanged(index, now);
}

} // namespace veskar
