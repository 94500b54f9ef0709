#pragma once

#include "control/actor.h"
#include "control/actor_panel.h"
#include "control/protections.h"
#include "control/refusal.h"
#include "control/restore_offer.h"
#include "control/scene_cue.h"
#include "control/watched_panel.h"
#include "link/device_link.h"
#include "link/event_log.h"
#include "panel/panel.h"
#include "presets/load_preset.h"
#include "presets/preset_slot.h"
#include "presets/preset_start.h"
#include "presets/recall_pipeline.h"
#include "presets/undo_history.h"
#include "settings/panel_settings.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace veskar {

// One device as the panel drives it: its link and what the device confirmed,
// the steps the operator can take back and how they are composed, and the one
// rule for when a procedure may start. Its Panel shows the device; the window
// and the remote control call it and listen to its signals.
//
// Every procedure is a coroutine the controller runs: it starts at the call,
// returns to the caller at its first wait, and awaits its device alone. The
// task a call returns may be dropped (the procedure goes on) or awaited.
// closing() ends every wait, so each procedure ends there and none outlives
// the controller.
class DeviceController : public QObject {
    Q_OBJECT
public:
    DeviceController(Panel& panel, EventLog& log, PanelSettings& settings,
                     QObject* parent = nullptr);
    ~DeviceController() override;

    DeviceLink& link() { return m_link; }
    const DeviceLink& link() const { return m_link; }
    PresetSlot& presetSlot() { return m_slot; }
    EventLog& eventLog() { return m_log; }
    Panel& panel() { return m_panel; }

    // What the operator or a controller may start.
    enum class Procedure { Load, Recall, Save, Compare, Undo, Redo, Restore, Go, Remote };
    // The one rule: nothing starts while a preset is on its way to the
    // device. A step of its own (undo, redo, a restore, a Go, a remote
    // command) also waits for any procedure or connect under way: it would
    // send to a device that has not settled. A File item chosen while a load
    // lets the device settle joins that load's step instead.
    Refused mayStart(Procedure procedure) const;
    // A File item may start: false, with the refusal as a note, when not.
    bool startsFileItem(Procedure procedure);
    // A step of its own (undo, a restore, a Go, a remote command) is refused now.
    bool busy() const { return mayStart(Procedure::Go).has_value(); }
    // The File items wait for the device's routing: what the Panel was last
    // told (Panel::setFileMenuEnabled), which it passes on here.
    bool fileItemsOpen() const { return m_fileItemsOpen; }
    void setFileItemsOpen(bool open);

    // The panel closes or the device is removed: what it confirmed is kept at
    // once, every wait gives up (its procedure ends) and nothing more is sent.
    void closing();
    // Procedures started and not yet ended.
    int running() const { return m_running; }

    // Connect: the address on the panel is read as the connection reaches
    // it (a host name looked up first), and refused with its reason when it
    // is no device's or another listed device's; else the protections kept
    // for the device are read and the connect sequence starts. The task
    // ends with it.
    QCoro::Task<> connectToDevice();
    // The device of the latest connect, else the one a numeric address in
    // the box names, else nothing (a host name not yet looked up).
    std::optional<DeviceIdentity> device() const;
    // Why `device` is another device of the panel already ("localhost
    // (127.0.0.1) is the device FOH of this panel"); empty when it is none.
    // Given by the panel's DeviceSet.
    std::function<QString(const DeviceIdentity& device)> deviceTaken;

    // The outputs nothing may change (see Protections).
    const ProtectedOutputs& protectedOutputs() const { return m_protections.outputs(); }
    // The one check every change command of this device passes.
    ProtectionGate protectionGate() const { return m_protections.gate(); }
    // A damaged protections file holds back every remote change until checked.
    bool protectionsUnchecked() const { return m_protections.unchecked(); }
    Protections& protections() { return m_protections; }
    void toggleProtection(int output);
    // Edit > Protections Checked.
    void protectionsChecked();

    // The last known setting and the offer to restore it.
    const RestoreOffer& restoreOffer() const { return m_offer; }
    // Sends what the offer counted, as one step; without an offer or a
    // link, keeps the device's setting instead.
    QCoro::Task<> restoreLastKnown(Actor actor = {});
    void keepDeviceSetting() { m_offer.keep(); }

    // Device: Follow Device and Reconnect Automatically, this device's own,
    // kept in the settings under `key` (its name). Options start off until
    // the settings or the command line turn them on.
    void setOptionsKey(DeviceOptionsKey key) { m_optionsKey = std::move(key); }
    const DeviceOptionsKey& optionsKey() const { return m_optionsKey; }
    void startOptions();
    void setFollow(bool on);
    void setReconnect(bool on);
    bool follows() const { return m_follow; }
    bool reconnects() const { return m_reconnect; }
    // --follow[=SECONDS] and --reconnect: on for this run, nothing saved;
    // the settings then hold them for every device the run adds.
    void applyRunOptions(bool follow, int followSeconds, bool reconnect);

    // The scene cue: Go recalls the selected scene as File > Recall Changes
    // Only does (only what differs, in the safe order, checked afterwards,
    // protected outputs kept) as one undo step, and selects the scene after
    // it. A refusal shows (as a note, or the panel's own box) only for
    // the window; the recall shows its usual result on the panel. A refusal
    // before anything is sent is known when the call returns.
    SceneCue& scenes() { return m_scenes; }
    QCoro::Task<Refused> sceneGo(Actor actor);
    // The scene of that name (its file name without ".vsk"), as Go.
    QCoro::Task<Refused> sceneRecall(QString name, Actor actor);
    // A Go is under way: its progress shows in the scene list too.
    bool sceneGoing() const { return m_sceneGoing; }
    // One device's part of a Go across devices: an already checked preset
    // recalled as Recall Changes Only does, as one step named `caption`, in
    // the name of `origin`, its progress shown under `progressName`. Refused
    // as busy or not connected before anything is sent; not finished when
    // the link was lost or the panel closed on the way; still differing when
    // the device's report, read again at the end, does not hold the preset
    // (but for what its protected outputs kept).
    QCoro::Task<Refused> recallChecked(PresetSetting preset, QString caption, Actor actor,
                                       QString progressName);

    // A setting is on its way to the device (the loading notice shows), and
    // how far it has come where its procedure says: `done` of `total`
    // commands answered, 0 of 0 until it does.
    bool loading() const { return m_loading; }
    std::size_t progressDone() const { return m_progress.first; }
    std::size_t progressTotal() const { return m_progress.second; }

    // The device has reported on this connection: its routing is on the
    // panel and what it confirmed is known.
    bool reported() const { return m_reported; }
    // What a click or a remote change may be sent to now.
    bool acceptsChanges() const { return m_link.isConnected() && m_reported; }

    // Writes a line to the event log in the actor's name.
    void logStep(const Actor& actor, const QString& text);
    // The Panel a procedure of this actor sees (it lives in the procedure's
    // frame): its notes logged in the actor's name, its boxes notes when
    // nobody sits at the panel for it.
    ActorPanel panelFor(const Actor& actor);
    // Shows a note on the device's Panel in the actor's name.
    void noteFor(const Actor& actor, const QString& note);
    // The Panel logs each note it shows here: in the name of whoever's note
    // it is (noteFor()), the window's otherwise.
    void logNote(const QString& text) { logStep(m_noteActor, text); }
    // What the step under way is called in its progress ("Scene 2"), or empty.
    const QString& stepName() const { return m_stepName; }

    // Runs a load or a recall; what the device confirmed is one step, named
    // by what it returns, in the actor's name. Its progress is shown under
    // `progressName` when given. The step starts where the procedure found
    // the device, or at `*from` when given (a start that connects first;
    // the caller keeps it alive); nothing in `*from` records no step. One
    // started while another's step is open (a recall chosen while a load
    // lets the device settle) joins that step, which is recorded once every
    // procedure in it has ended.
    using StepProcedure = std::function<QCoro::Task<std::optional<QString>>()>;
    QCoro::Task<> runAsStep(StepProcedure procedure, Actor actor, QString progressName = {},
                            const std::optional<MatrixSetting>* from = nullptr);
    // File: Load Preset (with its address or without), Recall Changes Only
    // and Save Preset, each a step of its own unless a preset is on its way.
    QCoro::Task<> loadPreset(PresetAddress address);
    QCoro::Task<> recallChangesOnly();
    QCoro::Task<> savePreset();
    // The preset file last loaded on this device from the File menu or saved
    // from it; empty before any. A patch sheet names it.
    const QString& presetFile() const { return m_presetFile; }
    // The start from the command line: the address, Connect (pressed by
    // `pressConnect`, as the operator would; its task ends with the connect
    // sequence), and a preset once the device has reported, as one step from
    // what it first reported.
    QCoro::Task<> startFrom(PresetStart start, std::function<QCoro::Task<>()> pressConnect);
    // Refresh from Device: asks for the report, or says "Please Connect".
    Refused refresh(const Actor& actor = {});
    // Edit: take back the last confirmed step, or make it again. Refused
    // with a note while busy; Nothing to undo, told nowhere, when there is
    // no step once the changes still owed an answer have been answered.
    QCoro::Task<Refused> undo(Actor actor = {});
    QCoro::Task<Refused> redo(Actor actor = {});
    bool canUndo() const { return m_history.nextUndo() != nullptr; }
    bool canRedo() const { return m_history.nextRedo() != nullptr; }
    // "&Undo Input D12 to Output A3 on"; "&Undo" when there is none.
    QString undoText() const;
    QString redoText() const;

    // A remote sender asked for this change of a control: once the device
    // has answered it with that value, its step is taken in the sender's
    // name. A change not sent after all, or remote control turned off, drops
    // the claim.
    void claimChange(int item, int value, const QString& sender);
    void dropClaim(int item);
    void dropClaims();

Q_SIGNALS:
    // The history changed: what Undo and Redo would take, with their captions
    // (empty when there is none).
    void undoChanged(bool canUndo, bool canRedo, const QString& undoCaption,
                     const QString& redoCaption);
    // A step was recorded: a change confirmed, a load, a recall, a restore.
    void stepRecorded();
    // A step was recorded, taken back or made again, by `origin`.
    void stepTaken(Origin origin);
    void reportedChanged(bool reported);
    // Each report once it is on the panel; `first` for a connection's first.
    void reportArrived(bool first);
    // Controls (PendingChanges numbering) a followed report found changed on
    // the device by someone else.
    void changedOnDevice(const std::vector<int>& items);
    // What the last Go did: "Scene 2: done", "Scene 2: did not finish".
    void sceneProgress(const QString& text);
    // A scene's recall ran to its end.
    void sceneRecalled(const QString& name);
    void followChanged(bool on);
    void reconnectChanged(bool on);
    // loading() or the progress changed.
    void loadingChanged(bool loading, std::size_t done, std::size_t total);
    // What mayStart() answers may have changed; `busy` as busy() says.
    void busyChanged(bool busy);
    void fileItemsChanged(bool open);

private:
    void recordStep(UndoStep step, const Actor& actor);
    QCoro::Task<Refused> takeStep(bool back, Actor actor);
    QCoro::Task<Refused> recallScene(QString name, Actor actor);
    QCoro::Task<> restoreProcedure(Actor actor);
    QCoro::Task<std::optional<QString>> restoreSteps(Panel& panel, DifferenceOutcome& outcome,
                                                     PresetSetting known);
    QCoro::Task<std::optional<QString>> sceneSteps(Panel& panel, bool& finished, std::size_t& left,
                                                   QString path, QString name);
    QCoro::Task<std::optional<QString>> checkedSteps(Panel& panel,
                                                     std::optional<DifferenceOutcome>& outcome,
                                                     PresetSetting preset, QString caption);
    QCoro::Task<Refused> recallCheckedSteps(PresetSetting preset, QString caption, Actor actor,
                                            QString progressName);
    QCoro::Task<> startSteps(PresetStart start, std::function<QCoro::Task<>()> pressConnect);
    QCoro::Task<> connectSteps();
    QCoro::Task<bool> firstReport(std::optional<MatrixSetting>& before);
    // Runs a procedure as the controller's own: counted while it runs, and an
    // exception it throws is logged and taken as `failed`, never lost.
    template <typename T> QCoro::Task<T> owned(QCoro::Task<T> procedure, T failed);
    QCoro::Task<> owned(QCoro::Task<> procedure);
    void tellHistory();

    void tellFromPanel(const QString& note);
    // Says busyChanged() when an answer of mayStart() changed.
    void tellBusy();

    void loadingShown(bool visible);
    void progressShown(std::size_t done, std::size_t total);

    // What everything below is given as the device's Panel.
    WatchedPanel m_watched;
    Panel& m_panel;
    // Whose note the Panel shows now; never set across a wait.
    Actor m_noteActor;
    // Into the panel's log, naming this device once it has a name.
    EventLog m_log;
    PanelSettings& m_settings;
    DeviceLink m_link;
    Protections m_protections;
    RestoreOffer m_offer;
    SceneCue m_scenes;
    bool m_sceneGoing = false;
    DeviceOptionsKey m_optionsKey;
    bool m_follow = false;
    bool m_reconnect = false;
    int m_followSeconds;
    PresetSlot m_slot;
    QString m_presetFile;
    UndoHistory m_history;
    // Steps run inside the procedure under way, named in its step.
    QStringList m_innerSteps;
    // Procedures that joined the open step and have not ended.
    int m_joined = 0;
    int m_running = 0;
    QString m_stepName;
    bool m_reported = false;
    bool m_loading = false;
    std::pair<std::size_t, std::size_t> m_progress{0, 0};
    bool m_fileItemsOpen = false;
    // A host name is being looked up for Connect: a second press waits for it.
    bool m_lookingUp = false;
    // What mayStart() answered when last told: a File item, a step of its own.
    std::pair<bool, bool> m_busyTold{false, false};
    // Remote changes still owed their answer: item -> (sender, value).
    std::map<int, std::pair<QString, int>> m_claims;
};

} // namespace veskar
