/*
 * Connects one OSC remote control to every device of a device set. The bridge keeps one
 * RemoteDevice target per controller, rebuilt in set order whenever the set changes, and answers
 * the control's lookups by device name. With several devices, a scene Go or Recall runs through
 * goAcrossDevices and is answered partly at once and partly when it ends. The bridge also starts
 * or stops listening from the settings, at launch or from the dialog.
 */
#include "app/remote_bridge.h"

#include "app/remote_dialog.h"
#include "control/device_controller.h"
#include "control/device_set.h"
#include "link/event_log.h"
#include "panel/panel.h"
#include "protocol/device_name.h"
#include "remote/remote_command.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace veskar {

namespace {

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

// How a Go across devices is answered: a refusal found before it started
// at once, while the call has not returned; its end, device by device,
// through `later`.
struct GoAnswer {
    // Set once playScene's call to answerGoAtEnd has returned. Before that, a refusal is stored in
    // now instead of being sent through later.
    bool returned = false;
    std::string now;
    remote::SceneAnswer later;
};

QCoro::Task<> answerGoAtEnd(QCoro::Task<SceneGo> go, std::shared_ptr<GoAnswer> answer) {
    SceneGo outcome;
    try {
        outcome = co_await go;
    } catch (...) {
        co_return; // it has no reason to give: the sender is told nothing
    }
    // Refused before starting: the reason becomes the call's return value if it arrives in time,
    // else it goes through later with no misses.
    if (outcome.refused) {
        std::string why = outcome.refused->oscReason();
        if (!answer->returned)
            answer->now = std::move(why);
        else if (answer->later)
            answer->later({}, why);
        co_return;
    }
    std::vector<remote::SceneMiss> missed;
    for (const DeviceGo& device : outcome.devices)
        if (device.missed())
            missed.push_back({device.device.toStdString(), device.oscReason()});
    // Every device the Go missed is listed with its reason. Only a Go that reached no device adds
    // the not-recalled reason.
    const std::string why =
        outcome.reachedNone() ? std::string(remote::reason::SceneNotRecalled) : std::string();
    if (answer->later)
        answer->later(missed, why);
}

} // namespace

RemoteBridge::RemoteBridge(DeviceSet& devices, EventLog& log, PanelSettings& settings,
                           QWidget* parent)
    : m_devices(devices), m_log(log), m_settings(settings), m_parent(parent),
      m_control(static_cast<remote::RemoteDevices&>(*this)) {
    followDevices();
    connect(&m_devices, &DeviceSet::devicesChanged, this, &RemoteBridge::followDevices);
    connect(&m_devices, &DeviceSet::goEnded, this, &RemoteBridge::tellGo);
}

void RemoteBridge::tellGo(const SceneGo& outcome) {
    const std::string scene = outcome.scene.toStdString();
    // Per-device scene news is sent only when the set has more than one device. The scene alone is
    // told only when the Go succeeded.
    if (m_devices.size() > 1)
        for (const DeviceGo& device : outcome.devices)
            if (device.reached() && !device.device.isEmpty())
                m_control.tellScene(scene, device.device.toStdString());
    if (outcome.succeeded())
        m_control.tellScene(scene);
}

void RemoteBridge::followDevices() {
    std::vector<std::unique_ptr<RemoteDevice>> targets;
    for (int i = 0; i < m_devices.size(); ++i) {
        DeviceController& controller = m_devices.controller(i);
        // A controller already followed keeps its target, so the target's connections live on. New
        // controllers get a new target, and the targets of removed controllers are destroyed with
        // the old vector.
        const auto known = std::find_if(m_targets.begin(), m_targets.end(), [&](const auto& t) {
            return t && &t->controller() == &controller;
        });
        if (known != m_targets.end()) {
            targets.push_back(std::move(*known));
            continue;
        }
        targets.push_back(std::make_unique<RemoteDevice>(
            controller, m_control, m_log, [this, &controller] { return nameOf(controller); }));
    }
    m_targets = std::move(targets);
}

std::optional<std::string> RemoteBridge::playScene(const remote::RemoteCommand& c,
                                                   const std::string& sender,
                                                   remote::SceneAnswer answer) {
    // With fewer than two devices, or with goAcrossDevices unset, nothing is logged or started and
    // nullopt is returned.
    if (m_devices.size() < 2 || !goAcrossDevices)
        return std::nullopt;
    const bool go = c.kind == remote::RemoteCommand::Kind::SceneGo;
    m_log.write(Origin::Remote,
                text(sender) + (go ? QStringLiteral(" Scene Go")
                                   : QStringLiteral(" Scene Recall %1").arg(text(c.scene))));
    auto reply = std::make_shared<GoAnswer>();
    reply->later = std::move(answer);
    // Runs until the Go's first wait; past it, it goes on by itself.
    answerGoAtEnd(goAcrossDevices(go ? QString() : text(c.scene), Actor::remote(text(sender))),
                  reply);
    // Set only after the coroutine has run to its first wait. A refusal found before that lands in
    // reply->now and is returned; an empty string means nothing was refused by then.
    reply->returned = true;
    return reply->now;
}

std::string RemoteBridge::nameOf(const DeviceController& device) const {
    const int at = m_devices.indexOf(device);
    return at < 0 ? std::string() : m_devices.name(at).toStdString();
}

remote::RemoteTarget& RemoteBridge::first() {
    // Needs at least one device in the set: front() of an empty vector is not allowed.
    return *m_targets.front();
}

remote::RemoteTarget* RemoteBridge::named(const std::string& name) {
    for (const auto& target : m_targets) {
        const std::string own = nameOf(target->controller());
        // A device without a name is never matched; equality is whatever sameDeviceName decides.
        if (!own.empty() && sameDeviceName(own, name))
            return target.get();
    }
    return nullptr;
}

std::vector<std::string> RemoteBridge::names() const {
    std::vector<std::string> all;
    for (const auto& target : m_targets)
        all.push_back(nameOf(target->controller()));
    // A single unnamed device lists no names at all.
    if (all.size() == 1 && all.front().empty())
        return {};
    return all;
}

Panel& RemoteBridge::firstPanel() const {
    return m_devices.controller(0).panel();
}

void RemoteBridge::tellConnected() {
    for (const auto& target : m_targets)
        m_control.tellConnected(target->acceptsChanges(), nameOf(target->controller()));
}

RemoteBridge::~RemoteBridge() {
    // Stops listening in the destructor's body, before any member is destroyed.
    m_control.stop();
}

QString RemoteBridge::apply(const Settings& s) {
    const std::string address =
        s.allNetworks ? remote::RemoteControl::AllNetworks : remote::RemoteControl::ThisComputer;
    // Turning off also drops the claims of every controller.
    if (!s.enabled) {
        if (m_control.listening())
            m_log.write(QStringLiteral("Remote control off"));
        m_control.stop();
        for (int i = 0; i < m_devices.size(); ++i)
            m_devices.controller(i).dropClaims();
        return {};
    }
    // Already listening on the same address and port: nothing restarts and nothing is logged.
    if (m_control.listening() && m_control.address() == address && m_control.port() == s.port)
        return {};
    const std::string why = m_control.start(address, s.port);
    const QString where = QStringLiteral("%1:%2").arg(text(address)).arg(s.port);
    // A non-empty reason from start means listening failed; it is logged and returned for the
    // caller to show.
    if (!why.empty()) {
        const QString told =
            QStringLiteral("Remote control could not listen on %1: %2").arg(where, text(why));
        m_log.write(told);
        return told;
    }
    m_log.write(QStringLiteral("Remote control listening on %1").arg(listenText()));
    tellConnected();
    return {};
}

void RemoteBridge::startAtLaunch(std::optional<quint16> commandLinePort) {
    if (commandLinePort)
        m_settings.remoteForRun(*commandLinePort);
    const Settings s = m_settings.remote();
    if (!s.enabled)
        return;
    const QString why = apply(s);
    if (!why.isEmpty())
        firstPanel().prompts().message(why);
}

void RemoteBridge::showDialog() {
    // Only one dialog at a time: a second request brings the open one forward.
    if (m_dialog) {
        m_dialog->raise();
        m_dialog->activateWindow();
        return;
    }
    Settings shown = m_settings.savedRemote();
    // Turned on for this run from the command line: the dialog shows what runs.
    if (m_control.listening()) {
        shown.enabled = true;
        shown.port = m_control.port();
        shown.allNetworks = m_control.address() == remote::RemoteControl::AllNetworks;
    }
    m_dialog = new RemoteDialog(shown, listenText(), m_parent);
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_dialog, &QDialog::accepted, this, [this, shown] {
        const Settings chosen = m_dialog->settings();
        // OK on what a one-run --remote-control shows keeps nothing of it.
        if (chosen != shown)
            m_settings.setRemote(chosen);
        if (const QString why = apply(chosen); !why.isEmpty())
            firstPanel().prompts().message(why);
    });
    m_dialog->open();
}

RemoteDialog* RemoteBridge::dialog() const {
    return m_dialog.data();
}

QString RemoteBridge::listenText() const {
    if (!m_control.listening())
        return {};
    return QStringLiteral("%1:%2").arg(text(m_control.address())).arg(m_control.port());
}

} // namespace veskar
