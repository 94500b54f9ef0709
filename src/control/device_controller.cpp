/*
 * Builds one device's controller around a WatchedPanel that reports the loading notice and
 * progress. The link's signals are wired into the restore offer, the undo history and the remote
 * claims, and the busy, loading and history signals only go out on a real change. Procedures run
 * through owned(), which counts them and logs what they throw. Notes pass through noteFor(), which
 * sets m_noteActor only for the synchronous showNote call, so logNote() names the right actor.
 */
#include "control/device_controller.h"

#include "link/device_lookup.h"
#include "presets/undo_history.h"
#include "protocol/control_id.h"
#include "settings/panel_settings.h"

#include <QScopeGuard>

#include <exception>
#include <utility>

namespace veskar {

namespace {

// Names a procedure in a busy refusal; the empty return is reached only for a value outside the
// enum.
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

// The File items: the only procedures mayStart() lets start while the link is in a procedure or
// connecting, so they can join that step.
bool isFileItem(DeviceController::Procedure procedure) {
    using P = DeviceController::Procedure;
    return procedure == P::Load || procedure == P::Recall || procedure == P::Save ||
           procedure == P::Compare;
}

} // namespace

// m_watched is declared before m_panel, which refers to it, so the link and the offer are given
// the watched panel and everything they show passes through it.
DeviceController::DeviceController(Panel& panel, EventLog& log, PanelSettings& settings,
                                   QObject* parent)
    : QObject(parent),
      m_watched(
          panel, [this](bool visible) { loadingShown(visible); },
          [this](std::size_t done, std::size_t total) { progressShown(done, total); }),
      m_panel(m_watched), m_log(log, QString()), m_settings(settings), m_link(m_panel),
      m_protections(settings), m_offer(m_panel, m_link, m_log, settings), m_scenes(settings),
      m_followSeconds(settings.followSeconds()) {
    m_link.setLog(&m_log);
    // Whatever goes to the device passes its protections, kept for it.
    m_link.setGate([this] { return m_protections.gate(); });
    // A change in the preset slot or in the link's state may change what mayStart() answers, so
    // both tell it again.
    m_slot.onChange([this] { tellBusy(); });
    connect(&m_link, &DeviceLink::stateChanged, this, [this] { tellBusy(); });
    // reportedChanged(true) goes out only for the first report since the last reset; every report
    // still goes out as reportArrived.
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
    // Each item's caption takes its value from the setting the report brought; fromItem's result
    // is dereferenced, so every item here must name a control.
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
                // A change a remote sender asked for is taken in its name;
                // any other is the operator's own click.
                Actor actor = Actor::window();
                // A claim serves once: it is erased whether or not the value matches. If a sender
                // asked for 5 and the device answered 3, the step is the window's.
                if (const auto claim = m_claims.find(control.item()); claim != m_claims.end()) {
                    const auto [sender, asked] = claim->second;
                    m_claims.erase(claim);
                    if (asked == after)
                        actor = Actor::remote(sender);
                }
                recordStep(changeStep(control.item(), before, after, m_link.confirmed()), actor);
            });
}

// A later claim on the same item replaces the earlier one.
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

// The offer is told first, so what the device confirmed is kept before shutdown ends the link's
// waits.
void DeviceController::closing() {
    m_offer.closing();
    m_link.shutdown();
}

void DeviceController::tellFromPanel(const QString& note) {
    noteFor(Actor::panel(), note); // logged as it shows
}

// The previous actor is put back afterwards, so nested calls each restore the one before.
void DeviceController::noteFor(const Actor& actor, const QString& note) {
    // Only for the call: the Panel logs the note before it returns.
    const Actor was = std::exchange(m_noteActor, actor);
    m_panel.showNote(note);
    m_noteActor = was;
}

// The note callback captures this, so the ActorPanel must not outlive the controller.
ActorPanel DeviceController::panelFor(const Actor& actor) {
    return ActorPanel(m_panel, actor,
                      [this](const Actor& who, const QString& note) { noteFor(who, note); });
}

// Runs as an owned procedure, so it counts in running() and a throw is logged.
QCoro::Task<> DeviceController::connectToDevice() {
    return owned(connectSteps());
}

// Only a real press reads the protections again: one while nothing connects, or one that takes
// over a reconnect try.
QCoro::Task<> DeviceController::connectSteps() {
    // A press while a sequence runs is the link's to ignore; a reconnect try
    // the press takes over is a connect of the operator's too.
    const bool pressed = !m_link.connecting() || m_link.trying();
    if (m_lookingUp)
        co_return;
    // Named before the co_await: gcc 12 mishandles temporaries inside one.
    const QString typed = m_panel.hostText();
    const QString port = m_panel.portText();
    m_lookingUp = true;
    // The guard clears m_lookingUp if the coroutine is destroyed during the await; on a normal
    // return it is dismissed and cleared by hand.
    auto lookedUp = qScopeGuard([this] { m_lookingUp = false; });
    const DeviceLookup found =
        co_await lookUpDevice(typed, port, m_link.waits(), m_link.timings().lookupWaitMs);
    lookedUp.dismiss();
    m_lookingUp = false;
    if (found.cancelled)
        co_return;
    // Refused before anything changes: a link up stays up.
    QString refused = found.refusal;
    // With a device found, deviceTaken's answer replaces the look-up's refusal; an empty answer
    // lets the connect go on.
    if (found.device && deviceTaken)
        refused = deviceTaken(*found.device);
    if (!found.device || !refused.isEmpty()) {
        // As an attempt that found no device ends, where none is up.
        if (!m_link.isConnected() && !m_link.connecting())
            m_panel.setStatusCaption(QStringLiteral("Not connected"));
        tellFromPanel(QStringLiteral("Not connected: %1").arg(refused));
        co_return;
    }
    // The outputs protected on this device, however its address is spelt.
    if (pressed)
        if (const QString note = m_protections.readFor(*found.device, typed); !note.isEmpty())
            tellFromPanel(note);
    co_await m_link.ConnectSequence(*found.device);
}

std::optional<DeviceIdentity> DeviceController::device() const {
    if (m_link.device())
        return m_link.device();
    return numericDevice(m_panel.hostText(), m_panel.portText());
}

// A true from requestStatus means no refusal. Otherwise the prompt goes through the actor's panel,
// so an unattended caller gets a note rather than a box.
Refused DeviceController::refresh(const Actor& actor) {
    if (m_link.requestStatus())
        return std::nullopt;
    panelFor(actor).prompts().message(QStringLiteral("Please Connect"));
    return Refusal::notConnected();
}

// The scope guard decrements m_running however the procedure ends, a throw included; after a
// throw, `failed` is returned.
template <typename T> QCoro::Task<T> DeviceController::owned(QCoro::Task<T> procedure, T failed) {
    ++m_running;
    const auto ended = qScopeGuard([this] { --m_running; });
    try {
        co_return co_await procedure;
    } catch (const std::exception& e) {
        m_log.write(Origin::Panel, QStringLiteral("a procedure failed: %1").arg(e.what()));
    } catch (...) {
        m_log.write(Origin::Panel, QStringLiteral("a procedure failed"));
    }
    co_return failed;
}

QCoro::Task<> DeviceController::owned(QCoro::Task<> procedure) {
    ++m_running;
    const auto ended = qScopeGuard([this] { --m_running; });
    try {
        co_await procedure;
    } catch (const std::exception& e) {
        m_log.write(Origin::Panel, QStringLiteral("a procedure failed: %1").arg(e.what()));
    } catch (...) {
        m_log.write(Origin::Panel, QStringLiteral("a procedure failed"));
    }
}

// Explicitly instantiated for Refused, since the template's body is only in this file.
template QCoro::Task<Refused> DeviceController::owned(QCoro::Task<Refused>, Refused);

// The toggle's result is shown as a note, which the Panel logs. The device is named by the numeric
// address in the boxes, or by nothing for a host name.
void DeviceController::toggleProtection(int output) {
    // logged as it shows
    m_panel.showNote(
        m_protections.toggle(output, numericDevice(m_panel.hostText(), m_panel.portText())));
}

void DeviceController::protectionsChecked() {
    m_log.write(Origin::Window, m_protections.checked());
}

// setFollow and setReconnect act only on a change, so an option that is already off stays silent
// here.
void DeviceController::startOptions() {
    setFollow(m_settings.follow(m_optionsKey));
    setReconnect(m_settings.reconnect(m_optionsKey));
}

void DeviceController::setFollow(bool on) {
    if (on == m_follow)
        return;
    m_follow = on;
    m_settings.setFollow(m_optionsKey, on);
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
    m_settings.setReconnect(m_optionsKey, on);
    m_link.setReconnect(on);
    m_log.write(Origin::Window, on ? QStringLiteral("Reconnect Automatically on")
                                   : QStringLiteral("Reconnect Automatically off"));
    Q_EMIT reconnectChanged(on);
}

// If Follow is already on, setFollow(true) returns early, so the run's interval is sent to the
// link first. If Follow is off, setFollow(true) turns it on with that interval.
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

// A busy slot refuses everything, while a procedure or connect under way refuses all but File
// items. For example, Undo while connecting is refused as busy, but Load is allowed.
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

// Signals when either answer changes, the File item one (Load) or the own-step one (Go), and
// passes the latter.
void DeviceController::tellBusy() {
    const std::pair answers{mayStart(Procedure::Load).has_value(), busy()};
    if (std::exchange(m_busyTold, answers) != answers)
        Q_EMIT busyChanged(answers.second);
}

// Each call resets the progress to 0 of 0, and it signals only when the visibility or the progress
// actually changed.
void DeviceController::loadingShown(bool visible) {
    // Each showing is a new setting on its way: its progress starts again.
    const std::pair<std::size_t, std::size_t> none{0, 0};
    if (visible == m_loading && m_progress == none)
        return;
    m_loading = visible;
    m_progress = none;
    Q_EMIT loadingChanged(m_loading, 0, 0);
}

void DeviceController::progressShown(std::size_t done, std::size_t total) {
    const std::pair<std::size_t, std::size_t> now{done, total};
    if (std::exchange(m_progress, now) != now)
        Q_EMIT loadingChanged(m_loading, done, total);
}

void DeviceController::setFileItemsOpen(bool open) {
    if (std::exchange(m_fileItemsOpen, open) != open)
        Q_EMIT fileItemsChanged(open);
}

// An actor's detail, such as a sender's address, leads the line when it has one.
void DeviceController::logStep(const Actor& actor, const QString& text) {
    m_log.write(actor.origin, actor.who.isEmpty() ? text : actor.who + QLatin1Char(' ') + text);
}

// A caption "A&B" becomes "&Undo A&&B", which a menu shows as "Undo A&B".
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
