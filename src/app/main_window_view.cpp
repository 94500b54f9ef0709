// The View menu: windows beside the grid.
#include "app/main_window.h"

#include "app/event_log_window.h"

#include <QMenu>
#include <QMenuBar>

namespace veskar {

void VESKAR24form::buildViewMenu() {
    View = new QMenu(QStringLiteral("&View"), this);
    View->setObjectName(QStringLiteral("View"));
    menuBar()->insertMenu(About, View);
    EventLogAction = View->addAction(QStringLiteral("Event &Log"));
    EventLogAction->setObjectName(QStringLiteral("EventLog"));
    EventLogAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
    addAction(EventLogAction);
    connect(EventLogAction, &QAction::triggered, this, &VESKAR24form::showEventLog);
}

void VESKAR24form::showEventLog() {
    if (!m_eventLogWindow)
        m_eventLogWindow = new EventLogWindow(m_log, m_prompts, this);
    m_eventLogWindow->show();
    m_eventLogWindow->raise();
    m_eventLogWindow->activateWindow();
}

EventLogWindow* VESKAR24form::eventLogWindow() const {
    return m_eventLogWindow.data();
}

} // namespace veskar
