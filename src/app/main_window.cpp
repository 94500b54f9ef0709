#include "app/main_window.h"

#include "app/compare_window.h"
#include "app/help_dialog.h"
#include "app/layout_geometry.h"
#include "app/panel_accessibility.h"
#include "app/panel_fonts.h"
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

namespace veskar {

VESKAR24form::VESKAR24form(Prompts& prompts, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_prompts(prompts), m_log(EventLog::defaultFolder()), m_page(new DevicePage(prompts, this)),
      m_control(*m_page, m_log, m_settings), m_link(m_control.link()) {
    usePanelFontEverywhere();
    installPanelAccessibility();
    setObjectName(QStringLiteral("VESKAR24form"));
    setWindowTitle(QStringLiteral("VESKAR24 Switcher"));
    setWindowIcon(programIcon());
    setFont(panelFont(8.25)); // before any control, so they inherit it

    m_page->build();
    setCentralWidget(m_page);
    adoptPageControls();
    buildMenus();
    buildEditMenu();
    buildDeviceMenu();
    buildViewMenu();
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    fitToScreen();
    move(0, 0);

    m_page->attach(m_control);
    connect(m_page, &DevicePage::fileMenuEnabledChanged, this, &VESKAR24form::setFileMenuEnabled);
    connect(m_page, &DevicePage::progressShown, this, [this](const QString& text) {
        if (m_sceneDock && m_control.sceneGoing())
            m_sceneDock->showProgress(text);
    });
    wireHandlers();
    // After the link's listeners: it listens after them.
    m_remote = std::make_unique<RemoteBridge>(m_control, *m_page, m_settings, this);
    connect(RemoteControlAction, &QAction::triggered, m_remote.get(), &RemoteBridge::showDialog);

    // The window's load step.
    LockMatrix();
    txtHost->setFocus();
}

void VESKAR24form::adoptPageControls() {
    DevicePage& page = *m_page;
    txtHost = page.txtHost;
    txtPort = page.txtPort;
    Text1 = page.Text1;
    Text2 = page.Text2;
    Text4 = page.Text4;
    IP = page.IP;
    Label1 = page.Label1;
    Label2 = page.Label2;
    Label3 = page.Label3;
    Label8 = page.Label8;
    Label9 = page.Label9;
    Image1 = page.Image1;
    cmdConnect = page.cmdConnect;
    Command4 = page.Command4;
    Command5 = page.Command5;
    NoteLine = page.NoteLine;
}

void VESKAR24form::fitToScreen() {
    QScreen* shown = screen();
    if (!shown)
        return;
    const QSize available = shown->availableGeometry().size();
    // Where even a tall menu bar fits, the menu bar is not measured: laying
    // it out before the window shows costs start-up time and memory.
    constexpr int TallMenuBar = 40;
    if (!scrolledWindowSize(m_page->size() + QSize(0, TallMenuBar), FrameAllowance, available))
        return;
    const QSize window(m_page->width(), m_page->height() + menuBar()->sizeHint().height());
    const auto fit = scrolledWindow(window, FrameAllowance, available,
                                    style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    if (!fit)
        return;
    // Too small a screen, or too large a scale: every control must still be
    // reachable, so the grid scrolls under the names and gain lists.
    m_scroll = buildScrolledClient(fit->across, fit->down);
    setCentralWidget(m_scroll);
    layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    setFixedSize(fit->size);
}

VESKAR24form::~VESKAR24form() {
    m_control.closing();
    delete m_help.data();
    delete m_compare.data();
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

void VESKAR24form::closeEvent(QCloseEvent* event) {
    // Any wait in progress gives up, and its procedure returns at once.
    m_control.closing();
    if (m_help)
        m_help->close();
    if (m_compare)
        m_compare->close();
    event->accept();
}

void VESKAR24form::setFileMenuEnabled(bool enabled) {
    File->menuAction()->setEnabled(enabled);
    // A disabled menu alone would still let Ctrl+O and Ctrl+S through.
    for (QAction* action : std::as_const(m_fileActions))
        action->setEnabled(enabled);
}

} // namespace veskar
