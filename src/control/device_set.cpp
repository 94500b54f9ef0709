/*
 * Keeps the panel's list of devices, each a record pointing at a controller the set does not own,
 * with its name, address, lost flag and last shown summary. add() builds a record, hooks the
 * controller's link and controller signals through watch(), and installs a deviceTaken callback
 * that asks the set whether another listed controller already holds an identity. Each hooked
 * signal funnels into update(), which rebuilds the summary with summaryOf() and emits
 * summaryChanged only when it differs. Every change to the list or its names runs nameDevices()
 * and then emits devicesChanged.
 */
#include "control/device_set.h"

#include "control/device_controller.h"
#include "link/device_lookup.h"
#include "protocol/device_address.h"

#include <QStringList>

#include <utility>

namespace veskar {

// The empty string after the switch is returned only for a value outside the five enumerators.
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

// Each remaining controller's deviceTaken callback captures this, so it is cleared before the set
// goes.
DeviceSet::~DeviceSet() {
    for (const auto& device : m_devices)
        device->controller->deviceTaken = nullptr;
}

// The record is wired and its first summary taken before it joins m_devices; the index returned is
// the new last one, e.g. 2 when two devices were listed before.
int DeviceSet::add(DeviceController& controller, const QString& name, const QString& address) {
    auto device = std::make_unique<Device>();
    device->controller = &controller;
    device->name = name;
    device->address = address;
    watch(*device);
    device->shown = summaryOf(*device);
    // However its address is spelt, one device is driven by one page.
    controller.deviceTaken = [this, &controller](const DeviceIdentity& identity) {
        // Passing its own controller as `except` keeps a device from matching its own entry; an
        // empty string means no other device holds that identity.
        const int other = indexOf(identity, &controller);
        return other < 0 ? QString() : listedText(identity, other);
    };
    m_devices.push_back(std::move(device));
    // Runs after the push so the count that decides between name and label already includes the
    // new device.
    nameDevices();
    Q_EMIT devicesChanged();
    return size() - 1;
}

void DeviceSet::nameDevices() {
    // One unnamed device writes the lines it always has; beside another,
    // a device without a name goes by its address.
    for (int i = 0; i < size(); ++i) {
        // With one device the log gets its name even when empty; with two or more an unnamed
        // device is logged by its address. Only index 0 gets true in its options key.
        controller(i).eventLog().setDevice(size() > 1 ? label(i) : name(i));
        controller(i).setOptionsKey({name(i), i == 0});
    }
}

void DeviceSet::watch(Device& device) {
    // This QObject is the context of every connection below, so erasing the record destroys it and
    // Qt drops those connections with it.
    device.watch = std::make_unique<QObject>();
    DeviceController* controller = device.controller;
    QObject* context = device.watch.get();
    connect(&controller->link(), &DeviceLink::stateChanged, context,
            [this, controller](LinkState state) {
                // The index is looked up on each signal because removals shift the indices of
                // later devices.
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
    // What it does and what it holds, as its controller tells them.
    const auto changed = [this, controller] { update(controller); };
    connect(&controller->link(), &DeviceLink::pendingChanged, context, changed);
    connect(controller, &DeviceController::busyChanged, context, changed);
    connect(controller, &DeviceController::loadingChanged, context, changed);
    connect(&controller->restoreOffer(), &RestoreOffer::offerChanged, context, changed);
    // A controller destroyed while still listed removes its own record; its deviceTaken is not
    // cleared since the controller is going too.
    connect(controller, &QObject::destroyed, context, [this, controller] {
        const int index = indexOf(*controller);
        if (index >= 0) {
            m_devices.erase(m_devices.begin() + index);
            nameDevices();
            Q_EMIT devicesChanged();
        }
    });
}

bool DeviceSet::remove(int index) {
    // Refused while a Go runs, and for an index out of range, with false instead of an exception.
    if (m_going || index < 0 || index >= size())
        return false;
    // Cleared before the erase because the callback captures this and would keep answering for a
    // device no longer listed.
    controller(index).deviceTaken = nullptr;
    m_devices.erase(m_devices.begin() + index);
    nameDevices();
    Q_EMIT devicesChanged();
    return true;
}

void DeviceSet::rename(int index, const QString& name) {
    // at() throws std::out_of_range for a bad index, unlike remove().
    m_devices.at(static_cast<std::size_t>(index))->name = name;
    nameDevices();
    Q_EMIT devicesChanged();
}

void DeviceSet::setAddress(int index, const QString& address) {
    m_devices.at(static_cast<std::size_t>(index))->address = address;
    nameDevices();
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

// The first listed controller whose device() equals `device` wins; `except` is skipped by pointer.
int DeviceSet::indexOf(const DeviceIdentity& device, const DeviceController* except) const {
    for (std::size_t i = 0; i < m_devices.size(); ++i) {
        const DeviceController* controller = m_devices[i]->controller;
        if (controller != except && controller->device() == device)
            return static_cast<int>(i);
    }
    return -1;
}

QCoro::Task<std::optional<QString>> DeviceSet::alreadyListed(QString address, QString port) {
    // With no device there is no link to look up with, and nothing to collide with, so any address
    // may join.
    if (m_devices.empty())
        co_return QString();
    // The lookup borrows the first device's waits and its lookup timeout.
    DeviceLink& link = controller(0).link();
    const DeviceLookup found =
        co_await lookUpDevice(address, port, link.waits(), link.timings().lookupWaitMs);
    // Cancellation gives nullopt, kept apart from the empty string that means the address may
    // join.
    if (found.cancelled)
        co_return std::nullopt;
    // A name that cannot be resolved now is allowed; its Connect tells it apart later.
    if (!found.device)
        co_return QString();
    const int listed = indexOf(*found.device);
    if (listed < 0)
        co_return QString();
    co_return listedText(*found.device, listed);
}

QString DeviceSet::listedText(const DeviceIdentity& device, int listed) const {
    const QString shown = QString::fromStdString(device.label());
    // Without a name the message cannot say which device it is, only that it is listed.
    if (name(listed).isEmpty())
        return QStringLiteral("%1 is a device of this panel already").arg(shown);
    return QStringLiteral("%1 is the device %2 of this panel").arg(shown, name(listed));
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

int DeviceSet::indexOfAddress(const QString& address) const {
    // One device however its address is spelt: a numeric one as the
    // connection reads it, a host name in any case. A name and the address
    // it resolves to are told apart only once looked up (at Connect).
    const QString typed = address.trimmed();
    const auto wanted = numericIdentity(typed.toStdString());
    for (int i = 0; i < size(); ++i) {
        const QString own = this->address(i).trimmed();
        if (own.compare(typed, Qt::CaseInsensitive) == 0)
            return i;
        // The numeric test runs only when the typed address parses as numeric, and then compares
        // parsed addresses.
        const auto ownIdentity = wanted ? numericIdentity(own.toStdString()) : std::nullopt;
        if (ownIdentity && ownIdentity->address == wanted->address)
            return i;
    }
    return -1;
}

std::optional<QString> DeviceSet::presetAddressNote(int index, const QString& host) const {
    // A single-device panel, or an index out of range, gives no note and the preset's address may
    // be taken.
    if (size() <= 1 || index < 0 || index >= size())
        return std::nullopt;
    const int at = indexOfAddress(host);
    if (at == index)
        return std::nullopt;
    // An empty host is shown as "(none)" in either message.
    const QString shown = host.isEmpty() ? QStringLiteral("(none)") : host;
    // Names the device the address belongs to when it is another listed one; otherwise points to
    // Edit Device for this one.
    if (at >= 0)
        return QStringLiteral("The preset's address %1 is %2's: loaded on %3 without it.")
            .arg(shown, label(at), label(index));
    return QStringLiteral("The preset's address %1 is no listed device's: loaded on %2 without "
                          "it. Device > Edit Device\u2026 changes %2's address.")
        .arg(shown, label(index));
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
        // A link back at NotConnected or Closed after a loss keeps showing Lost until the flag is
        // cleared.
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
    // A connect under way keeps others from starting too; its word says it.
    if (summary.connection == Connection::Connected) {
        const DeviceController& control = *device.controller;
        if (control.loading()) {
            summary.activity = Activity::Loading;
            summary.done = static_cast<int>(control.progressDone());
            summary.total = static_cast<int>(control.progressTotal());
        } else if (control.busy()) {
            summary.activity = Activity::Busy;
        }
    }
    const RestoreOffer& offer = device.controller->restoreOffer();
    // Differences count only while the restore offer stands; otherwise they stay 0.
    if (offer.offered())
        summary.differences = static_cast<int>(offer.differences());
    return summary;
}

QString DeviceSet::summaryText(const Summary& summary) {
    // Connected, Loading, done 12, total 40, differences 2, pending 3 gives "Connected, loading,
    // 12 of 40, differs from its last known setting, 3 pending"; with total 0 the "of" part is
    // left out.
    QStringList parts{connectionText(summary.connection)};
    switch (summary.activity) {
    case Activity::Idle:
        break;
    case Activity::Busy:
        parts << QStringLiteral("busy");
        break;
    case Activity::Loading:
        parts << QStringLiteral("loading");
        if (summary.total > 0)
            parts << QStringLiteral("%1 of %2").arg(summary.done).arg(summary.total);
        break;
    }
    if (summary.differences > 0)
        parts << QStringLiteral("differs from its last known setting");
    if (summary.pending > 0)
        parts << QStringLiteral("%1 pending").arg(summary.pending);
    return parts.join(QStringLiteral(", "));
}

void DeviceSet::update(const DeviceController* controller) {
    const int index = indexOf(*controller);
    if (index < 0)
        return;
    Device& device = *m_devices[static_cast<std::size_t>(index)];
    const Summary now = summaryOf(device);
    // The defaulted equality compares every field, so signals that change nothing shown emit
    // nothing.
    if (now == device.shown)
        return;
    device.shown = now;
    Q_EMIT summaryChanged(index, now);
}

} // namespace veskar
