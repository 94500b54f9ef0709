// Switching between the devices' pages: a row of tabs and the strip of every
// device's state, shown only from two devices on, and Ctrl+Tab,
// Ctrl+Shift+Tab and Ctrl+1..9.
#include "app/main_window.h"

#include "app/device_strip.h"
#include "app/offline_page.h"

#include <QAction>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

namespace veskar {

void VESKAR24form::buildDeviceSwitching() {
    const auto step = [this](int by) {
        const int count = deviceCount() + offlineCount();
        showTab((shownTab() + by + count) % count);
    };
    auto* next = new QAction(this);
    next->setObjectName(QStringLiteral("NextDevice"));
    next->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab));
    connect(next, &QAction::triggered, this, [step] { step(1); });
    auto* previous = new QAction(this);
    previous->setObjectName(QStringLiteral("PreviousDevice"));
    // Shift turns Tab into Backtab on the way in.
    previous->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab)});
    connect(previous, &QAction::triggered, this, [step] { step(-1); });
    m_switchActions = {next, previous};
    for (int n = 1; n <= 9; ++n) {
        auto* to = new QAction(this);
        to->setObjectName(QStringLiteral("ShowDevice%1").arg(n));
        to->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_0 + n)));
        connect(to, &QAction::triggered, this, [this, n] { showTab(n - 1); });
        m_switchActions << to;
    }
    addActions(m_switchActions);
}

void VESKAR24form::showTab(int tab) {
    if (tab < deviceCount())
        showDevice(tab);
    else
        showOffline(tab - deviceCount());
}

int VESKAR24form::shownTab() const {
    return m_shownOffline >= 0 ? deviceCount() + m_shownOffline : shownIndex();
}

void VESKAR24form::showDeviceTabs() {
    // A preset opened for editing has a tab of its own after the devices'.
    const int tabs = deviceCount() + offlineCount();
    const bool several = tabs > 1;
    // With one device, the keys are what they always were: nothing.
    for (QAction* action : std::as_const(m_switchActions))
        action->setEnabled(several);
    if (!several && !m_deviceTabs)
        return;
    if (!m_deviceTabs) {
        m_tabsBar = new QToolBar(QStringLiteral("Devices"), this);
        m_tabsBar->setObjectName(QStringLiteral("DeviceTabs"));
        m_tabsBar->setMovable(false);
        m_tabsBar->setFloatable(false);
        m_tabsBar->toggleViewAction()->setVisible(false);
        m_deviceTabs = new QTabBar(m_tabsBar);
        m_deviceTabs->setObjectName(QStringLiteral("DeviceTabBar"));
        // Not a Tab stop: the page's own order stays as it is.
        m_deviceTabs->setFocusPolicy(Qt::NoFocus);
        m_deviceTabs->setDrawBase(false);
        m_tabsBar->addWidget(m_deviceTabs);
        addToolBar(Qt::TopToolBarArea, m_tabsBar);
        m_stripBar = new QToolBar(QStringLiteral("Device states"), this);
        m_stripBar->setObjectName(QStringLiteral("DeviceStates"));
        m_stripBar->setMovable(false);
        m_stripBar->setFloatable(false);
        m_stripBar->toggleViewAction()->setVisible(false);
        m_strip = new DeviceStrip(m_set, m_stripBar);
        m_stripBar->addWidget(m_strip);
        // Its page, with the Restore bar of a device that came back different.
        connect(m_strip, &DeviceStrip::deviceChosen, this, &VESKAR24form::showDevice);
        addToolBar(Qt::BottomToolBarArea, m_stripBar);
        connect(m_deviceTabs, &QTabBar::currentChanged, this, &VESKAR24form::showTab);
        connect(m_deviceTabs, &QTabBar::tabCloseRequested, this, [this](int tab) {
            if (tab >= deviceCount())
                closeOffline(tab - deviceCount());
        });
    }
    const QSignalBlocker quiet(m_deviceTabs);
    while (m_deviceTabs->count() > tabs)
        m_deviceTabs->removeTab(m_deviceTabs->count() - 1);
    for (int n = 0; n < tabs; ++n) {
        const QString label = n < deviceCount()
                                  ? deviceLabel(n)
                                  : m_offline[static_cast<std::size_t>(n - deviceCount())]->title();
        const QString text = n < 9 ? QStringLiteral("&%1 %2").arg(n + 1).arg(label) : label;
        if (n < m_deviceTabs->count())
            m_deviceTabs->setTabText(n, text);
        else
            m_deviceTabs->addTab(text);
        // Only a preset opened for editing closes from its tab.
        if (n >= deviceCount()) {
            auto* close =
                qobject_cast<QToolButton*>(m_deviceTabs->tabButton(n, QTabBar::RightSide));
            if (!close) {
                close = new QToolButton(m_deviceTabs);
                close->setObjectName(QStringLiteral("ClosePresetTab"));
                close->setText(QStringLiteral("\u00d7"));
                close->setAutoRaise(true);
                close->setFocusPolicy(Qt::NoFocus);
                connect(close, &QToolButton::clicked, this, [this, close] {
                    for (int at = deviceCount(); at < m_deviceTabs->count(); ++at)
                        if (m_deviceTabs->tabButton(at, QTabBar::RightSide) == close)
                            closeOffline(at - deviceCount());
                });
                m_deviceTabs->setTabButton(n, QTabBar::RightSide, close);
            }
            close->setToolTip(QStringLiteral("Close %1").arg(label));
            close->setAccessibleName(QStringLiteral("Close %1").arg(label));
        } else if (n < deviceCount() && m_deviceTabs->tabButton(n, QTabBar::RightSide)) {
            delete m_deviceTabs->tabButton(n, QTabBar::RightSide);
            m_deviceTabs->setTabButton(n, QTabBar::RightSide, nullptr);
        }
    }
    m_deviceTabs->setCurrentIndex(shownTab());
    m_tabsBar->setVisible(several);
    // The strip shows devices, and an offline page is none.
    m_stripBar->setVisible(deviceCount() > 1);
    m_strip->showDevices(shownIndex());
    // A window that scrolls keeps its size: the tabs take height from the page.
    if (several && m_scrolling) {
        m_scrolling->second = true;
        for (const auto& device : m_devices)
            if (auto* scroll = qobject_cast<QScrollArea*>(device->view))
                scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
}

} // namespace veskar
