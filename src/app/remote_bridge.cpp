#include "app/remote_bridge.h"

#include "app/remote_dialog.h"
#include "control/device_controller.h"
#include "presets/preset_diff.h"
#include "presets/save_preset.h"
#include "protocol/control_id.h"
#include "protocol/pending_changes.h"
#include "remote/osc_dispatch.h"

#include <QCheckBox>

namespace veskar {

namespace {

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

RemoteBridge::RemoteBridge(DeviceController& device, Panel& panel, PanelSettings& settings,
                           QWidget* parent)
    : m_device(device), m_panel(panel), m_settings(settings), m_parent(parent), m_control(*this) {
    DeviceLink& link = m_device.link();
    connect(&link, &DeviceLink::confirmedChanged, this,
            [this](const MatrixSetting& before, const MatrixSetting& after) {
                m_control.tellChange(before, after);
            });
    connect(&link, &DeviceLink::connectionReset, this, [this] { m_control.tellConnected(false); });
    // After the link has read the arrival: a report makes the grid live.
    connect(&link, &DeviceLink::arrivalRead, this,
            [this] { m_control.tellConnected(acceptsChanges()); });
    connect(&m_device, &DeviceController::sceneRecalled, this,
            [this](const QString& name) { m_control.tellScene(name.toStdString()); });
}

RemoteBridge::~RemoteBridge() {
    m_control.stop();
}

QString RemoteBridge::apply(const Settings& s) {
    const std::string address =
        s.allNetworks ? remote::RemoteControl::AllNetworks : remote::RemoteControl::ThisComputer;
    if (!s.enabled) {
        if (m_control.listening())
            m_device.eventLog().write(QStringLiteral("Remote control off"));
        m_control.stop();
        m_device.dropClaims();
        return {};
    }
    if (m_control.listening() && m_control.address() == address && m_control.port() == s.port)
        return {};
    const std::string why = m_control.start(address, s.port);
    const QString where = QStringLiteral("%1:%2").arg(text(address)).arg(s.port);
    if (!why.empty()) {
        const QString told =
            QStringLiteral("Remote control could not listen on %1: %2").arg(where, text(why));
        m_device.eventLog().write(told);
        return told;
    }
    m_device.eventLog().write(QStringLiteral("Remote control listening on %1").arg(listenText()));
    m_control.tellConnected(acceptsChanges());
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
        m_panel.prompts().message(why);
}

void RemoteBridge::showDialog() {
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
            m_panel.prompts().message(why);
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

bool RemoteBridge::acceptsChanges() const {
    return m_device.acceptsChanges();
}

bool RemoteBridge::busy() const {
    return m_device.mayStart(DeviceController::Procedure::Remote).has_value();
}

bool RemoteBridge::isProtected(int output) const {
    // Protections that could not be read may have covered any output.
    const DeviceController& device = m_device;
    return device.protectionsUnchecked() || device.protectedOutputs().contains(output);
}

std::string RemoteBridge::changesHeld() const {
    return m_device.protectionsUnchecked() ? remote::reason::ProtectionsUnread : std::string();
}

bool RemoteBridge::isProtectedGain(int selector, int entry) const {
    // The routes the device holds and those the window shows on their way.
    const MatrixSetting& device = m_device.link().confirmed();
    return m_device.protectedOutputs().keepsChange(
        ControlId::gain(selector).item(), device.gains[static_cast<std::size_t>(selector)], entry,
        device, matrixOf(settingOnPanel(m_panel)));
}

void RemoteBridge::change(int item, int value, const std::string& sender) {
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

void RemoteBridge::setRoute(int input, int output, bool on, const std::string& sender) {
    const int k = crosspointIndex(input, output);
    if (m_panel.crosspointValue(k) != (on ? 1 : 0))
        change(PendingChanges::crosspointItem(k), on ? 1 : 0, sender);
}

void RemoteBridge::setGain(int selector, int entry, const std::string& sender) {
    if (m_panel.gainEntry(selector) != entry)
        change(PendingChanges::gainItem(selector), entry, sender);
}

void RemoteBridge::refresh(const std::string& sender) {
    log(sender, QStringLiteral("Refresh from Device"));
    const DeviceController::UnattendedScope unattended(m_device);
    m_device.refresh();
}

std::string RemoteBridge::undo(const std::string& sender) {
    const DeviceController::OriginScope origin(m_device, Origin::Remote, text(sender));
    const DeviceController::UnattendedScope unattended(m_device);
    const Refused refused = m_device.undo();
    return refused ? refused->oscReason() : std::string();
}

std::string RemoteBridge::scene(const remote::RemoteCommand& c, const std::string& sender) {
    using Kind = remote::RemoteCommand::Kind;
    const DeviceController::OriginScope origin(m_device, Origin::Remote, text(sender));
    const DeviceController::UnattendedScope unattended(m_device);
    switch (c.kind) {
    case Kind::SceneNext:
        log(sender, QStringLiteral("Scene Next"));
        m_device.scenes().next();
        return {};
    case Kind::ScenePrevious:
        log(sender, QStringLiteral("Scene Previous"));
        m_device.scenes().previous();
        return {};
    case Kind::SceneGo: {
        log(sender, QStringLiteral("Scene Go"));
        const Refused refused = m_device.sceneGo(Origin::Remote);
        return refused ? refused->oscReason() : std::string();
    }
    case Kind::SceneRecall: {
        log(sender, QStringLiteral("Scene Recall %1").arg(text(c.scene)));
        const Refused refused = m_device.sceneRecall(text(c.scene), Origin::Remote);
        return refused ? refused->oscReason() : std::string();
    }
    default:
        return remote::reason::UnknownAddress;
    }
}

void RemoteBridge::refused(const std::string& sender, const std::string& address,
                           const std::string& why) {
    // An address may hold anything; the log shows a line of it at most.
    log(sender,
        QStringLiteral("refused %1: %2").arg(text(address.substr(0, 80)).simplified(), text(why)));
}

void RemoteBridge::subscribed(const std::string& sender, bool on) {
    log(sender, on ? QStringLiteral("subscribed") : QStringLiteral("unsubscribed"));
}

std::optional<MatrixSetting> RemoteBridge::state() const {
    if (!acceptsChanges())
        return std::nullopt;
    return m_device.link().confirmed();
}

std::string RemoteBridge::selectedScene() const {
    const Scene* selected = m_device.scenes().current().selectedScene();
    return selected ? selected->name.toStdString() : std::string();
}

bool RemoteBridge::holds(const remote::RemoteCommand& c) const {
    using Kind = remote::RemoteCommand::Kind;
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

void RemoteBridge::refusalsCounted(const std::string& sender, int count) {
    m_device.eventLog().write(
        Origin::Remote, QStringLiteral("%1 more refused from %2").arg(count).arg(text(sender)));
}

void RemoteBridge::subscriptionEnded(const std::string& sender, const std::string& why) {
    log(sender, QStringLiteral("unsubscribed (%1)").arg(text(why)));
}

void RemoteBridge::log(const std::string& sender, const QString& line) {
    m_device.eventLog().write(Origin::Remote, text(sender) + QLatin1Char(' ') + line);
}

} // namespace veskar
