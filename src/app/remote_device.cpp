/*
 * Adapts one device controller to the remote control. Commands heard over OSC become panel changes
 * claimed in the sender's name. Undo and the scene Go and Recall procedures are answered through
 * answerOf. The link's signals become notices to subscribers. Queries report protection, held
 * changes, confirmed state and the selected scene. Log lines go to the panel's event log with the
 * sender in front; refresh writes to the device's own log.
 */
#include "app/remote_device.h"

#include "control/device_controller.h"
#include "link/event_log.h"
#include "presets/preset_diff.h"
#include "presets/save_preset.h"
#include "protocol/control_id.h"
#include "protocol/pending_changes.h"
#include "remote/osc_dispatch.h"

#include <memory>
#include <utility>

namespace veskar {

namespace {

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

// How a procedure's end is answered: at once while the call has not
// returned, later once it has.
struct Answer {
    // Becomes true once answerOf has started the procedure and is about to return.
    bool returned = false;
    std::string now;
    remote::LaterAnswer later;
};

QCoro::Task<> answerAtEnd(QCoro::Task<Refused> procedure, std::shared_ptr<Answer> answer) {
    Refused refused;
    try {
        refused = co_await procedure;
    } catch (...) {
        co_return; // it has no reason to give: the sender is told nothing
    }
    std::string why = refused ? refused->oscReason() : std::string();
    // Ended before answerOf returned: the reason, possibly empty, becomes that call's own return
    // value.
    if (!answer->returned)
        answer->now = std::move(why);
    else if (!why.empty() && answer->later)
        answer->later(why);
}

} // namespace

std::string answerOf(QCoro::Task<Refused> procedure, remote::LaterAnswer later) {
    auto answer = std::make_shared<Answer>();
    answer->later = std::move(later);
    // Runs until the procedure's first wait; past it, it goes on by itself.
    answerAtEnd(std::move(procedure), answer);
    // Example: a refusal found before any wait sets now, and this call returns it; a refusal after
    // a wait comes through later instead.
    answer->returned = true;
    return answer->now;
}

RemoteDevice::RemoteDevice(DeviceController& device, remote::RemoteControl& control,
                           EventLog& panelLog, std::function<std::string()> name)
    : m_device(device), m_panel(device.panel()), m_control(control), m_panelLog(panelLog),
      m_name(std::move(name)) {
    DeviceLink& link = m_device.link();
    connect(&link, &DeviceLink::confirmedChanged, this,
            [this](const MatrixSetting& before, const MatrixSetting& after) {
                // Told on every answer of a load: its name only when heard.
                if (m_control.hasSubscribers())
                    m_control.tellChange(before, after, m_name());
            });
    connect(&link, &DeviceLink::connectionReset, this,
            [this] { m_control.tellConnected(false, m_name()); });
    // After the link has read the arrival: a report makes the grid live.
    connect(&link, &DeviceLink::arrivalRead, this, [this] {
        if (m_control.listening())
            m_control.tellConnected(acceptsChanges(), m_name());
    });
    connect(&m_device, &DeviceController::sceneRecalled, this,
            [this](const QString& scene) { m_control.tellScene(scene.toStdString()); });
}

bool RemoteDevice::acceptsChanges() const {
    return m_device.acceptsChanges();
}

bool RemoteDevice::busy() const {
    // Busy when mayStart gives a reason not to start a remote procedure.
    return m_device.mayStart(DeviceController::Procedure::Remote).has_value();
}

bool RemoteDevice::isProtected(int output) const {
    // Protections that could not be read may have covered any output.
    const DeviceController& device = m_device;
    if (device.protectionsUnchecked())
        return true;
    // Any route of the output: the device's one gate decides.
    const int item = ControlId::crosspoint(crosspointIndex(1, output)).item();
    const MatrixSetting& held = device.link().confirmed();
    const int now = valueIn(held, *ControlId::fromItem(item));
    // held is passed as both settings, so only what the device confirmed is weighed.
    return device.protectionGate().check(item, now, now == 1 ? 0 : 1, held, held).has_value();
}

std::string RemoteDevice::changesHeld() const {
    return m_device.protectionsUnchecked() ? remote::reason::ProtectionsUnread : std::string();
}

bool RemoteDevice::isProtectedGain(int selector, int entry) const {
    // The routes the device holds and those the window shows on their way.
    const MatrixSetting& device = m_device.link().confirmed();
    return m_device.protectionGate()
        .check(ControlId::gain(selector).item(), device.gains[static_cast<std::size_t>(selector)],
               entry, device, matrixOf(settingOnPanel(m_panel)))
        .has_value();
}

void RemoteDevice::change(int item, int value, const std::string& sender) {
    // The claim is made before the panel changes, so the change it leads to is already in the
    // sender's name.
    m_device.claimChange(item, value, text(sender));
    const ControlId control = *ControlId::fromItem(item);
    if (control.isGain())
        m_panel.setGainEntry(control.gainSelector(), value);
    else
        m_panel.setCrosspointValue(item, value);
    // Not sent after all: no answer will come to claim.
    if (!m_device.link().pending().awaitsAnswer(item))
        m_device.dropClaim(item);
}

void RemoteDevice::setRoute(int input, int output, bool on, const std::string& sender) {
    const int k = crosspointIndex(input, output);
    // Only a route not already shown in that state is changed, so a repeated command makes no
    // claim.
    if (m_panel.crosspointValue(k) != (on ? 1 : 0))
        change(PendingChanges::crosspointItem(k), on ? 1 : 0, sender);
}

void RemoteDevice::setGain(int selector, int entry, const std::string& sender) {
    if (m_panel.gainEntry(selector) != entry)
        change(PendingChanges::gainItem(selector), entry, sender);
}

void RemoteDevice::refresh(const std::string& sender) {
    m_device.eventLog().write(Origin::Remote,
                              text(sender) + QStringLiteral(" Refresh from Device"));
    // Refresh logs to the device's own event log, not to the panel log that log() uses.
    m_device.refresh(Actor::remote(text(sender)));
}

std::string RemoteDevice::undo(const std::string& sender, remote::LaterAnswer later) {
    return answerOf(m_device.undo(Actor::remote(text(sender))), std::move(later));
}

std::string RemoteDevice::scene(const remote::RemoteCommand& c, const std::string& sender,
                                remote::LaterAnswer later) {
    using Kind = remote::RemoteCommand::Kind;
    // Next and Previous act at once and always answer empty. Go and Recall answer through
    // answerOf. Any other kind answers UnknownAddress.
    switch (c.kind) {
    case Kind::SceneNext:
        log(sender, QStringLiteral("Scene Next"));
        m_device.scenes().next();
        return {};
    case Kind::ScenePrevious:
        log(sender, QStringLiteral("Scene Previous"));
        m_device.scenes().previous();
        return {};
    case Kind::SceneGo:
    case Kind::SceneRecall: {
        const bool go = c.kind == Kind::SceneGo;
        log(sender,
            go ? QStringLiteral("Scene Go") : QStringLiteral("Scene Recall %1").arg(text(c.scene)));
        const Actor actor = Actor::remote(text(sender));
        return answerOf(go ? m_device.sceneGo(actor) : m_device.sceneRecall(text(c.scene), actor),
                        std::move(later));
    }
    default:
        return remote::reason::UnknownAddress;
    }
}

void RemoteDevice::refused(const std::string& sender, const std::string& address,
                           const std::string& why) {
    // An address may hold anything; the log shows a line of it at most.
    log(sender,
        QStringLiteral("refused %1: %2").arg(text(address.substr(0, 80)).simplified(), text(why)));
}

void RemoteDevice::subscribed(const std::string& sender, bool on) {
    log(sender, on ? QStringLiteral("subscribed") : QStringLiteral("unsubscribed"));
}

std::optional<MatrixSetting> RemoteDevice::state() const {
    // No state is given while the device does not accept changes.
    if (!acceptsChanges())
        return std::nullopt;
    return m_device.link().confirmed();
}

std::string RemoteDevice::selectedScene() const {
    const Scene* selected = m_device.scenes().current().selectedScene();
    // Empty when no scene is selected.
    return selected ? selected->name.toStdString() : std::string();
}

bool RemoteDevice::holds(const remote::RemoteCommand& c) const {
    using Kind = remote::RemoteCommand::Kind;
    // A route or gain counts as held only when the panel shows the asked value and no answer for
    // it is still awaited; any other command kind is never held.
    if (c.kind == Kind::Route) {
        const int k = crosspointIndex(c.input, c.output);
        return m_panel.crosspointValue(k) == (c.on ? 1 : 0) &&
               !m_device.link().pending().awaitsAnswer(PendingChanges::crosspointItem(k));
    }
    if (c.kind == Kind::Gain)
        return m_panel.gainEntry(c.gainSelector) == c.gainEntry &&
               !m_device.link().pending().awaitsAnswer(PendingChanges::gainItem(c.gainSelector));
    return false;
}

void RemoteDevice::refusalsCounted(const std::string& sender, int count) {
    // Counts go to the panel log, with the count before the sender's name.
    m_panelLog.write(Origin::Remote,
                     QStringLiteral("%1 more refused from %2").arg(count).arg(text(sender)));
}

void RemoteDevice::subscriptionEnded(const std::string& sender, const std::string& why) {
    log(sender, QStringLiteral("unsubscribed (%1)").arg(text(why)));
}

void RemoteDevice::subscriptionsCounted(const std::string& sender, int count) {
    m_panelLog.write(
        Origin::Remote,
        QStringLiteral("%1 more subscribes and unsubscribes from %2").arg(count).arg(text(sender)));
}

// Every line here is marked as remote and starts with the sender.
void RemoteDevice::log(const std::string& sender, const QString& line) {
    m_panelLog.write(Origin::Remote, text(sender) + QLatin1Char(' ') + line);
}

} // namespace veskar
