#include "app/main_window.h"

#include "app/compare_window.h"
#include "app/deferred_style_icons.h"
#include "app/help_dialog.h"
#include "app/layout_geometry.h"
#include "app/offline_page.h"
#include "app/panel_accessibility.h"
#include "app/panel_fonts.h"
#include "app/presets_compare_window.h"
#include "app/program_art.h"
#include "app/remote_bridge.h"
#include "app/scene_dock.h"
#include "app/screen_fit.h"
#include "app/window_placement.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QWindow>

#include <algorithm>

namespace veskar {

VESKAR24form::VESKAR24form(Prompts& prompts, QWidget* parent,
                           const std::vector<DeviceEntry>& devicesForRun)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_prompts(prompts), m_log(EventLog::defaultFolder()) {
    if (!devicesForRun.empty())
        m_settings.devicesForRun(devicesForRun);
    // Without a list, the device of the last connect, or the page's default
    // address on a first start; with a damaged one, no device at all.
    const StoredDevices stored = m_settings.devices();
    std::vector<DeviceEntry> entries = stored.devices;
    if (entries.empty())
        entries.push_back({});
    makeDevice(entries.front());
    // The panel's scene list: a restart's next Go plays what the last left selected.
    sceneCue().keepSelection();
    deferStyleIcons();
    usePanelFontEverywhere();
    installPanelAccessibility();
    setObjectName(QStringLiteral("VESKAR24form"));
    setWindowTitle(QStringLiteral("VESKAR24 Switcher"));
    setWindowIcon(programIcon());
    setFont(panelFont(8.25)); // before any control, so they inherit it

    page().build();
    setCentralWidget(&page());
    m_devices.front()->view = &page();
    buildMenus();
    buildEditMenu();
    buildDeviceMenu();
    buildViewMenu();
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    fitToScreen();
    move(0, 0);

    attachDevice(0);
    wireHandlers();
    // After the link's listeners: it listens after them.
    m_remote = std::make_unique<RemoteBridge>(m_set, m_log, m_settings, this);
    connect(RemoteControlAction, &QAction::triggered, m_remote.get(), &RemoteBridge::showDialog);
    m_remote->goAcrossDevices = [this](QString scene, Actor actor) {
        return playScene(std::move(scene), std::move(actor));
    };

    for (std::size_t n = 1; n < entries.size(); ++n) {
        makeDevice(entries[n]);
        page(static_cast<int>(n)).setShown(false); // until the operator shows it
        page(static_cast<int>(n)).build();
        attachDevice(static_cast<int>(n));
    }
    // The page shown when the panel closed, read before any page is shown.
    const int kept = m_settings.shownDevice(deviceCount());
    showDeviceCount();
    page().txtHost->setFocus();
    if (!stored.damage.isEmpty()) {
        // Nothing stands in for the list: remote control and a Connect
        // reach no device until the operator gives one.
        page().setHostText({});
        page().showNote(QStringLiteral("The list of devices kept could not be read (%1): it is "
                                       "kept as it is and no device is used. Type a device's "
                                       "address and press Connect, or add devices.")
                            .arg(stored.damage));
    }
    showDevice(kept);
}

void VESKAR24form::fitToScreen() {
    QScreen* shown = screen();
    if (!shown)
        return;
    const QSize available = shown->availableGeometry().size();
    // Where even a tall menu bar fits, the menu bar is not measured: laying
    // it out before the window shows costs start-up time and memory.
    constexpr int TallMenuBar = 40;
    if (!scrolledWindowSize(page().size() + QSize(0, TallMenuBar), FrameAllowance, available))
        return;
    const QSize window(page().width(), page().height() + menuBar()->sizeHint().height());
    const auto fit = scrolledWindow(window, FrameAllowance, available,
                                    style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    if (!fit)
        return;
    // Too small a screen, or too large a scale: every control must still be
    // reachable, so the grid scrolls under the names and gain lists.
    m_scrolling = {fit->across, fit->down};
    takeCentralWidget();
    m_scroll = buildScrolledClient(page(), fit->across, fit->down);
    m_devices[shownIndex()]->view = m_scroll;
    setCentralWidget(m_scroll);
    layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    setFixedSize(fit->size);
}

VESKAR24form::~VESKAR24form() {
    // A question still open answers into nothing from here on.
    m_lifetime.reset();
    endProcedures();
    delete m_help.data();
    delete m_compare.data();
    delete m_presetsCompare.data();
}

void VESKAR24form::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_placed)
        return;
    m_placed = true;
    // The frame, title bar included, at the screen's top-left corner.
    placeFrameOnceShown(this, QPoint(0, 0));
    restoreScenes();
}

void VESKAR24form::endProcedures() {
    // Any wait in progress gives up, and its procedure returns at once.
    for (const auto& device : m_devices)
        device->control->closing();
    rejectDialogs();
}

void VESKAR24form::rejectDialogs() {
    // A procedure awaiting the operator's answer ends too, while the
    // controller and page it uses still exist.
    for (QDialog* dialog : findChildren<QDialog*>())
        if (dialog->isVisible())
            dialog->reject();
}

void VESKAR24form::closeEvent(QCloseEvent* event) {
    // A preset edited without a device is not lost on a slip of the hand:
    // each with changes not saved is asked about, and the answers close the
    // window again.
    const bool unsaved = std::any_of(m_offline.begin(), m_offline.end(),
                                     [](const auto& offline) { return offline->unsaved(); });
    if (unsaved) {
        event->ignore();
        if (!m_askingToClose)
            closeAfterAsking();
        return;
    }
    endProcedures();
    if (m_help)
        m_help->close();
    if (m_compare)
        m_compare->close();
    if (m_presetsCompare)
        m_presetsCompare->close();
    event->accept();
}

void VESKAR24form::wireController(DeviceController& control) {
    // The menus and the scene list speak for the device shown, and only it.
    const auto shown = [this, &control] { return &control == &controller(); };
    connect(&control, &DeviceController::fileItemsChanged, this, [this, shown](bool open) {
        if (shown())
            setFileMenuEnabled(open);
    });
    connect(&control, &DeviceController::undoChanged, this, [this, shown] {
        if (shown())
            updateEditMenu();
    });
    connect(&control.protections(), &Protections::uncheckedChanged, this,
            [this, shown](bool unchecked) {
                if (shown())
                    ProtectionsCheckedAction->setVisible(unchecked);
            });
    connect(&control, &DeviceController::followChanged, this, [this, shown](bool on) {
        if (shown())
            FollowAction->setChecked(on);
    });
    connect(&control, &DeviceController::reconnectChanged, this, [this, shown](bool on) {
        if (shown())
            ReconnectAction->setChecked(on);
    });
    // Go and Save wait for the device's routing, as the File items do.
    connect(&control, &DeviceController::sceneProgress, this, [this, shown](const QString& text) {
        if (shown())
            m_sceneDock->showProgress(text);
    });
    connect(&control, &DeviceController::reportedChanged, this, [this, shown](bool reported) {
        if (shown())
            m_sceneDock->setDeviceReady(reported);
    });
    showControllerState();
}

void VESKAR24form::showControllerState() {
    const DeviceController& control = controller();
    setFileMenuEnabled(control.fileItemsOpen());
    updateEditMenu();
    ProtectionsCheckedAction->setVisible(control.protectionsUnchecked());
    FollowAction->setChecked(control.follows());
    ReconnectAction->setChecked(control.reconnects());
    m_sceneDock->setDeviceReady(control.reported());
}

void VESKAR24form::setFileMenuEnabled(bool enabled) {
    const bool offline = shownOffline() != nullptr;
    // Open Preset for Editing needs no device: the menu always opens, and
    // each item is on or off by itself (which also holds its shortcut back).
    File->menuAction()->setEnabled(true);
    for (QAction* action : std::as_const(m_fileActions))
        action->setEnabled(enabled && !offline);
    // On a preset opened for editing, Save writes its file.
    Save->setEnabled(enabled || offline);
    // A preset's own sheet is what the file holds, device or not.
    ExportSheetAction->setEnabled(enabled || offline);
    PrintAction->setEnabled(enabled || offline);
    SendToDevice->setEnabled(offline);
    ClosePreset->setEnabled(offline);
}

} // namespace veskar
