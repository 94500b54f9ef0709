#include "control/device_controller.h"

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
    m_link.onReport = [this](bool first) {
        if (!std::exchange(m_reported, true))
            Q_EMIT reportedChanged(true);
        Q_EMIT reportArrived(first);
    };
    m_link.onConnectionReset = [this] {
        m_history.clear();
        tellHistory();
        if (std::exchange(m_reported, false))
            Q_EMIT reportedChanged(false);
    };
    m_link.onOperatorChange = [this](int item, int before, int after) {
        recordStep(changeStep(item, before, after, m_link.confirmed()));
    };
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
