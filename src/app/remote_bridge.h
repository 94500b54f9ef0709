#pragma once

#include "app/remote_device.h"
#include "control/actor.h"
#include "control/scene_go.h"
#include "remote/remote_control.h"
#include "remote/remote_target.h"
#include "settings/panel_settings.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veskar {

class DeviceController;
class DeviceSet;
class EventLog;
class Panel;
class RemoteDialog;

// Remote control of the panel's devices on one OSC port: an address with a
// device's name acts on that device, one without a name on the first; each
// device's commands are checked against its own controller. Whatever the
// panel as a whole does (listening, scenes, subscriptions) is the first
// device's to answer.
class RemoteBridge : public QObject, public remote::RemoteDevices {
    Q_OBJECT
public:
    using Settings = RemoteSettings;

    // Follows `devices` as they are added, renamed and removed; the lines of
    // the panel as a whole go to `log`; the dialog opens over `parent`.
    RemoteBridge(DeviceSet& devices, EventLog& log, PanelSettings& settings, QWidget* parent);
    ~RemoteBridge() override;

    // Listens as the settings say, or stops. Empty when that worked, else
    // what the operator is told.
    QString apply(const Settings& settings);
    // At launch: the command line's port for this run (this computer only,
    // nothing saved), else the saved settings.
    void startAtLaunch(std::optional<quint16> commandLinePort);
    // Device > Remote Control...
    void showDialog();
    RemoteDialog* dialog() const;

    bool listening() const { return m_control.listening(); }
    quint16 port() const { return m_control.port(); }
    // "127.0.0.1:9024", or empty when off.
    QString listenText() const;
    remote::RemoteControl& control() { return m_control; }

    // With several devices, the window's Go on the selected scene (an empty
    // name) or on the scene of that name, across every device, in the
    // actor's name: what each device did, or why it was refused at once.
    std::function<QCoro::Task<SceneGo>(QString scene, Actor actor)> goAcrossDevices;

    // RemoteDevices
    remote::RemoteTarget& first() override;
    remote::RemoteTarget* named(const std::string& name) override;
    std::vector<std::string> names() const override;
    // With several devices: goAcrossDevices, answered device by device.
    std::optional<std::string> playScene(const remote::RemoteCommand& command,
                                         const std::string& sender,
                                         remote::SceneAnswer answer) override;

private:
    // One target per device of the set, in its order.
    void followDevices();
    std::string nameOf(const DeviceController& device) const;
    // Subscribers hear each device a Go reached, then the scene when it
    // reached every device it was meant for.
    void tellGo(const SceneGo& outcome);
    Panel& firstPanel() const;
    void tellConnected();

    DeviceSet& m_devices;
    EventLog& m_log;
    PanelSettings& m_settings;
    QWidget* m_parent;
    remote::RemoteControl m_control;
    // After the control they tell, so they go first.
    std::vector<std::unique_ptr<RemoteDevice>> m_targets;
    QPointer<RemoteDialog> m_dialog;
};

} // namespace veskar
