// The menu bar, and the page in a scroll area on a screen too small for it.
#include "app/main_window.h"

#include "app/frozen_panes.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace veskar {

QScrollArea* VESKAR24form::buildScrolledClient(DevicePage& page, bool across, bool down) {
    auto* scroll = new FrozenPaneArea(&page, page.frozenAreas(), this);
    // A box comes into view with its input's and its output's headers.
    scroll->setCompanions([shown = &page](QWidget* widget) { return shown->headersOf(widget); });
    // Only a direction that does not fit scrolls, and only it has a bar.
    scroll->setHorizontalScrollBarPolicy(across ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(down ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    return scroll;
}

namespace {

// A File item: the public pointer it fills, its object name, caption and
// shortcut, and what it does.
struct FileItem {
    QAction* VESKAR24form::*action;
    const char* name;
    QString caption;
    QKeySequence keys;
    void (VESKAR24form::*handler)();
};

} // namespace

void VESKAR24form::buildMenus() {
    QMenuBar* bar = menuBar();
    File = bar->addMenu(QStringLiteral("&File"));
    File->setObjectName(QStringLiteral("File"));
    // Every File item waits for the device's routing: the items this list
    // makes are the ones setFileMenuEnabled() turns on and off.
    const FileItem items[] = {
        {&VESKAR24form::Open, "Open", QStringLiteral("&Load Preset with IP addr"),
         QKeySequence(Qt::CTRL | Qt::Key_O), &VESKAR24form::loadPresetWithAddress},
        {&VESKAR24form::Open1, "Open1", QStringLiteral("Load Preset &without IP addr"),
         QKeySequence(), &VESKAR24form::loadPresetWithoutAddress},
        {&VESKAR24form::Save, "Save", QStringLiteral("&Save Preset"),
         QKeySequence(Qt::CTRL | Qt::Key_S), &VESKAR24form::savePreset},
        {&VESKAR24form::Refresh, "Refresh", QStringLiteral("&Refresh from Device"),
         QKeySequence(Qt::Key_F5), &VESKAR24form::refreshFromDevice},
        {&VESKAR24form::Compare, "Compare", QStringLiteral("&Compare with Preset\u2026"),
         QKeySequence(), &VESKAR24form::compareWithPreset},
        {&VESKAR24form::RecallChanges, "RecallChanges",
         QStringLiteral("Recall Changes &Only\u2026"),
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), &VESKAR24form::recallChangesOnly},
    };
    for (const FileItem& item : items) {
        QAction* action = File->addAction(item.caption);
        action->setObjectName(QLatin1String(item.name));
        if (!item.keys.isEmpty())
            action->setShortcut(item.keys);
        connect(action, &QAction::triggered, this, item.handler);
        this->*item.action = action;
        m_fileActions << action;
    }
    addActions(m_fileActions);
    About = bar->addAction(QStringLiteral("&About"));
    About->setObjectName(QStringLiteral("About"));
    Help = bar->addAction(QStringLiteral("&Help"));
    Help->setObjectName(QStringLiteral("Help"));
}

} // namespace veskar
