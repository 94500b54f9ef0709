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
    sceneCue().setFolder(folder);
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
    sceneCue().rescan();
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
        m_scrolling = {true, false};
        takeCentralWidget();
        m_scroll = buildScrolledClient(page(), true, false);
        m_devices[shownIndex()]->view = m_scroll;
        setCentralWidget(m_scroll);
        layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    }
    const int frame = frameGeometry().width() - QWidget::width();
    setFixedSize(std::max(m_sizeWithoutScenes->width(),
                          available.right() + 1 - frameGeometry().left() - frame),
                 m_sizeWithoutScenes->height());
}

void VESKAR24form::sceneNext() {
    sceneCue().next();
}

void VESKAR24form::scenePrevious() {
    sceneCue().previous();
}

bool VESKAR24form::sceneGo(Origin origin) {
    if (deviceCount() == 1)
        return !controller(0).sceneGo(origin);
    const Scene* selected = sceneCue().list().selectedScene();
    if (!selected) {
        if (origin == Origin::Window)
            page().showNote(Refusal::noSceneSelected().words());
        return false;
    }
    const QString name = selected->name; // the Go reads the folder again
    return goAcrossDevices(name, origin, nullptr);
}

bool VESKAR24form::sceneRecall(const QString& name, Origin origin, QString* error) {
    if (deviceCount() > 1)
        return goAcrossDevices(name, origin, error);
    const Refused refused = controller(0).sceneRecall(name, origin);
    if (refused && error)
        *error = refused->reasonText();
    return !refused;
}

bool VESKAR24form::goAcrossDevices(const QString& name, Origin origin, QString* error) {
    const auto refuse = [&](const Refusal& refusal) {
        if (origin == Origin::Window)
            page().showNote(refusal.words());
        if (error)
            *error = refusal.reasonText();
        return false;
    };
    // A cue under way goes on: a second Go is ignored.
    if (m_set.going())
        return refuse(Refusal::busy(QStringLiteral("Go")));
    SceneCue& cue = sceneCue();
    cue.rescan();
    const int row = cue.list().indexOf(name);
    if (row < 0)
        return refuse(Refusal::unknownScene(name));
    const QString path = cue.list().scenes()[static_cast<std::size_t>(row)].path;
    // The marker moves as the cue starts, not when it has finished.
    cue.recalled(name);
    const SceneGo outcome = m_set.go(path, origin);
    const QString done = outcome.allDone() ? QStringLiteral("%1: done").arg(name)
                                           : QStringLiteral("%1: not everywhere").arg(name);
    m_sceneDock->showProgress(done);
    page().showNote(done + QStringLiteral("\n") + outcome.lines().join(u'\n'));
    if (!outcome.allDone() && error)
        *error = outcome.lines().join(QStringLiteral("; "));
    return outcome.allDone();
}

void VESKAR24form::saveScene(const QString& name) {
    SceneCue& scenes = sceneCue();
    if (SaveScene(page(), controller().presetSlot(), scenes.list(), name,
                  m_sceneDock->askReplace)) {
        m_log.write(Origin::Window,
                    QStringLiteral("Scene %1 saved").arg(SceneList::sceneFileName(name)));
        scenes.rescan();
    }
}

} // namespace veskar
