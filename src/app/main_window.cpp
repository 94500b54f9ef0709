#include "app/main_window.h"

#include "app/compare_window.h"
#include "app/help_dialog.h"
#include "app/layout_geometry.h"
#include "app/panel_accessibility.h"
#include "app/panel_fonts.h"
#include "app/program_art.h"
#include "app/remote_bridge.h"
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
      m_prompts(prompts), m_log(EventLog::defaultFolder()), m_control(*this, m_log, m_settings),
      m_link(m_control.link()) {
    usePanelFontEverywhere();
    installPanelAccessibility();
    setObjectName(QStringLiteral("VESKAR24form"));
    setWindowTitle(QStringLiteral("VESKAR24 Switcher"));
    setWindowIcon(programIcon());
    setFont(panelFont(8.25)); // before any control, so they inherit it

    auto* client = new QWidget(this);
    m_client = client;
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(layout::ClientSize);
    QPalette grey = client->palette();
    grey.setColor(QPalette::Window, QColor(240, 240, 240));
    client->setPalette(grey);
    client->setAutoFillBackground(true);
    setCentralWidget(client);

    // The boxes need no font: built first, they give the font list time to load.
    m_controls.buildCrosspoints(client);
    buildConnectionBar(client);
    buildMatrix(client);
    buildHiddenStrip(client);
    buildMenus();
    buildEditMenu();
    buildDeviceMenu();
    buildViewMenu();
    setTabOrders();
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    fitToScreen();
    move(0, 0);

    m_textSync.setSingleShot(true);
    m_textSync.setInterval(100);
    connect(&m_textSync, &QTimer::timeout, this, &VESKAR24form::syncTextBoxes);
    wireHandlers();
    connect(&m_link, &DeviceLink::pendingChanged, this, &VESKAR24form::showPending);
    // After the link's listeners: it listens after them.
    m_remote = std::make_unique<RemoteBridge>(m_control, *this, m_settings, this);
    connect(RemoteControlAction, &QAction::triggered, m_remote.get(), &RemoteBridge::showDialog);

    // The window's load step.
    LockMatrix();
    txtHost->setFocus();
}

void VESKAR24form::fitToScreen() {
    QScreen* shown = screen();
    if (!shown)
        return;
    const QSize available = shown->availableGeometry().size();
    // Where even a tall menu bar fits, the menu bar is not measured: laying
    // it out before the window shows costs start-up time and memory.
    constexpr int TallMenuBar = 40;
    if (!scrolledWindowSize(m_client->size() + QSize(0, TallMenuBar), FrameAllowance, available))
        return;
    const QSize window(m_client->width(), m_client->height() + menuBar()->sizeHint().height());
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

QString VESKAR24form::hostText() const {
    return txtHost->text();
}
void VESKAR24form::setHostText(const QString& text) {
    txtHost->setText(text);
}
QString VESKAR24form::portText() const {
    return txtPort->text();
}
QString VESKAR24form::sentText() const {
    return m_text1;
}

void VESKAR24form::setSentText(const QString& text) {
    // Appends would grow it for as long as the panel runs.
    m_text1 = text.size() > TextBoxLength ? text.right(TextBoxLength) : text;
    queueTextSync();
}

void VESKAR24form::appendSentText(const QString& text) {
    setSentText(m_text1 + text);
}

void VESKAR24form::setReceivedText(const QString& text) {
    m_text2 = text;
    queueTextSync();
}

void VESKAR24form::queueTextSync() {
    if (!m_textSync.isActive())
        m_textSync.start();
}

void VESKAR24form::syncTextBoxes() {
    // Only the latest part: a box this size shows no more, and laying out
    // thousands of characters costs milliseconds each time.
    constexpr qsizetype Shown = 1024;
    m_textSync.stop();
    Text1->setText(m_text1.right(Shown));
    Text2->setText(m_text2.right(Shown));
}
void VESKAR24form::setStatusCaption(const QString& caption) {
    Label3->setText(caption);
}

void VESKAR24form::setLoadingNoticeVisible(bool visible) {
    Text4->setVisible(visible);
    if (visible)
        Text4->raise();
}

void VESKAR24form::setFileMenuEnabled(bool enabled) {
    File->menuAction()->setEnabled(enabled);
    // A disabled menu alone would still let Ctrl+O and Ctrl+S through.
    for (QAction* action : std::as_const(m_fileActions))
        action->setEnabled(enabled);
}

QString VESKAR24form::receivedText() const {
    return m_text2;
}

void VESKAR24form::LockMatrix() {
    // Sending turns on with the first report and stays on after a loss. Before
    // that the lists hold nothing of the device's and show "0"; after it they
    // keep the device's last values, greyed as the ticks are, since a "0" put
    // there would read as a real one.
    const bool keepGains = m_vars.SendEnabled;
    QWidget* had = focusWidget();
    m_locking = true;
    for (int g = 0; g < GainCount; ++g) {
        if (!keepGains)
            setGainEntry(g, NeutralGainEntry);
        m_controls.gain(g)->setEnabled(false);
    }
    m_locking = false;
    for (CrosspointBox* box : m_controls.boxes())
        box->setEnabled(false);
    setFileMenuEnabled(false);
    // A greyed control hands the focus on (to the address box, all of it
    // selected, where typing would replace it); it goes back when the grid
    // comes back, unless the operator has moved it since.
    if (had && had != focusWidget()) {
        m_focusLeft = had;
        m_focusMovedTo = focusWidget();
    }
}

void VESKAR24form::UnlockMatrix() {
    for (GainList* list : m_controls.gains())
        list->setEnabled(true);
    for (CrosspointBox* box : m_controls.boxes())
        box->setEnabled(true);
    if (m_focusLeft && m_focusLeft->isEnabled() && focusWidget() == m_focusMovedTo) {
        m_focusLeft->setFocus(Qt::OtherFocusReason);
        txtHost->deselect();
    }
    m_focusLeft = nullptr;
    m_focusMovedTo = nullptr;
}

QString VESKAR24form::programFolder() const {
    return QCoreApplication::applicationDirPath();
}

} // namespace veskar
