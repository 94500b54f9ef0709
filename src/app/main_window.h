#pragma once

#include "app/command_line.h"
#include "app/device_page.h"
#include "control/device_controller.h"
#include "link/device_link.h"
#include "link/event_log.h"
#include "panel/panel.h"
#include "presets/preset_file.h"
#include "presets/preset_slot.h"
#include "protocol/channels.h"
#include "settings/panel_settings.h"

#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;

namespace veskar {

class CompareWindow;
class RestoreBar;
class DeviceChangeLook;
class EventLogWindow;
class HelpDialog;
class RemoteBridge;
class SceneDock;
class UndoKeys;

// The main window: the shell around the device's page (menus, docks, the
// event log, dialogs, the restore bar and the remote bridge).
class VESKAR24form : public QMainWindow {
    Q_OBJECT
public:
    explicit VESKAR24form(Prompts& prompts, QWidget* parent = nullptr);
    ~VESKAR24form() override;

    // The page of the device this window shows, which is its controller's Panel.
    DevicePage& page() { return *m_page; }
    const DevicePage& page() const { return *m_page; }
    operator Panel&() { return *m_page; }
    operator const Panel&() const { return *m_page; }
    // The page's, for the tests and the shell's own handlers.
    int crosspointValue(int k) const { return m_page->crosspointValue(k); }
    void setCrosspointValue(int k, int value) { m_page->setCrosspointValue(k, value); }
    int gainEntry(int g) const { return m_page->gainEntry(g); }
    void setGainEntry(int g, int entry) { m_page->setGainEntry(g, entry); }
    QString channelName(int n) const { return m_page->channelName(n); }
    void setChannelName(int n, const QString& name) { m_page->setChannelName(n, name); }
    QString sentText() const { return m_page->sentText(); }
    void setSentText(const QString& text) { m_page->setSentText(text); }
    void setReceivedText(const QString& text) { m_page->setReceivedText(text); }
    QString receivedText() const { return m_page->receivedText(); }
    void setFileMenuEnabled(bool enabled);
    void LockMatrix() { m_page->LockMatrix(); }
    void UnlockMatrix() { m_page->UnlockMatrix(); }
    ProgramVariables& variables() { return m_page->variables(); }
    const ProtectedOutputs& protectedOutputs() const { return m_control.protectedOutputs(); }
    void showNote(const QString& note) { m_page->showNote(note); }
    const QString& lastNote() const { return m_page->lastNote(); }

    DeviceLink& link() { return m_link; }
    // The device this window shows: its link, steps and rules.
    DeviceController& controller() { return m_control; }
    const DeviceController& controller() const { return m_control; }
    // Remote control over OSC: Device > Remote Control..., off by default.
    RemoteBridge& remote() { return *m_remote; }
    // Every event of the link and every change, with who made it.
    EventLog& eventLog() { return m_log; }
    // Who the steps made while it lives come from, for the log.
    class OriginScope : public DeviceController::OriginScope {
    public:
        OriginScope(VESKAR24form& window, Origin origin, const QString& who = {})
            : DeviceController::OriginScope(window.m_control, origin, who) {}
    };
    // Writes a line to the event log in the name of the current origin.
    void logStep(const QString& text) { m_control.logStep(text); }
    PresetSlot& presetSlot() { return m_control.presetSlot(); }
    HelpDialog* helpWindow() const;

    // Menu and button actions, public so tests drive exactly what a click does.
    void showHelp();
    void showAbout();
    void loadPresetWithAddress();
    void loadPresetWithoutAddress();
    void savePreset();
    void refreshFromDevice();
    // Acts on the command line once the window shows: the address, Connect,
    // and a preset loaded once the device has reported.
    void startFrom(const CommandLine& line);
    void compareWithPreset();
    // The window Compare opens, for a preset already read.
    void showComparison(const QString& title, const PresetSetting& preset);
    void recallChangesOnly();
    // Edit: take back the last confirmed step, or make it again.
    void undo();
    void redo();
    // Protects an output (1..24), or stops protecting it.
    void toggleProtection(int output);
    // The protections of the device in the address box were damaged and the
    // operator has not yet said they were checked: no remote change is taken.
    bool protectionsUnchecked() const { return m_control.protectionsUnchecked(); }
    // Edit > Protections Checked.
    void protectionsChecked();
    // Device: Follow Device and Reconnect Automatically, kept in the settings.
    void setFollowDevice(bool on);
    void setReconnectAutomatically(bool on);
    // --follow and --reconnect: on for this run, the settings left as they are.
    void applyRunOptions(const CommandLine& line);
    // What is kept between runs, with this run's own options on top.
    PanelSettings& settings() { return m_settings; }
    // Whether a crosspoint box or gain list (PendingChanges numbering) shows
    // the "changed on the device" look.
    bool isShownChangedOnDevice(int item) const;
    // The bar that offers the last known setting of a device that differs.
    RestoreBar* restoreBar() const;
    // Its two buttons.
    void restoreLastKnown();
    void keepDeviceSetting();
    CompareWindow* compareWindow() const;
    // View: the event log's window, made on first use.
    void showEventLog();
    EventLogWindow* eventLogWindow() const;

    // View > Scenes: a cue list of the preset files (*.vsk) of a folder. The
    // window's Go, Next and Previous and the remote control both call these.
    // The list is read from its folder on first use.
    // Go recalls the selected scene as File > Recall Changes Only does (only
    // what differs, in the safe order, checked afterwards, protected outputs
    // kept) as one undo step, and then selects the scene after it. False when
    // nothing is selected, or the recall was refused or did not finish.
    bool sceneGo(Origin origin);
    // Move the selection, recalling nothing.
    void sceneNext();
    void scenePrevious();
    // Recalls the scene of that name (its file name without ".vsk") as Go
    // does, and selects the scene after it. False when it was refused (no
    // such scene, no device that has reported, a file that fails the check,
    // a preset already on its way) or did not finish, with why in *error
    // when given. A refusal shows its message box only for Origin::Window;
    // the recall itself shows its usual result on the panel.
    bool sceneRecall(const QString& name, Origin origin, QString* error = nullptr);
    // Shows or hides the scene list, as View > Scenes does.
    void setScenesOpen(bool open);
    // --scenes: the list open on this folder for this run, the saved
    // settings left as they are.
    void openScenesForRun(const QString& folder);
    SceneDock* sceneDock() const { return m_sceneDock; }
    // The 1097 x 660 area that holds every control.
    QWidget* clientArea() const { return m_page; }
    QScrollArea* clientScroll() const { return m_scroll; }
    bool isMarked(int k) const { return m_page->isMarked(k); }
    // Whether a crosspoint box or gain list (PendingChanges numbering) shows
    // the pending look.
    bool isShownPending(int item) const { return m_page->isShownPending(item); }

    // The crosspoint boxes, gain lists and name boxes.
    const MatrixControls& controls() const { return m_page->controls(); }
    QLineEdit* txtHost = nullptr;
    QLineEdit* txtPort = nullptr;
    QLineEdit* Text1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QLineEdit* Text4 = nullptr;
    QLabel* IP = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Image1 = nullptr;
    QPushButton* cmdConnect = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command5 = nullptr;
    QMenu* File = nullptr;
    QAction* Open = nullptr;
    QAction* Open1 = nullptr;
    QAction* Save = nullptr;
    QAction* Refresh = nullptr;
    QAction* Compare = nullptr;
    QAction* RecallChanges = nullptr;
    QMenu* Edit = nullptr;
    QAction* UndoAction = nullptr;
    QAction* RedoAction = nullptr;
    QAction* ProtectAction = nullptr;
    QAction* ProtectionsCheckedAction = nullptr;
    QMenu* Device = nullptr;
    QMenu* View = nullptr;
    QAction* EventLogAction = nullptr;
    QAction* RemoteControlAction = nullptr;
    QAction* ScenesAction = nullptr;
    QAction* About = nullptr;
    QAction* Help = nullptr;
    QAction* FollowAction = nullptr;
    QAction* ReconnectAction = nullptr;
    // "read 14:03:27" under the status while the device is followed.
    QLabel* ReadLabel = nullptr;
    // The latest note, or how far the step under way has come.
    QLabel* NoteLine = nullptr;

    static constexpr const char* DefaultHost = DevicePage::DefaultHost;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildMenus();
    void buildEditMenu();
    void buildDeviceMenu();
    void buildViewMenu();
    // Docked on the right where the grown window fits the screen, else floating.
    void placeScenes();
    void saveScene(const QString& name);
    // Opens the scene list at start when it was open when the panel closed.
    void restoreScenes();
    void updateEditMenu();
    // The output whose name, gain list or crosspoint has the focus, or 0.
    int focusedOutput() const;
    void fitToScreen();
    // The client area in a scroll area whose names and gain lists stay in view.
    QScrollArea* buildScrolledClient(bool across, bool down);
    void wireHandlers();
    // The public pointers to the page's controls, which the tests use.
    void adoptPageControls();

    Prompts& m_prompts;
    EventLog m_log;
    PanelSettings m_settings{&m_log};
    // Made before its controller, which works on it; a child of the window.
    DevicePage* m_page;
    DeviceController m_control;
    DeviceLink& m_link;
    // The File items, as buildMenus() made them.
    QList<QAction*> m_fileActions;
    QPointer<HelpDialog> m_help;
    QPointer<CompareWindow> m_compare;
    QPointer<EventLogWindow> m_eventLogWindow;
    SceneDock* m_sceneDock = nullptr;
    // Only on a screen too small for the window: the client area scrolls in it.
    QScrollArea* m_scroll = nullptr;
    // The window's size before it scrolled to make room for the scene list.
    std::optional<QSize> m_sizeWithoutScenes;
    bool m_placed = false;
    UndoKeys* m_undoKeys = nullptr;
    RestoreBar* m_restoreBar = nullptr;
    void wireDeviceOptions();
    // Made last, destroyed first: it listens on the link's hooks.
    std::unique_ptr<RemoteBridge> m_remote;
};

} // namespace veskar
