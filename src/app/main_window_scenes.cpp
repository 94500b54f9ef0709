// The scene list: Go, Next, Previous and Save Current as Scene.
#include "app/main_window.h"

#include "app/scene_dock.h"
#include "app/screen_fit.h"
#include "presets/scene_save.h"

#include <QAction>
#include <QLayout>
#include <QListWidget>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace veskar {

void VESKAR24form::restoreScenes() {
    if (m_settings.scenesOpen())
        QTimer::singleShot(0, this, [this] {
            if (!m_sceneDock->isVisible())
                setScenesOpen(true);
        });
}

void VESKAR24form::openScenesForRun(const QString& folder) {
    m_settings.scenesForRun(folder);
    controller().scenes().setFolder(folder);
    setScenesOpen(true);
}

void VESKAR24form::setScenesOpen(bool open) {
    {
        const QSignalBlocker quiet(ScenesAction);
        ScenesAction->setChecked(open);
    }
    m_settings.setScenesOpen(open);
    if (!open) {
        m_sceneDock->hide();
        // Made to scroll for the list only: back to the size it had.
        if (m_sizeWithoutScenes)
            setFixedSize(*m_sizeWithoutScenes);
        return;
    }
    controller().scenes().rescan();
    // Placed once as it opens: measured open, the window already holds it.
    if (m_sceneDock->isHidden())
        placeScenes();
    m_sceneDock->show();
    m_sceneDock->raise();
    if (m_sceneDock->isFloating())
        m_sceneDock->activateWindow();
    m_sceneDock->list->setFocus();
}

void VESKAR24form::placeScenes() {
    // Always docked: floating, the list would cover the Status box or the grid.
    m_sceneDock->setFloating(false);
    const QScreen* shown = screen();
    if (!shown)
        return;
    if (m_scroll && !m_sizeWithoutScenes) {
        // A window that scrolls has no room to give: the grid scrolls across
        // beside the list.
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        return;
    }
    const int listWidth = m_sceneDock->sizeHint().width() +
                          style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent);
    const QRect available = shown->availableGeometry();
    if (!m_scroll && frameGeometry().right() + listWidth <= available.right())
        return; // the window grows to the right
    // No room to grow: the window takes the screen's width and its grid
    // scrolls across, as on a small screen, until the list closes.
    if (!m_scroll) {
        m_sizeWithoutScenes = size();
        m_scroll = buildScrolledClient(true, false);
        setCentralWidget(m_scroll);
        layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    }
    const int frame = frameGeometry().width() - QWidget::width();
    setFixedSize(std::max(m_sizeWithoutScenes->width(),
                          available.right() + 1 - frameGeometry().left() - frame),
                 m_sizeWithoutScenes->height());
}

void VESKAR24form::sceneNext() {
    controller().scenes().next();
}

void VESKAR24form::scenePrevious() {
    controller().scenes().previous();
}

bool VESKAR24form::sceneGo(Origin origin) {
    return !controller().sceneGo(origin);
}

bool VESKAR24form::sceneRecall(const QString& name, Origin origin, QString* error) {
    const Refused refused = controller().sceneRecall(name, origin);
    if (refused && error)
        *error = refused->reasonText();
    return !refused;
}

void VESKAR24form::saveScene(const QString& name) {
    SceneCue& scenes = controller().scenes();
    if (SaveScene(page(), controller().presetSlot(), scenes.list(), name,
                  m_sceneDock->askReplace)) {
        m_log.write(Origin::Window,
                    QStringLiteral("Scene %1 saved").arg(SceneList::sceneFileName(name)));
        scenes.rescan();
    }
}

} // namespace veskar
