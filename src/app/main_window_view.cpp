// The View menu: windows beside the grid.
#include "app/main_window.h"

#include <QMenu>
#include <QMenuBar>

namespace veskar {

void VESKAR24form::buildViewMenu() {
    View = new QMenu(QStringLiteral("&View"), this);
    View->setObjectName(QStringLiteral("View"));
    menuBar()->insertMenu(About, View);
}

} // namespace veskar
