#include "control/device_controller.h"

#include "presets/undo_history.h"
#include "protocol/control_id.h"
#include "settings/panel_settings.h"

#include <utility>

namespace veskar {

namespace {

QString actionWord(DeviceController::Procedure procedure) {
    using P = DeviceController::Procedure;
    switch (procedure) {
    case P::Load:
        return QStringLiteral("Load");
    case P::Recall:
        return QStringLiteral("Recall");
    case P::Save:
        return QStringLiteral("Save");
    case P::Compare:
        return QStringLiteral("Compare");
    case P::Undo:
        return QStringLiteral("Undo");
    case P::Redo:
        return QStringLiteral("Redo");
    case P::Restore:
        return QStringLiteral("Restore");
    case P::Go:
        return QStringLiteral("Go");
    case P::Remote:
        return QStringLiteral("Remote");
    }
    return {};
}

bool isFileItem(DeviceController::Procedure procedure) {
    using P = DeviceController::Procedure;
    return procedure == P::Load || procedure == P::Recall || procedure == P::Save ||
           procedure == P::Compare;
}

} // namespace

DeviceController::DeviceController(Panel& panel, EventLog& log, PanelSettings& settings,
                                   QObject* parent)
    : QObject(parent), m_panel(panel), m_log(log, QString()), m_settings(settings), m_link(panel),
      m_protections(settings), m_offer(panel, m_link, m_log, settings), m_scenes(settings),
      m_followSeconds(settings.followSeconds()) {
    m_link.setLog(&m_log);
    m_slot.onChange([this] { tellBusy(); });
    connect(&m_link, &DeviceLink::stateChanged, this, [this] { tellBusy(); });
    connect(&m_link, &DeviceLink::reported, this, [this](bool first) {
        if (!std::exchange(m_reported, true))
            Q_EMIT reportedChanged(true);
        Q_EMIT reportArrived(first);
        m_offer.deviceReported(first);
    });
    connect(&m_link, &DeviceLink::connectionReset, this, [this] {
        // Whatever was owed is never answered now.
        m_claims.clear();
        m_history.clear();
        tellHistory();
        m_offer.connectionReset();
        if (std::exchange(m_reported, false))
            Q_EMIT reportedChanged(false);
    });
    connect(&m_link, &DeviceLink::confirmedChanged, this, [this] { m_offer.confirmedChanged(); });
    connect(&m_link, &DeviceLink::deviceChanged, this,
            [this](const std::vector<int>& items, const MatrixSetting& after) {
                Q_EMIT changedOnDevice(items);
                for (int item : items)
                    m_log.write(Origin::Device,
                                changeCaption(item, valueIn(after, *ControlId::fromItem(item))));
            });
    connect(&m_offer, &RestoreOffer::note, this, &DeviceController::tellFromPanel);
    // Left waiting through a show, the offer would keep the last known
    // setting from following it, and a later restore would bring back the
    // old one. A remote controller's step does not answer it for the operator.
    connect(this, &DeviceController::stepTaken, this, [this](Origin origin) {
        if (origin == Origin::Window && m_offer.offered())
            m_offer.keep();
    });
    connect(&m_link, &DeviceLink::operatorChanged, this,
            [this](ControlId control, int before, int after) {
                // A change a remote sender asked for is taken in its name.
                std::optional<OriginScope> origin;
                if (const auto claim = m_claims.find(control.item()); claim != m_claims.end()) {
                    const auto [sender, asked] = claim->second;
                    m_claims.erase(claim);
                    if (asked == after)
                        origin.emplace(*this, Origin::Remote, sender);
                }
                recordStep(changeStep(control.item(), before, after, m_link.confirmed()));
            });
}

void DeviceController::claimChange(int item, int value, const QString& sender) {
    m_claims[item] = {sender, value};
}

void DeviceController::dropClaim(int item) {
    m_claims.erase(item);
}

void DeviceController::dropClaims() {
    m_claims.clear();
}

DeviceController::~DeviceController() = default;

void DeviceController::closing() {
    m_offer.closing();
    m_link.shutdown();
}

void DeviceController::tellFromPanel(const QString& note) {
    const OriginScope panel(*this, Origin::Panel);
    m_panel.showNote(note); // logged as it shows
}

void DeviceController::connectToDevice() {
    // The outputs protected on the device at this address; a reconnect try
    // the press takes over is a connect of the operator's too.
    if (!m_link.connecting() || m_link.trying())
        if (const QString note = m_protections.readFor(m_panel.hostText()); !note.isEmpty())
            tellFromPanel(note);
    m_link.ConnectSequence();
}

Refused DeviceController::refresh() {
    if (m_link.requestStatus())
        return std::nullopt;
    m_panel.prompts().message(QStringLiteral("Please Connect"));
    return Refusal::notConnected();
}

void DeviceController::toggleProtection(int output) {
    m_panel.showNote(m_protections.toggle(output, m_panel.hostText())); // logged as it shows
}

void DeviceController::protectionsChecked() {
    m_log.write(Origin::Window, m_protections.checked());
}

void DeviceController::startOptions() {
    setFollow(m_settings.follow());
    setReconnect(m_settings.reconnect());
}

void DeviceController::setFollow(bool on) {
    if (on == m_follow)
        return;
    m_follow = on;
    m_settings.setFollow(on);
    m_link.setFollow(on, m_followSeconds);
    m_log.write(Origin::Window,
                on ? QStringLiteral("Follow Device on, every %1 s").arg(m_followSeconds)
                   : QStringLiteral("Follow Device off"));
    Q_EMIT followChanged(on);
}

void DeviceController::setReconnect(bool on) {
    if (on == m_reconnect)
        return;
    m_reconnect = on;
    m_settings.setReconnect(on);
    m_link.setReconnect(on);
    m_log.write(Origin::Window, on ? QStringLiteral("Reconnect Automatically on")
                                   : QStringLiteral("Reconnect Automatically off"));
    Q_EMIT reconnectChanged(on);
}

void DeviceController::applyRunOptions(bool follow, int followSeconds, bool reconnect) {
    if (follow) {
        m_settings.followForRun(followSeconds);
        m_followSeconds = m_settings.followSeconds();
        if (m_follow)
            m_link.setFollow(true, m_followSeconds);
        setFollow(true);
    }
    if (reconnect) {
        m_settings.reconnectForRun();
        setReconnect(true);
    }
}

Refused DeviceController::mayStart(Procedure procedure) const {
    const bool settling = m_link.inProcedure() || m_link.connecting();
    if (m_slot.busy() || (settling && !isFileItem(procedure)))
        return Refusal::busy(actionWord(procedure));
    return std::nullopt;
}

bool DeviceController::startsFileItem(Procedure procedure) {
    // Before its file dialog: a box opened inside a running procedure's wait
    // would hold the procedure until it is closed.
    const Refused refused = mayStart(procedure);
    if (refused)
        m_panel.showNote(refused->words());
    return !refused;
}

void DeviceController::tellBusy() {
    const std::pair answers{mayStart(Procedure::Load).has_value(), busy()};
    if (std::exchange(m_busyTold, answers) != answers)
        Q_EMIT busyChanged(answers.second);
}

void DeviceController::setFileItemsOpen(bool open) {
    if (std::exchange(m_fileItemsOpen, open) != open)
        Q_EMIT fileItemsChanged(open);
}

void DeviceController::logStep(const QString& text) {
    m_log.write(m_origin,
                m_originDetail.isEmpty() ? text : m_originDetail + QLatin1Char(' ') + text);
}

QString DeviceController::undoText() const {
    // A file name may hold "&", which a menu would read as a mnemonic.
    const UndoStep* undo = m_history.nextUndo();
    return undo ? QStringLiteral("&Undo %1")
                      .arg(QString(undo->caption).replace(u'&', QStringLiteral("&&")))
                : QStringLiteral("&Undo");
}

QString DeviceController::redoText() const {
    const UndoStep* redo = m_history.nextRedo();
    return redo ? QStringLiteral("&Redo %1")
                      .arg(QString(redo->caption).replace(u'&', QStringLiteral("&&")))
                : QStringLiteral("&Redo");
}

void DeviceController::tellHistory() {
    const UndoStep* undo = m_history.nextUndo();
    const UndoStep* redo = m_history.nextRedo();
    Q_EMIT undoChanged(undo != nullptr, redo != nullptr, undo ? undo->caption : QString(),
                       redo ? redo->caption : QString());
}

} // namespace veskar
