#pragma once

#include "control/actor.h"
#include "control/scene_go.h"
#include "link/event_log.h"
#include "link/link_state.h"
#include "protocol/device_address.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace veskar {

class DeviceController;

// The panel's devices, each a controller the set does not own, with its short
// name and address: what the strip shows of each, and Go across a scene.
class DeviceSet : public QObject {
    Q_OBJECT
public:
    // Where a device's connection stands, as the strip names it.
    enum class Connection { NotConnected, Connecting, Connected, Reconnecting, Lost };
    // "Not Connected", "Connecting", "Connected", "Reconnecting", "Lost".
    static QString connectionText(Connection connection);

    // What a connected device is doing: nothing the strip need tell, a
    // procedure that keeps others from starting, or a setting on its way.
    enum class Activity { Idle, Busy, Loading };

    struct Summary {
        Connection connection = Connection::NotConnected;
        int pending = 0; // controls showing a value the device has not confirmed
        Activity activity = Activity::Idle;
        // How far a loading has come where its procedure says: `done` of
        // `total` commands answered; 0 of 0 when not known.
        int done = 0;
        int total = 0;
        // What a restore of its last known setting would send, while the
        // offer to restore it waits; 0 when none does.
        int differences = 0;
        bool operator==(const Summary&) const = default;
    };
    // "Connected, loading, 12 of 40, differs from its last known setting,
    // 3 pending": the connection and whatever else holds.
    static QString summaryText(const Summary& summary);

    explicit DeviceSet(QObject* parent = nullptr);
    ~DeviceSet() override;

    // The controller must outlive its place in the set; one destroyed first
    // leaves it by itself. Its index. From then on its log lines name it,
    // and its Connect is refused for a device another of the set is.
    int add(DeviceController& controller, const QString& name, const QString& address);
    // False while a Go runs: its procedures still use every device.
    bool remove(int index);
    void rename(int index, const QString& name);
    void setAddress(int index, const QString& address);

    int size() const { return static_cast<int>(m_devices.size()); }
    DeviceController& controller(int index) const;
    int indexOf(const DeviceController& controller) const;
    const QString& name(int index) const;
    const QString& address(int index) const;
    // The device listed with this identity (DeviceController::device()),
    // other than `except`; -1 when none.
    int indexOf(const DeviceIdentity& device, const DeviceController* except = nullptr) const;
    // Why a device at `address` cannot join the set: it is one already
    // listed, however spelt (a host name looked up first, on the first
    // device's waits). Empty when it may; a name that cannot be looked up
    // now may, and is told apart at its Connect. Nothing when the set's
    // devices close meanwhile: the caller returns at once.
    QCoro::Task<std::optional<QString>> alreadyListed(QString address, QString port);
    // The name, or the address for a device without one.
    QString label(int index) const;
    // The device at `address`, or -1. Every comparison of a device's address
    // goes through here.
    int indexOfAddress(const QString& address) const;
    // Whether device `index`'s page may take a preset's address `host` into
    // its address box ("Load Preset with IP addr"): nothing when it may (a
    // panel of one device, as ever, or its own address); else the note why
    // the page keeps its own and the preset is loaded without it. A page of
    // a panel of several is one device: its address changes only by Device >
    // Edit Device...
    std::optional<QString> presetAddressNote(int index, const QString& host) const;
    Summary summary(int index) const;

    // Go on a scene entry (a folder of presets, one per device, or a single
    // preset file): planScene() says which preset goes to which device, and
    // every device that has one and has reported recalls it at once, each as
    // File > Recall Changes Only does (only what differs, in the safe order,
    // protected outputs kept, checked by a report) as one step of its own.
    // A device not connected, busy or without a preset is skipped and named.
    // The task ends when every recall has; a loss of one device, or a box
    // shown for it, leaves the others' recalls going.
    QCoro::Task<SceneGo> go(QString entry, Actor actor = {});
    bool going() const { return m_going; }

Q_SIGNALS:
    // A device's summary changed (its connection or its pending changes).
    void summaryChanged(int index, const veskar::DeviceSet::Summary& summary);
    // A device was added, removed, renamed or given another address.
    void devicesChanged();
    // A Go ended, with what each device did.
    void goEnded(const veskar::SceneGo& outcome);

private:
    struct Device {
        DeviceController* controller = nullptr;
        QString name;
        QString address;
        // Lost since the last connect: the strip keeps saying so once the
        // loss has been told.
        bool lost = false;
        Summary shown;
        // The connections to its controller live as long as it does here.
        std::unique_ptr<QObject> watch;
    };
    void watch(Device& device);
    // "localhost (127.0.0.1) is the device FOH of this panel".
    QString listedText(const DeviceIdentity& device, int listed) const;
    // Each device's log lines carry its name, or its address beside others,
    // and its options are kept under its name.
    void nameDevices();
    void update(const DeviceController* controller);
    Summary summaryOf(const Device& device) const;

    std::vector<std::unique_ptr<Device>> m_devices;
    bool m_going = false;
};

} // namespace veskar
