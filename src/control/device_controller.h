#pragma once

#include "control/protections.h"
#include "control/refusal.h"
#include "control/restore_offer.h"
#include "control/scene_cue.h"
#include "link/device_link.h"
#include "link/event_log.h"
#include "panel/panel.h"
#include "presets/load_preset.h"
#include "presets/preset_slot.h"
#include "presets/preset_start.h"
#include "presets/undo_history.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace veskar {

class PanelSettings;

// One device as the panel drives it: its link and what the device confirmed,
// the steps the operator can take back and how they are composed, and the one
// rule for when a procedure may start. Its Panel shows the device; the window
// and the remote control call it and listen to its signals.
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

    // The panel closes: what it confirmed is kept at once, every wait gives
    // up and nothing more is sent.
    void closing();

    // Connect: the protections kept for the address on the panel are read,
    // and the connect sequence runs as long as its waits take.
    void connectToDevice();

    // The outputs nothing may change (see Protections).
    const ProtectedOutputs& protectedOutputs() const { return m_protections.outputs(); }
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
    void restoreLastKnown();
    void keepDeviceSetting() { m_offer.keep(); }

    // Device: Follow Device and Reconnect Automatically, kept in the settings.
    // Options start off until the settings or the command line turn them on.
    void startOptions();
    void setFollow(bool on);
    void setReconnect(bool on);
    bool follows() const { return m_follow; }
    bool reconnects() const { return m_reconnect; }
    // --follow[=SECONDS] and --reconnect: on for this run, nothing saved.
    void applyRunOptions(bool follow, int followSeconds, bool reconnect);

    // The scene cue: Go recalls the selected scene as File > Recall Changes
    // Only does (only what differs, in the safe order, checked afterwards,
    // protected outputs kept) as one undo step, and selects the scene after
    // it. A refusal shows (as a note, or the panel's own box) only for
    // Origin::Window; the recall shows its usual result on the panel.
    SceneCue& scenes() { return m_scenes; }
    Refused sceneGo(Origin origin);
    // The scene of that name (its file name without ".vsk"), as Go.
    Refused sceneRecall(const QString& name, Origin origin);
    // A Go is under way: its progress shows in the scene list too.
    bool sceneGoing() const { return m_sceneGoing; }
    // One device's part of a Go across devices: an already checked preset
    // recalled as Recall Changes Only does, as one step named `caption`, in
    // the name of `origin`, its progress shown under `progressName`. Refused
    // as busy or not connected before anything is sent; not finished when
    // the link was lost or the panel closed on the way.
    Refused recallChecked(const PresetSetting& preset, const QString& caption, Origin origin,
                          const QString& progressName);

    // The device has reported on this connection: its routing is on the
    // panel and what it confirmed is known.
    bool reported() const { return m_reported; }
    // What a click or a remote change may be sent to now.
    bool acceptsChanges() const { return m_link.isConnected() && m_reported; }

    // Who the steps made while a scope lives come from, for the log: the
    // window's own gestures unless a scope says otherwise. `who` adds a
    // detail, such as a remote sender's address.
    Origin origin() const { return m_origin; }
    class OriginScope {
    public:
        OriginScope(DeviceController& controller, Origin origin, const QString& who = {})
            : m_controller(controller), m_origin(controller.m_origin),
              m_who(controller.m_originDetail) {
            controller.m_origin = origin;
            controller.m_originDetail = who;
        }
        ~OriginScope() {
            m_controller.m_origin = m_origin;
            m_controller.m_originDetail = m_who;
        }
        OriginScope(const OriginScope&) = delete;
        OriginScope& operator=(const OriginScope&) = delete;

    private:
        DeviceController& m_controller;
        Origin m_origin;
        QString m_who;
    };
    // Writes a line to the event log in the name of the current origin.
    void logStep(const QString& text);
    // While one lives, nobody sits at the panel for what runs (a remote
    // command): its Panel tells as notes what it would show in a box.
    class UnattendedScope {
    public:
        explicit UnattendedScope(DeviceController& controller) : m_controller(controller) {
            ++m_controller.m_unattended;
        }
        ~UnattendedScope() { --m_controller.m_unattended; }
        UnattendedScope(const UnattendedScope&) = delete;
        UnattendedScope& operator=(const UnattendedScope&) = delete;

    private:
        DeviceController& m_controller;
    };
    bool unattended() const { return m_unattended > 0; }
    // What the step under way is called in its progress ("Scene 2"), or empty.
    const QString& stepName() const { return m_stepName; }

    // Runs a load or a recall; what the device confirmed is one step, named
    // by what it returns. Its progress is shown under `progressName` when
    // given. The step starts where the procedure found the device, or at
    // `from` when given (a start that connects first); nothing in `from`
    // records no step.
    using StepProcedure = std::function<std::optional<QString>()>;
    void runAsStep(const StepProcedure& procedure, const QString& progressName = {},
                   const std::optional<MatrixSetting>* from = nullptr);
    // File: Load Preset (with its address or without), Recall Changes Only
    // and Save Preset, each a step of its own unless a preset is on its way.
    void loadPreset(PresetAddress address);
    void recallChangesOnly();
    void savePreset();
    // The start from the command line: the address, Connect (pressed by
    // `pressConnect`, as the operator would), and a preset once the device
    // has reported, as one step from what it first reported.
    void startFrom(const PresetStart& start, const std::function<void()>& pressConnect);
    // Refresh from Device: asks for the report, or says "Please Connect".
    Refused refresh();
    // Edit: take back the last confirmed step, or make it again. Refused
    // with a note while busy; Nothing to undo, told nowhere, when there is
    // no step once the changes still owed an answer have been answered.
    Refused undo();
    Refused redo();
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
    // What mayStart() answers may have changed; `busy` as busy() says.
    void busyChanged(bool busy);
    void fileItemsChanged(bool open);

private:
    void recordStep(UndoStep step);
    Refused takeStep(bool back);
    void tellHistory();

    void tellFromPanel(const QString& note);
    // Says busyChanged() when an answer of mayStart() changed.
    void tellBusy();

    Panel& m_panel;
    // Into the panel's log, naming this device once it has a name.
    EventLog m_log;
    PanelSettings& m_settings;
    DeviceLink m_link;
    Protections m_protections;
    RestoreOffer m_offer;
    SceneCue m_scenes;
    bool m_sceneGoing = false;
    bool m_follow = false;
    bool m_reconnect = false;
    int m_followSeconds;
    PresetSlot m_slot;
    UndoHistory m_history;
    // Steps run inside the procedure under way, named in its step.
    QStringList m_innerSteps;
    // The stack the procedure under way runs on (ProcedureStacks::StackId).
    const void* m_stepStack = nullptr;
    Origin m_origin = Origin::Window;
    QString m_originDetail;
    int m_unattended = 0;
    QString m_stepName;
    bool m_reported = false;
    bool m_fileItemsOpen = false;
    // What mayStart() answered when last told: a File item, a step of its own.
    std::pair<bool, bool> m_busyTold{false, false};
    // Remote changes still owed their answer: item -> (sender, value).
    std::map<int, std::pair<QString, int>> m_claims;
};

} // namespace veskar
