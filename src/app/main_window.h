#pragma once

#include "app/command_line.h"
#include "app/device_dialogs.h"
#include "app/device_page.h"
#include "app/offline_dialogs.h"
#include "control/device_controller.h"
#include "control/device_set.h"
#include "link/device_link.h"
#include "link/event_log.h"
#include "panel/panel.h"
#include "presets/preset_file.h"
#include "presets/preset_slot.h"
#include "protocol/channels.h"
#include "settings/device_list.h"
#include "settings/panel_settings.h"

#include <QCoro/QCoroTask>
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
class QPrinter;
class QMenu;
class QScrollArea;
class QTabBar;
class QToolBar;

namespace veskar {

class CompareWindow;
class PresetsCompareWindow;
class DeviceStrip;
class EventLogWindow;
class HelpDialog;
class OfflinePage;
class RemoteBridge;
class SceneDock;

// The main window: the shell around the device's page (menus, docks, the
// event log, dialogs and the remote bridge). It reads nothing of the page's
// widgets: it asks the page or its controller, and follows the controller's
// signals.
class VESKAR24form : public QMainWindow {
    Q_OBJECT
public:
    // `devicesForRun`, when given, are the devices of this run in place of
    // the list kept (the command line's --host).
    explicit VESKAR24form(Prompts& prompts, QWidget* parent = nullptr,
                          const std::vector<DeviceEntry>& devicesForRun = {});
    ~VESKAR24form() override;

    // The device this window shows: its page (connection bar, grid, gain
    // lists, names), which is the Panel of its controller (its link, steps
    // and rules). Everything the shell does to a device goes through these.
    DevicePage& page() { return *m_devices[shownIndex()]->page; }
    const DevicePage& page() const { return *m_devices[shownIndex()]->page; }
    DeviceController& controller() { return *m_devices[shownIndex()]->control; }
    const DeviceController& controller() const { return *m_devices[shownIndex()]->control; }

    // The panel's devices, in the order of the list kept in the settings; the
    // first is the one a remote address without a name acts on.
    int deviceCount() const { return static_cast<int>(m_devices.size()); }
    DevicePage& page(int index) { return *m_devices.at(static_cast<std::size_t>(index))->page; }
    DeviceController& controller(int index) {
        return *m_devices.at(static_cast<std::size_t>(index))->control;
    }
    DeviceSet& devices() { return m_set; }
    // The row of tabs, from two devices on; none before.
    QTabBar* deviceTabs() const { return m_deviceTabs; }
    // Every device's name and state, from two devices on; none before.
    DeviceStrip* deviceStrip() const { return m_strip; }
    // The device shown, 0 for the first.
    int shownIndex() const {
        return static_cast<std::size_t>(m_shown) < m_devices.size() ? m_shown : 0;
    }
    // Shows the device's page in the window: the menus, Undo and the keys
    // act on it from then on.
    void showDevice(int index);
    // Device > Add Device...: a device at `entry.address` (the port is always
    // 10001) named `entry.name`; the first device, when it has no name yet,
    // is named `firstName`. Empty when done, else why not, in words.
    QString addDevice(const DeviceEntry& entry, const QString& firstName = {});
    // Device > Remove Device: never the first one nor the last, nor while a
    // Go walks the devices. A procedure of its own ends with it.
    QString removeDevice(int index);
    // Device > Edit Device...: its short name and its address, checked
    // against the list. A device that was connected connects at its new
    // address; one that was not waits for Connect there.
    QString editDevice(int index, const DeviceEntry& entry);
    // What Add Device asks: the new device, and the name of the first device
    // (at `firstAddress`, given when it has no name yet), each answer tried
    // with `tryIt` until one is done; false when cancelled. Each of these
    // opens its dialog or box and answers by its signal; tests answer
    // instead of the dialog.
    std::function<QCoro::Task<bool>(QString firstAddress, DeviceTry tryIt)> askNewDevice;
    // What Edit Device asks, from the device as it is `now`.
    std::function<QCoro::Task<bool>(DeviceEntry now, DeviceTry tryIt)> askEditDevice;
    // Whether a connected device may be removed.
    std::function<QCoro::Task<bool>(QString question)> askRemoveDevice;
    // Remote control over OSC: Device > Remote Control..., off by default.
    RemoteBridge& remote() { return *m_remote; }
    // Every event of the link and every change, with who made it.
    EventLog& eventLog() { return m_log; }
    HelpDialog* helpWindow() const;

    // Menu and button actions, public so tests drive exactly what a click
    // does. Each starts its procedure and returns at its first wait; the
    // task ends with it (a test may await it, a menu drops it).
    void showHelp();
    void showAbout();
    QCoro::Task<> loadPresetWithAddress();
    QCoro::Task<> loadPresetWithoutAddress();
    QCoro::Task<> savePreset();
    void refreshFromDevice();
    // Acts on the command line once the window shows: the address, Connect
    // (on every device at once), and a preset loaded once the first device
    // has reported.
    QCoro::Task<> startFrom(CommandLine line);
    QCoro::Task<> compareWithPreset();
    // The window Compare opens, for a preset already read, with its marks on
    // the page shown.
    void showComparison(const QString& title, const PresetSetting& preset);
    QCoro::Task<> recallChangesOnly();
    // File > Export Names... and Import Names...: the names of the page
    // shown as CSV, an import checked whole before any name changes. Neither
    // waits for the device: the names are the panel's own, never sent.
    QCoro::Task<> exportNames();
    QCoro::Task<> importNames();
    // File > Export Patch Sheet... and Print...: the patch sheet of the page
    // shown, as a PDF file or on the printer the system's print dialog
    // (opened with open()) gives once accepted. printPatchSheetOn() lays it
    // on a printer already set up, as Print does then.
    QCoro::Task<> exportPatchSheet();
    void printPatchSheet();
    void printPatchSheetOn(QPrinter& printer);
    // File > Compare Two Presets...: two files chosen in turn, their
    // differences side by side in a window of their own. No device needed.
    QCoro::Task<> compareTwoPresets();
    PresetsCompareWindow* presetsCompareWindow() const;

    // File > Open Preset for Editing...: a preset file as a page of its own,
    // with no device: the same grid, gain lists and names, its edits taken
    // back and made again by Edit > Undo and Redo, and nothing ever sent.
    // Its tab and the window's title name the file ("Offline: show.vsk"). It
    // is none of the panel's devices: not in their list, strip, scenes or
    // remote control. A file already open is shown again.
    QCoro::Task<> openPresetForEditing();
    int offlineCount() const { return static_cast<int>(m_offline.size()); }
    OfflinePage& offlinePage(int index) { return *m_offline.at(static_cast<std::size_t>(index)); }
    // The page of a preset opened for editing that the window shows, or none
    // while a device's page is shown (page() and controller() then keep
    // naming the device shown last).
    OfflinePage* shownOffline() const;
    void showOffline(int index);
    // File > Close Preset, or its tab's close button: with changes not saved
    // it asks first (askUnsaved). True once closed.
    QCoro::Task<bool> closeOffline(int index);
    // File > Send to Device...: the page's setting recalled on a device of the
    // list as Recall Changes Only does (only what differs, in the safe order,
    // protected outputs kept, checked afterwards), as one step of that
    // device's. Refused with a note when the device is not connected or busy.
    QCoro::Task<> sendToDevice();
    // What closing a page with changes not saved asks; tests answer instead.
    std::function<QCoro::Task<UnsavedAnswer>(QString fileName)> askUnsaved;
    // Which device Send to Device sends to, when there are several.
    std::function<QCoro::Task<std::optional<int>>(QString fileName, QStringList devices,
                                                  int current)>
        askSendTarget;

    // Edit: take back the last confirmed step, or make it again.
    QCoro::Task<> undo();
    QCoro::Task<> redo();
    // Protects an output (1..24), or stops protecting it.
    void toggleProtection(int output);
    // Edit > Protections Checked.
    void protectionsChecked();
    // Device: Follow Device and Reconnect Automatically of the device shown,
    // kept in the settings as its own.
    void setFollowDevice(bool on);
    void setReconnectAutomatically(bool on);
    // --follow and --reconnect: on for every device of this run, the
    // settings left as they are.
    void applyRunOptions(const CommandLine& line);
    // What is kept between runs, with this run's own options on top.
    PanelSettings& settings() { return m_settings; }
    // The restore bar's two buttons.
    QCoro::Task<> restoreLastKnown();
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
    // kept) as one undo step, and then selects the scene after it. Nothing
    // when it was done; else why not, in a line: nothing selected, refused,
    // or it did not finish. A refusal before anything is sent is known when
    // the call returns.
    QCoro::Task<std::optional<QString>> sceneGo(Actor actor);
    // Move the selection, recalling nothing.
    void sceneNext();
    void scenePrevious();
    // Recalls the scene of that name (its file name without ".vsk") as Go
    // does, and selects the scene after it. Nothing when done; else why it
    // was refused (no such scene, no device that has reported, a file that
    // fails the check, a preset already on its way) or did not finish. A
    // refusal shows its message box only for the window; the recall itself
    // shows its usual result on the panel.
    QCoro::Task<std::optional<QString>> sceneRecall(QString name, Actor actor);
    // With several devices, Go (an empty name: the selected scene) or a
    // recall across them, as the scene list's Go does: each device's preset
    // at once, the note naming each device it missed and why. What each
    // device did, or why it was refused before it started.
    QCoro::Task<SceneGo> playScene(QString name, Actor actor);
    // Shows or hides the scene list, as View > Scenes does.
    void setScenesOpen(bool open);
    // --scenes: the list open on this folder for this run, the saved
    // settings left as they are.
    void openScenesForRun(const QString& folder);
    SceneDock* sceneDock() const { return m_sceneDock; }
    // Only on a screen too small for the window: the page scrolls in it.
    QScrollArea* clientScroll() const { return m_scroll; }

    QMenu* File = nullptr;
    QAction* Open = nullptr;
    QAction* Open1 = nullptr;
    QAction* Save = nullptr;
    QAction* Refresh = nullptr;
    QAction* Compare = nullptr;
    QAction* RecallChanges = nullptr;
    QAction* ExportNamesAction = nullptr;
    QAction* ImportNamesAction = nullptr;
    QAction* ExportSheetAction = nullptr;
    QAction* PrintAction = nullptr;
    QAction* CompareTwoAction = nullptr;
    QAction* OpenForEditing = nullptr;
    QAction* SendToDevice = nullptr;
    QAction* ClosePreset = nullptr;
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
    QAction* AddDeviceAction = nullptr;
    QAction* RemoveDeviceAction = nullptr;
    QAction* EditDeviceAction = nullptr;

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
    QCoro::Task<> saveScene(QString name);
    // The scene list's own cue: the first device's, which lists the folders
    // of presets too once there are several devices.
    SceneCue& sceneCue() { return controller(0).scenes(); }
    // Go on a scene with several devices: each device's preset at once.
    QCoro::Task<std::optional<QString>> goAcrossDevices(QString name, Actor actor);
    // Connect pressed on a page; the task ends with the connect sequence.
    QCoro::Task<> pressConnect(int index);
    QCoro::Task<> comparePresetOn(QPointer<DevicePage> page);
    QCoro::Task<> exportSheetFrom(QPointer<DevicePage> page, QString presetFile);
    // The page the names and patch sheet items act on: a preset opened for
    // editing when one is shown, else the device's; and its preset file.
    DevicePage& filesPage();
    QString filesPresetPath() const;
    // Where a new window of the panel's goes: beside it where there is room.
    void placeBeside(QWidget* window);
    // Cancels every procedure's wait and closes every dialog a procedure awaits.
    void endProcedures();
    void rejectDialogs();
    // Opens the scene list at start when it was open when the panel closed.
    void restoreScenes();
    void updateEditMenu();
    // Every File item of a device waits for its routing (`enabled`); those of
    // a preset opened for editing need its page shown, and Open Preset for
    // Editing needs nothing.
    void setFileMenuEnabled(bool enabled);
    void buildOfflineItems();
    // The page shown goes out of the window's middle, and `view` comes in.
    void putShownAway();
    void showInMiddle(QWidget* view);
    // What the window shows of an offline page: its title, menus and tabs.
    void showOfflineState();
    // Closing the window asks about each page with changes not saved, then
    // closes it again.
    QCoro::Task<> closeAfterAsking();
    // A tab's index: the devices' first, then the presets opened for editing.
    void showTab(int tab);
    int shownTab() const;
    // The name a device goes by in Send to Device: its name, else its address.
    QString deviceLabel(int index) const;
    void fitToScreen();
    // The client area in a scroll area whose names and gain lists stay in view.
    QScrollArea* buildScrolledClient(DevicePage& page, bool across, bool down);
    void wireHandlers();
    // A device's page and controller, made and wired; its page not shown yet.
    void makeDevice(const DeviceEntry& entry);
    void attachDevice(int index);
    void buildDevicesMenu();
    // The devices as the list in the settings holds them.
    std::vector<DeviceEntry> deviceEntries() const;
    // No device runs a procedure now; else a note of the panel's names the
    // item refused.
    bool noDeviceBusy(const QString& item);
    // A line of the panel's, not a device's: logged in the panel's name and
    // shown on the page in view.
    void panelNote(const QString& note);
    // Add Device..., Edit Device... and Remove Device: the question, then
    // its answer.
    QCoro::Task<> addDeviceChosen();
    QCoro::Task<> editDeviceChosen();
    QCoro::Task<> removeDeviceChosen();
    // Why device `index` cannot be removed, or nothing.
    QString whyNotRemove(int index) const;
    // What shows which device is shown: the Remove item, the captions, the tabs.
    void showDeviceCount();
    void buildDeviceSwitching();
    void showDeviceTabs();
    // The shell's menus and the scene list follow the controller's signals
    // while its page is shown.
    void wireController(DeviceController& control);
    // What the menus and the scene list show of the device shown.
    void showControllerState();

    Prompts& m_prompts;
    EventLog m_log;
    PanelSettings m_settings{&m_log};
    // One device of the panel: its page, a child of the window, made before
    // its controller, which works on it.
    struct PanelDevice {
        DevicePage* page = nullptr;
        std::unique_ptr<DeviceController> control;
        // What the window's middle holds while it is shown: the page, or a
        // scroll area around it on a screen too small for it.
        QWidget* view = nullptr;
    };
    std::vector<std::unique_ptr<PanelDevice>> m_devices;
    int m_shown = 0;
    // The tabs, made when a second device comes; Ctrl+Tab and the like.
    QToolBar* m_tabsBar = nullptr;
    QTabBar* m_deviceTabs = nullptr;
    QList<QAction*> m_switchActions;
    // Every device's state, below the page, from two devices on.
    QToolBar* m_stripBar = nullptr;
    DeviceStrip* m_strip = nullptr;
    // After the controllers it lists, so it lets go of them first.
    DeviceSet m_set;
    // The File items that wait for the device, as buildMenus() made them.
    QList<QAction*> m_fileActions;
    // The presets opened for editing, in the order of their tabs after the
    // devices'; the one shown, or -1 while a device's page is.
    std::vector<std::unique_ptr<OfflinePage>> m_offline;
    int m_shownOffline = -1;
    // The window is asking about unsaved presets before it closes.
    bool m_askingToClose = false;
    // Gone as the window goes: a question answered after that touches nothing.
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
    QPointer<HelpDialog> m_help;
    QPointer<CompareWindow> m_compare;
    QPointer<PresetsCompareWindow> m_presetsCompare;
    QPointer<EventLogWindow> m_eventLogWindow;
    SceneDock* m_sceneDock = nullptr;
    // The scene of the Go across devices under way, whose progress the
    // scene list shows.
    QString m_goScene;
    // Only on a screen too small for the window: the client area scrolls in it.
    QScrollArea* m_scroll = nullptr;
    // Whether the pages scroll across and down, once they do.
    std::optional<std::pair<bool, bool>> m_scrolling;
    // The window's size before it scrolled to make room for the scene list.
    std::optional<QSize> m_sizeWithoutScenes;
    bool m_placed = false;
    // Made last, destroyed first: it listens on the link's hooks.
    std::unique_ptr<RemoteBridge> m_remote;
};

} // namespace veskar
