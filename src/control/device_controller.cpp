#include "control/device_controller.h"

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

DeviceController::DeviceController(Panel& panel, EventLog& log, QObject* parent)
    : QObject(parent), m_panel(panel), m_log(log), m_link(panel) {
    m_link.setLog(&m_log);
    connect(&m_link, &DeviceLink::reported, this, [this](bool first) {
        if (!std::exchange(m_reported, true))
            Q_EMIT reportedChanged(true);
        Q_EMIT reportArrived(first);
    });
    connect(&m_link, &DeviceLink::connectionReset, this, [this] {
        // Whatever was owed is never answered now.
        m_claims.clear();
        m_history.clear();
        tellHistory();
        if (std::exchange(m_reported, false))
            Q_EMIT reportedChanged(false);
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
