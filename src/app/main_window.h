#pragma once

#include "app/command_line.h"
#include "app/device_page.h"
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
class QMenu;
class QScrollArea;
class QTabBar;
class QToolBar;

namespace veskar {

class CompareWindow;
class DeviceStrip;
class EventLogWindow;
class HelpDialog;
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
    // Device > Remove Device: never the last one, nor one whose procedure runs.
    QString removeDevice(int index);
    // Device > Rename Device...
    QString renameDevice(int index, const QString& name);
    // What Add Device asks: the new device, and the name of the first device
    // (at `firstAddress`, given when it has no name yet); nothing when
    // cancelled. Tests answer instead of the dialog.
    std::function<std::optional<std::pair<DeviceEntry, QString>>(const QString& firstAddress)>
        askNewDevice;
    // What Rename Device asks: the new name, or nothing when cancelled.
    std::function<std::optional<QString>(const QString& name)> askDeviceName;
    // Remote control over OSC: Device > Remote Control..., off by default.
    RemoteBridge& remote() { return *m_remote; }
    // Every event of the link and every change, with who made it.
    EventLog& eventLog() { return m_log; }
    HelpDialog* helpWindow() const;

    // Menu and button actions, public so tests drive exactly what a click does.
    void showHelp();
    void showAbout();
    void loadPresetWithAddress();
    void loadPresetWithoutAddress();
    void savePreset();
    void refreshFromDevice();
    // Acts on the command line once the window shows: the address, Connect
    // (on every device at once), and a preset loaded once the first device
    // has reported.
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
    // Edit > Protections Checked.
    void protectionsChecked();
    // Device: Follow Device and Reconnect Automatically, kept in the settings.
    void setFollowDevice(bool on);
    void setReconnectAutomatically(bool on);
    // --follow and --reconnect: on for this run, the settings left as they are.
    void applyRunOptions(const CommandLine& line);
    // What is kept between runs, with this run's own options on top.
    PanelSettings& settings() { return m_settings; }
    // The restore bar's two buttons.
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
    // Only on a screen too small for the window: the page scrolls in it.
    QScrollArea* clientScroll() const { return m_scroll; }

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
    QAction* AddDeviceAction = nullptr;
    QAction* RemoveDeviceAction = nullptr;
    QAction* RenameDeviceAction = nullptr;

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
    // The scene list's own cue: the first device's, which lists the folders
    // of presets too once there are several devices.
    SceneCue& sceneCue() { return controller(0).scenes(); }
    // Go on a scene with several devices: each device's preset at once.
    bool goAcrossDevices(const QString& name, Origin origin, QString* error);
    // Opens the scene list at start when it was open when the panel closed.
    void restoreScenes();
    void updateEditMenu();
    // Every File item waits for the device's routing.
    void setFileMenuEnabled(bool enabled);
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
    // No device runs a procedure now; else a note names the item refused.
    bool noDeviceBusy(const QString& item);
    void addDeviceChosen();
    void renameDeviceChosen();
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
    // The File items, as buildMenus() made them.
    QList<QAction*> m_fileActions;
    QPointer<HelpDialog> m_help;
    QPointer<CompareWindow> m_compare;
    QPointer<EventLogWindow> m_eventLogWindow;
    SceneDock* m_sceneDock = nullptr;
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
