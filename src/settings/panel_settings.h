#pragma once

#include "remote/remote_control.h"
#include "settings/device_list.h"

#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace veskar {

class EventLog;

// What the Remote Control dialog keeps.
struct RemoteSettings {
    bool enabled = false;
    quint16 port = remote::RemoteControl::DefaultPort;
    bool allNetworks = false; // else this computer only

    friend bool operator==(const RemoteSettings&, const RemoteSettings&) = default;
};

// The devices as kept, and why a list kept was not taken.
struct StoredDevices {
    std::vector<DeviceEntry> devices;
    QString damage; // empty when the list was read whole, or there was none
};

// Whose Follow Device and Reconnect Automatically: a device's short name,
// empty for a panel's one device without a name; the first device of the
// list also reads what was kept before each device had its own.
struct DeviceOptionsKey {
    QString name;
    bool first = true;

    friend bool operator==(const DeviceOptionsKey&, const DeviceOptionsKey&) = default;
};

// Every setting the panel keeps between runs, with its key, type and
// default, and what the command line turns on for one run, which is never
// saved. Kept by QSettings, read afresh on each call: two instances agree.
//
// A yes/no setting is on only when it says "true", as the panel writes it:
// a hand edit ("yes", "1", "off", a stray space, a typo) leaves it off, the
// safe value, and the log says so once for each key and text.
class PanelSettings {
public:
    explicit PanelSettings(EventLog* log = nullptr) : m_log(log) {}

    // Where they are kept, for the About box.
    static QString fileName();

    // Follow Device of one device: "DeviceOptions/<name>/Follow", yes/no,
    // off; "Device/Follow" for a device without a name, as earlier versions
    // kept it for their one device, which the first device reads while it
    // has none of its own. Setting what is already in effect saves nothing;
    // a change is the operator's: saved, and it ends the run's own for that
    // device.
    bool follow(const DeviceOptionsKey& device) const;
    void setFollow(const DeviceOptionsKey& device, bool on);
    // "Follow/IntervalSeconds", a number held to 1..60, 2. Only ever edited
    // by hand.
    int followSeconds() const;
    // Reconnect Automatically: "DeviceOptions/<name>/Reconnect" and
    // "Device/Reconnect", as Follow.
    bool reconnect(const DeviceOptionsKey& device) const;
    void setReconnect(const DeviceOptionsKey& device, bool on);
    // "Device/LastHost", text, empty: the device that last reported.
    QString lastHost() const;
    void setLastHost(const QString& host);

    // "Devices", a list of an address and a short name each, checked whole
    // (deviceListFault()), each address as it is kept (keptDeviceAddress()).
    // Without a list, the device of "Device/LastHost", unnamed, or none. A
    // damaged list is not taken and nothing stands in for it: no device,
    // the damage said in the log once and returned, the list left as it is.
    StoredDevices devices() const;
    // Empty when kept, else the list's fault, and nothing is written. One
    // device without a name is kept as "Device/LastHost" alone, as a panel
    // of one device always has; a damaged list is first set aside whole
    // under "DevicesSetAside" (or "-2" and on), never overwritten.
    QString setDevices(const std::vector<DeviceEntry>& devices);

    // "Window/ShownDevice", a number: the page shown when the panel closed,
    // for a panel of `deviceCount` devices; the first (0) when there is
    // none, or it is not one of them, which the log says once.
    int shownDevice(int deviceCount) const;
    void setShownDevice(int index);

    // "Scenes/Open", yes/no, off; "Scenes/Folder", a path, empty for the
    // user's presets folder. While the run has its own folder, neither is
    // read or saved.
    bool scenesOpen() const;
    void setScenesOpen(bool open);
    QString scenesFolder() const;
    void setScenesFolder(const QString& folder);
    bool scenesForRunOnly() const { return m_run.scenesFolder.has_value(); }
    // "Scenes/Selected", text, and "Scenes/SelectedIn", a folder: the scene
    // the cue had selected in that folder, what the next Go plays. Empty
    // for another folder, or for what cannot be a scene's name; whether
    // the scene is still there is the list's to say.
    QString selectedScene(const QString& folder) const;
    void setSelectedScene(const QString& folder, const QString& name);

    // "RemoteControl/Enabled", yes/no, off; "RemoteControl/Port", 1..65535,
    // 9024; "RemoteControl/AllNetworks", yes/no, off.
    RemoteSettings savedRemote() const;
    void setRemote(const RemoteSettings& remote);
    // What remote control starts with: the run's own, else the saved one.
    RemoteSettings remote() const;

    // "ProtectedOutputs/<host>", text: where earlier versions kept a device's
    // protections, read once to move them to their own file.
    std::optional<QString> oldProtections(const QString& host) const;
    void forgetOldProtections(const QString& host);

    // One run's own, from the command line; the saved settings stay as they are.
    // --follow[=SECONDS] (0 keeps the saved interval), for every device of
    // the run, those added later too.
    void followForRun(int seconds);
    // --reconnect, as --follow.
    void reconnectForRun() { m_run.reconnect = true; }
    // --scenes FOLDER.
    void scenesForRun(const QString& folder) { m_run.scenesFolder = folder; }
    // --remote-control[=PORT]: on, on this computer only.
    void remoteForRun(quint16 port) { m_run.remotePort = port; }
    // --host given for several devices (or a named one): the panel's devices
    // for this run, which devices() answers and setDevices() changes, the
    // list kept (and the last host) left as it is.
    void devicesForRun(const std::vector<DeviceEntry>& devices) {
        m_run.devices = keptDevices(devices);
    }

private:
    bool flag(const QString& key) const;
    enum class Option { Follow, Reconnect };
    bool option(Option option, const DeviceOptionsKey& device) const;
    void setOption(Option option, const DeviceOptionsKey& device, bool on);
    // A new list: each renamed device takes its options along, and a device
    // no longer listed leaves none behind for the next of its name.
    void carryDeviceOptions(const std::vector<DeviceEntry>& before,
                            const std::vector<DeviceEntry>& after);
    // Writes `key`, first setting aside the device list it holds when a
    // stray quote in it swallowed the list.
    void keep(const QString& key, const QVariant& value);
    // Into the log, once a run for each `once`.
    void tell(const QString& once, const QString& line) const;

    struct Run {
        bool follow = false;
        int followSeconds = 0;
        bool reconnect = false;
        // Devices whose option the operator changed in this run: the run's
        // own no longer holds for them.
        QSet<QString> followTaken;
        QSet<QString> reconnectTaken;
        std::optional<QString> scenesFolder;
        std::optional<quint16> remotePort;
        std::optional<std::vector<DeviceEntry>> devices;
    };
    EventLog* m_log;
    Run m_run;
};

} // namespace veskar
