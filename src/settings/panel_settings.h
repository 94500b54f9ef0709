#pragma once

#include "remote/remote_control.h"
#include "settings/device_list.h"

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

    // "Device/Follow", yes/no, off. Setting what is already in effect saves
    // nothing; a change is the operator's: saved, and it ends the run's own.
    bool follow() const;
    void setFollow(bool on);
    // "Follow/IntervalSeconds", a number held to 1..60, 2. Only ever edited
    // by hand.
    int followSeconds() const;
    // "Device/Reconnect", yes/no, off; as Follow.
    bool reconnect() const;
    void setReconnect(bool on);
    // "Device/LastHost", text, empty: the device that last reported.
    QString lastHost() const;
    void setLastHost(const QString& host);

    // "Devices", a list of an address and a short name each, checked whole
    // (deviceListFault()). Without a list, the device of "Device/LastHost",
    // unnamed, or none. A damaged list is not taken: the LastHost device
    // instead, the damage said in the log once and returned.
    StoredDevices devices() const;
    // Empty when kept, else the list's fault, and nothing is written. One
    // device without a name is kept as "Device/LastHost" alone, as a panel
    // of one device always has; a damaged list is first set aside whole
    // under "DevicesSetAside" (or "-2" and on), never overwritten.
    QString setDevices(const std::vector<DeviceEntry>& devices);

    // "Scenes/Open", yes/no, off; "Scenes/Folder", a path, empty for the
    // user's presets folder. While the run has its own folder, neither is
    // read or saved.
    bool scenesOpen() const;
    void setScenesOpen(bool open);
    QString scenesFolder() const;
    void setScenesFolder(const QString& folder);
    bool scenesForRunOnly() const { return m_run.scenesFolder.has_value(); }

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
    // --follow[=SECONDS] (0 keeps the saved interval).
    void followForRun(int seconds);
    // --reconnect.
    void reconnectForRun() { m_run.reconnect = true; }
    // --scenes FOLDER.
    void scenesForRun(const QString& folder) { m_run.scenesFolder = folder; }
    // --remote-control[=PORT]: on, on this computer only.
    void remoteForRun(quint16 port) { m_run.remotePort = port; }
    // --host given for several devices (or a named one): the panel's devices
    // for this run, which devices() answers and setDevices() changes, the
    // list kept (and the last host) left as it is.
    void devicesForRun(const std::vector<DeviceEntry>& devices) { m_run.devices = devices; }

private:
    bool flag(const QString& key) const;
    // Into the log, once a run for each `once`.
    void tell(const QString& once, const QString& line) const;

    struct Run {
        bool follow = false;
        int followSeconds = 0;
        bool reconnect = false;
        std::optional<QString> scenesFolder;
        std::optional<quint16> remotePort;
        std::optional<std::vector<DeviceEntry>> devices;
    };
    EventLog* m_log;
    Run m_run;
};

} // namespace veskar
