// The Device menu: what the panel asks of the device, and how it keeps in touch.
#include "app/main_window.h"

#include <QMenu>
#include <QMenuBar>

namespace veskar {

void VESKAR24form::buildDeviceMenu() {
    Device = new QMenu(QStringLiteral("&Device"), this);
    Device->setObjectName(QStringLiteral("Device"));
    menuBar()->insertMenu(About, Device);
    // The same action as File's: one shortcut, one enabled state.
    Device->addAction(Refresh);
}

} // namespace veskar
