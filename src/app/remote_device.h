#pragma once

#include "control/refusal.h"
#include "remote/remote_control.h"
#include "remote/remote_target.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <string>

namespace veskar {

class DeviceController;
class EventLog;
class Panel;

// A procedure started for a remote sender: the reason it was refused when
// that is known as the call returns (empty when done or still running); a
// refusal found once it has waited goes to `later` as it ends.
std::string answerOf(QCoro::Task<Refused> procedure, remote::LaterAnswer later);

// One device under remote control: a remote command is the operator's click
// on its page, made through its controller, which says whether it may start
// and whose protections hold. It changes the control, which the link sends
// with the pending look and the watchdog; once the device confirms it, it is
// an undo step of that device whose log line names the sender. An undo or a
// scene is a procedure in the sender's name (Actor::remote), started here
// and answered when it ends. What the device confirms goes out as feedback
// under its name.
class RemoteDevice : public QObject, public remote::RemoteTarget {
    Q_OBJECT
public:
    // `name` says the device's name as feedback carries it, at the time.
    // What concerns the panel as a whole (refusals, subscriptions, scenes)
    // goes to `panelLog`, since a refusal may be of another device's address.
    RemoteDevice(DeviceController& device, remote::RemoteControl& control, EventLog& panelLog,
                 std::function<std::string()> name);

    DeviceController& controller() const { return m_device; }

    bool acceptsChanges() const override;
    bool busy() const override;
    bool isProtected(int output) const override;
    std::string changesHeld() const override;
    bool isProtectedGain(int selector, int entry) const override;
    void setRoute(int input, int output, bool on, const std::string& sender) override;
    void setGain(int selector, int entry, const std::string& sender) override;
    void refresh(const std::string& sender) override;
    std::string undo(const std::string& sender, remote::LaterAnswer later) override;
    std::string scene(const remote::RemoteCommand& command, const std::string& sender,
                      remote::LaterAnswer later) override;
    void refused(const std::string& sender, const std::string& address,
                 const std::string& why) override;
    void subscribed(const std::string& sender, bool on) override;
    std::optional<MatrixSetting> state() const override;
    std::string selectedScene() const override;
    bool holds(const remote::RemoteCommand& command) const override;
    void refusalsCounted(const std::string& sender, int count) override;
    void subscriptionEnded(const std::string& sender, const std::string& why) override;
    void subscriptionsCounted(const std::string& sender, int count) override;

private:
    // Sets a control as a click does, and remembers who asked until the
    // device answers.
    void change(int item, int value, const std::string& sender);
    // A line of the panel's.
    void log(const std::string& sender, const QString& text);

    DeviceController& m_device;
    Panel& m_panel;
    remote::RemoteControl& m_control;
    EventLog& m_panelLog;
    std::function<std::string()> m_name;
};

} // namespace veskar
