// Switching between the devices' pages: a row of tabs and the strip of every
// device's state, shown only from two devices on, and Ctrl+Tab,
// Ctrl+Shift+Tab and Ctrl+1..9.
#include "app/main_window.h"

#include "app/device_strip.h"

#include <QAction>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabBar>
#include <QToolBar>

namespace veskar {

void VESKAR24form::buildDeviceSwitching() {
    const auto step = [this](int by) {
        const int count = deviceCount();
        showDevice((shownIndex() + by + count) % count);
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
        connect(to, &QAction::triggered, this, [this, n] { showDevice(n - 1); });
        m_switchActions << to;
    }
    addActions(m_switchActions);
}

void VESKAR24form::showDeviceTabs() {
    const bool several = deviceCount() > 1;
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
        addToolBar(Qt::BottomToolBarArea, m_stripBar);
        connect(m_deviceTabs, &QTabBar::currentChanged, this, &VESKAR24form::showDevice);
    }
    const QSignalBlocker quiet(m_deviceTabs);
    while (m_deviceTabs->count() > deviceCount())
        m_deviceTabs->removeTab(m_deviceTabs->count() - 1);
    for (int n = 0; n < deviceCount(); ++n) {
        const QString text =
            n < 9 ? QStringLiteral("&%1 %2").arg(n + 1).arg(m_set.label(n)) : m_set.label(n);
        if (n < m_deviceTabs->count())
            m_deviceTabs->setTabText(n, text);
        else
            m_deviceTabs->addTab(text);
    }
    m_deviceTabs->setCurrentIndex(shownIndex());
    m_tabsBar->setVisible(several);
    m_stripBar->setVisible(several);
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
