// The Device menu: what the panel asks of the device, and how it keeps in touch.
#include "app/main_window.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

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
    buildDevicesMenu();
    connect(FollowAction, &QAction::toggled, this, [this](bool on) { controller().setFollow(on); });
    connect(ReconnectAction, &QAction::toggled, this,
            [this](bool on) { controller().setReconnect(on); });
}

void VESKAR24form::setFollowDevice(bool on) {
    controller().setFollow(on);
}

void VESKAR24form::setReconnectAutomatically(bool on) {
    controller().setReconnect(on);
}

void VESKAR24form::applyRunOptions(const CommandLine& line) {
    // Every device of the run; one added later takes them from the settings.
    for (int n = 0; n < deviceCount(); ++n)
        controller(n).applyRunOptions(line.follow, line.followSeconds, line.reconnect);
}

QCoro::Task<> VESKAR24form::restoreLastKnown() {
    return controller().restoreLastKnown();
}

void VESKAR24form::keepDeviceSetting() {
    controller().keepDeviceSetting();
}

} // namespace veskar
