// The Device menu: what the panel asks of the device, and how it keeps in touch.
#include "app/main_window.h"

#include "app/device_change_look.h"
#include "app/layout_geometry.h"
#include "app/restore_bar.h"
#include "protocol/control_id.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTime>

namespace veskar {

void VESKAR24form::buildDeviceMenu() {
    Device = new QMenu(QStringLiteral("&Device"), this);
    Device->setObjectName(QStringLiteral("Device"));
    menuBar()->insertMenu(About, Device);
    // The same action as File's: one shortcut, one enabled state.
    Device->addAction(Refresh);
    Device->addSeparator();
    FollowAction = Device->addAction(QStringLiteral("&Follow Device"));
    FollowAction->setObjectName(QStringLiteral("FollowDevice"));
    FollowAction->setCheckable(true);
    ReconnectAction = Device->addAction(QStringLiteral("Reconnect &Automatically"));
    ReconnectAction->setObjectName(QStringLiteral("ReconnectAutomatically"));
    ReconnectAction->setCheckable(true);
    Device->addSeparator();
    RemoteControlAction = Device->addAction(QStringLiteral("Re&mote Control\u2026"));
    RemoteControlAction->setObjectName(QStringLiteral("RemoteControl"));
    wireDeviceOptions();
}

void VESKAR24form::wireDeviceOptions() {
    ReadLabel = new QLabel(m_page);
    ReadLabel->setObjectName(QStringLiteral("ReadLabel"));
    ReadLabel->setGeometry(layout::twipRect(10500, 630, 1515, 195));
    ReadLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    QFont small = font();
    small.setPointSizeF(7);
    ReadLabel->setFont(small);
    ReadLabel->setAccessibleName(QStringLiteral("Last read"));
    ReadLabel->hide();

    m_restoreBar = new RestoreBar(m_page);
    m_restoreBar->move(layout::twipRect(120, 870, 10, 10).topLeft());
    connect(m_restoreBar, &RestoreBar::restoreChosen, this, &VESKAR24form::restoreLastKnown);
    connect(m_restoreBar, &RestoreBar::keepChosen, this, &VESKAR24form::keepDeviceSetting);
    connect(m_restoreBar, &RestoreBar::differencesChosen, this, [this] {
        if (const auto& offered = m_control.restoreOffer().offered())
            showComparison(QStringLiteral("Last known setting"), *offered);
    });
    connect(&m_control.restoreOffer(), &RestoreOffer::offerChanged, m_restoreBar,
            [this](std::size_t differences) {
                if (differences > 0)
                    m_restoreBar->offer(differences);
                else
                    m_restoreBar->hide();
            });

    // The address box holds the device last connected to; the default is for
    // a first start.
    const QString lastHost = m_settings.lastHost();
    if (!lastHost.isEmpty())
        txtHost->setText(lastHost);

    connect(FollowAction, &QAction::toggled, &m_control, &DeviceController::setFollow);
    connect(ReconnectAction, &QAction::toggled, &m_control, &DeviceController::setReconnect);
    connect(&m_control, &DeviceController::followChanged, this, [this](bool on) {
        FollowAction->setChecked(on);
        ReadLabel->setVisible(on);
    });
    connect(&m_control, &DeviceController::reconnectChanged, ReconnectAction, &QAction::setChecked);
    m_control.startOptions();

    // A new address is the operator taking over from the tries.
    connect(txtHost, &QLineEdit::textChanged, this, [this] { m_link.stopReconnecting(); });
    connect(txtPort, &QLineEdit::textChanged, this, [this] { m_link.stopReconnecting(); });

    connect(&m_control, &DeviceController::reportArrived, this, [this] {
        if (m_link.following())
            ReadLabel->setText(QStringLiteral("read ") +
                               QTime::currentTime().toString(u"HH:mm:ss"));
    });
}

void VESKAR24form::setFollowDevice(bool on) {
    m_control.setFollow(on);
}

void VESKAR24form::setReconnectAutomatically(bool on) {
    m_control.setReconnect(on);
}

void VESKAR24form::applyRunOptions(const CommandLine& line) {
    m_control.applyRunOptions(line.follow, line.followSeconds, line.reconnect);
}

bool VESKAR24form::isShownChangedOnDevice(int item) const {
    return m_page->isShownChangedOnDevice(item);
}

RestoreBar* VESKAR24form::restoreBar() const {
    return m_restoreBar;
}

void VESKAR24form::restoreLastKnown() {
    m_control.restoreLastKnown();
}

void VESKAR24form::keepDeviceSetting() {
    m_control.keepDeviceSetting();
}

} // namespace veskar
