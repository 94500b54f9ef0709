#pragma once

#include "control/scene_go.h"
#include "link/event_log.h"
#include "link/link_state.h"

#include <QObject>
#include <QString>

#include <memory>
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

    struct Summary {
        Connection connection = Connection::NotConnected;
        int pending = 0; // controls showing a value the device has not confirmed
        bool operator==(const Summary&) const = default;
    };

    explicit DeviceSet(QObject* parent = nullptr);
    ~DeviceSet() override;

    // The controller must outlive its place in the set; one destroyed first
    // leaves it by itself. Its index. From then on its log lines name it.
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
    // The name, or the address for a device without one.
    QString label(int index) const;
    Summary summary(int index) const;

    // Go on a scene entry (a folder of presets, one per device, or a single
    // preset file): planScene() says which preset goes to which device, and
    // every device that has one and has reported recalls it at once, each as
    // File > Recall Changes Only does (only what differs, in the safe order,
    // protected outputs kept, checked by a report) as one step of its own.
    // A device not connected, busy or without a preset is skipped and named.
    // Returns when every recall has ended; a loss of one device, or a box
    // shown for it, leaves the others' recalls going.
    SceneGo go(const QString& entry, Origin origin = Origin::Window);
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
    // Each device's log lines carry its name, or its address beside others.
    void nameLogs();
    void update(const DeviceController* controller);
    Summary summaryOf(const Device& device) const;

    std::vector<std::unique_ptr<Device>> m_devices;
    bool m_going = false;
};

} // namespace veskar
