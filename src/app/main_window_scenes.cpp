// The scene list: Go, Next, Previous and Save Current as Scene.
#include "app/main_window.h"

#include "app/scene_dock.h"
#include "app/screen_fit.h"
#include "presets/presets_folder.h"
#include "presets/recall.h"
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

SceneDock* VESKAR24form::loadedScenes() {
    if (!m_scenesLoaded) {
        m_scenesLoaded = true;
        const QString saved = m_settings.scenesFolder();
        m_sceneDock->setFolder(saved.isEmpty() ? userPresetsFolder() : saved);
    }
    return m_sceneDock;
}

void VESKAR24form::restoreScenes() {
    if (m_settings.scenesOpen())
        QTimer::singleShot(0, this, [this] {
            if (!m_sceneDock->isVisible())
                setScenesOpen(true);
        });
}

void VESKAR24form::openScenesForRun(const QString& folder) {
    m_settings.scenesForRun(folder);
    m_scenesLoaded = true;
    m_sceneDock->setFolder(folder);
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
    loadedScenes()->rescan();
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
    loadedScenes()->next();
}

void VESKAR24form::scenePrevious() {
    loadedScenes()->previous();
}

bool VESKAR24form::sceneGo(Origin origin) {
    SceneDock* dock = loadedScenes();
    const Scene* selected = dock->scenes().selectedScene();
    if (!selected) {
        if (origin == Origin::Window)
            showNote(QStringLiteral("Choose a scene first."));
        return false;
    }
    // A copy: the recall reads the folder again, which replaces the list.
    const QString name = selected->name;
    return sceneRecall(name, origin);
}

bool VESKAR24form::sceneRecall(const QString& name, Origin origin, QString* error) {
    // Only the panel's own boxes ("No such Name", "Please Connect") are boxes;
    // the rest is a note, so that nothing waits for a key to be pressed.
    const auto refuse = [&](const QString& why, const QString& box, const QString& note = {}) {
        if (error)
            *error = why;
        if (origin != Origin::Window)
            return false;
        if (box.isEmpty())
            showNote(note.isEmpty() ? why : note);
        else
            m_prompts.message(box);
        return false;
    };
    // A cue under way is left alone, its list too: a second Go is ignored.
    // Inside a connect the new link has not said hello yet.
    if (const Refused refused = m_control.mayStart(DeviceController::Procedure::Go))
        return refuse(refused->words(), {});
    SceneDock* dock = loadedScenes();
    dock->rescan(); // a file taken away or rewritten since the list was drawn
    const int row = dock->scenes().indexOf(name);
    if (row < 0)
        return refuse(QStringLiteral("No scene \"%1\"").arg(name), QStringLiteral("No such Name"));
    const Scene scene = dock->scenes().scenes()[static_cast<std::size_t>(row)];
    if (!m_control.reported())
        return refuse(QStringLiteral("Please Connect"), QStringLiteral("Please Connect"));
    if (!scene.valid()) {
        // The show goes on: the next Go plays the scene after it.
        dock->select(row);
        dock->next();
        if (origin != Origin::Window) // the window's note is logged as it shows
            m_log.write(origin,
                        QStringLiteral("Go \u201c%1\u201d refused: %2").arg(name, *scene.problem));
        const auto refusal = SceneList::refusalText(scene.path);
        return refuse(*scene.problem, {}, refusal ? *refusal : *scene.problem);
    }
    m_log.write(origin, QStringLiteral("Go \u201c%1\u201d").arg(name));
    // The marker moves as the cue starts, not when it has finished.
    dock->recalled(name);
    m_sceneGoing = true;
    bool finished = false;
    m_control.runAsStep(
        [&]() -> std::optional<QString> {
            finished = RecallPresetFile(*this, m_link, presetSlot(), scene.path);
            if (finished)
                return QStringLiteral("Recall \u201c%1\u201d").arg(name);
            return std::nullopt;
        },
        name);
    m_sceneGoing = false;
    dock->showProgress(finished ? QStringLiteral("%1: done").arg(name)
                                : QStringLiteral("%1: did not finish").arg(name));
    if (!finished) {
        if (error)
            *error = QStringLiteral("The recall of scene \"%1\" did not finish").arg(name);
        return false;
    }
    if (onSceneRecalled)
        onSceneRecalled(name);
    return true;
}

void VESKAR24form::saveScene(const QString& name) {
    SceneDock* dock = loadedScenes();
    if (SaveScene(*this, presetSlot(), dock->scenes(), name, dock->askReplace)) {
        m_log.write(Origin::Window,
                    QStringLiteral("Scene %1 saved").arg(SceneList::sceneFileName(name)));
        dock->rescan();
    }
}

} // namespace veskar
