// The View menu: windows beside the grid.
#include "app/main_window.h"

#include "app/event_log_window.h"
#include "app/scene_dock.h"

#include <QMenu>
#include <QMenuBar>

namespace veskar {

// Inserted ahead of the About menu so View comes before it in the bar; each action is also added
// to the window itself, so its shortcut belongs to the window and not only to the menu.
void VESKAR24form::buildViewMenu() {
    View = new QMenu(QStringLiteral("&View"), this);
    View->setObjectName(QStringLiteral("View"));
    menuBar()->insertMenu(About, View);
    EventLogAction = View->addAction(QStringLiteral("Event &Log"));
    EventLogAction->setObjectName(QStringLiteral("EventLog"));
    EventLogAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
    addAction(EventLogAction);
    connect(EventLogAction, &QAction::triggered, this, &VESKAR24form::showEventLog);

    // The scene list is made hidden and reads its folder when first shown:
    // closed, it changes nothing of the window.
    ScenesAction = View->addAction(QStringLiteral("&Scenes"));
    ScenesAction->setObjectName(QStringLiteral("Scenes"));
    ScenesAction->setCheckable(true);
    ScenesAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    addAction(ScenesAction);
    // The dock reads and drives the same scene cue the window holds, and starts docked on the
    // right.
    m_sceneDock = new SceneDock(sceneCue(), this);
    m_sceneDock->hide();
    addDockWidget(Qt::RightDockWidgetArea, m_sceneDock);
    connect(ScenesAction, &QAction::triggered, this, &VESKAR24form::setScenesOpen);
    // A close from the dock goes through the same setScenesOpen as the checkable action, so the
    // action and the dock agree.
    connect(m_sceneDock, &SceneDock::closedByOperator, this, [this] { setScenesOpen(false); });
    connect(m_sceneDock, &SceneDock::goRequested, this, [this] { sceneGo(Actor::window()); });
    connect(m_sceneDock, &SceneDock::saveRequested, this,
            [this](const QString& name) { saveScene(name); });
    connect(m_sceneDock, &SceneDock::folderChosen, this, [this](const QString& folder) {
        // The cue in use takes the folder now, and the settings keep it.
        sceneCue().setFolder(folder);
        m_settings.setScenesFolder(folder);
    });
}

// Made on the first call and reused after that; show, raise and activate bring an existing window
// to the front.
void VESKAR24form::showEventLog() {
    if (!m_eventLogWindow)
        m_eventLogWindow = new EventLogWindow(m_log, m_prompts, this);
    m_eventLogWindow->show();
    m_eventLogWindow->raise();
    m_eventLogWindow->activateWindow();
}

// Null until showEventLog has first run.
EventLogWindow* VESKAR24form::eventLogWindow() const {
    return m_eventLogWindow.data();
}

} // namespace veskar
