#pragma once

#include "remote/remote_control.h"
#include "remote/remote_target.h"
#include "settings/panel_settings.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <map>
#include <optional>
#include <string>

namespace veskar {

class DeviceController;
class Panel;
class RemoteDialog;

// Remote control of a device: a remote command is the operator's click,
// made by a controller. It changes the control, which the link sends with the
// pending look and the watchdog; a protected output refuses it; once the
// device confirms it, it is an undo step whose log line names the sender.
class RemoteBridge : public QObject, public remote::RemoteTarget {
    Q_OBJECT
public:
    using Settings = RemoteSettings;

    // `panel` shows the device `device` drives; the dialog opens over `parent`.
    RemoteBridge(DeviceController& device, Panel& panel, PanelSettings& settings, QWidget* parent);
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

    // RemoteTarget
    bool acceptsChanges() const override;
    bool busy() const override;
    bool isProtected(int output) const override;
    std::string changesHeld() const override;
    bool isProtectedGain(int selector, int entry) const override;
    void setRoute(int input, int output, bool on, const std::string& sender) override;
    void setGain(int selector, int entry, const std::string& sender) override;
    void refresh(const std::string& sender) override;
    std::string undo(const std::string& sender) override;
    std::string scene(const remote::RemoteCommand& command, const std::string& sender) override;
    void refused(const std::string& sender, const std::string& address,
                 const std::string& why) override;
    void subscribed(const std::string& sender, bool on) override;
    std::optional<MatrixSetting> state() const override;
    std::string selectedScene() const override;
    bool holds(const remote::RemoteCommand& command) const override;
    void refusalsCounted(const std::string& sender, int count) override;
    void subscriptionEnded(const std::string& sender, const std::string& why) override;

private:
    // Sets a control as a click does, and remembers who asked until the
    // device answers.
    void change(int item, int value, const std::string& sender);
    void log(const std::string& sender, const QString& text);

    DeviceController& m_device;
    Panel& m_panel;
    PanelSettings& m_settings;
    QWidget* m_parent;
    remote::RemoteControl m_control;
    QPointer<RemoteDialog> m_dialog;
};

} // namespace veskar
