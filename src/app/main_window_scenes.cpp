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

namespace {

QCoro::Task<std::optional<QString>> whyNot(QCoro::Task<Refused> procedure) {
    const Refused refused = co_await procedure;
    if (!refused)
        co_return std::nullopt;
    co_return refused->reasonText();
}

} // namespace

QCoro::Task<std::optional<QString>> VESKAR24form::sceneGo(Actor actor) {
    if (deviceCount() == 1)
        return whyNot(controller(0).sceneGo(std::move(actor)));
    return goAcrossDevices({}, std::move(actor));
}

QCoro::Task<std::optional<QString>> VESKAR24form::sceneRecall(QString name, Actor actor) {
    if (deviceCount() > 1)
        return goAcrossDevices(std::move(name), std::move(actor));
    return whyNot(controller(0).sceneRecall(std::move(name), std::move(actor)));
}

QCoro::Task<std::optional<QString>> VESKAR24form::goAcrossDevices(QString name, Actor actor) {
    const SceneGo outcome = co_await playScene(std::move(name), std::move(actor));
    if (outcome.refused)
        co_return outcome.refused->reasonText();
    if (outcome.succeeded())
        co_return std::nullopt;
    co_return (QStringList{outcome.headline()} + outcome.lines()).join(QStringLiteral("; "));
}

QCoro::Task<SceneGo> VESKAR24form::playScene(QString name, Actor actor) {
    SceneGo refused;
    const auto refuse = [this, &actor, &refused](const Refusal& refusal) {
        if (actor.origin == Origin::Window)
            page().showNote(refusal.words());
        refused.refused = refusal;
        return refused;
    };
    // A cue under way goes on: a second Go is ignored.
    if (m_set.going())
        co_return refuse(Refusal::busy(QStringLiteral("Go")));
    SceneCue& cue = sceneCue();
    cue.rescan();
    if (name.isEmpty()) {
        const Scene* selected = cue.list().selectedScene();
        if (!selected)
            co_return refuse(Refusal::noSceneSelected());
        name = selected->name;
    }
    const int row = cue.list().indexOf(name);
    if (row < 0)
        co_return refuse(Refusal::unknownScene(name));
    const QString path = cue.list().scenes()[static_cast<std::size_t>(row)].path;
    // The marker moves as the cue starts, not when it has finished; so does
    // the list's line, which then follows each device's progress.
    cue.recalled(name);
    m_sceneDock->showProgress(SceneCue::goingText(name));
    m_goScene = name;
    QPointer<VESKAR24form> self(this);
    const SceneGo outcome = co_await m_set.go(path, actor);
    if (!self)
        co_return outcome;
    m_goScene.clear();
    // The first line names every device the scene missed and why; the
    // rest, each device's words, show in the note's tip and the log.
    const QString headline = outcome.headline();
    m_sceneDock->showProgress(headline);
    page().showNote(headline + QStringLiteral("\n") + outcome.lines().join(u'\n'));
    co_return outcome;
}

QCoro::Task<> VESKAR24form::saveScene(QString name) {
    SceneCue& scenes = sceneCue();
    QPointer<VESKAR24form> self(this);
    const bool saved = co_await SaveScene(page(), controller().presetSlot(), scenes.list(), name,
                                          m_sceneDock->askReplace);
    if (!self || !saved)
        co_return;
    m_log.write(Origin::Window,
                QStringLiteral("Scene %1 saved").arg(SceneList::sceneFileName(name)));
    scenes.rescan();
}

} // namespace veskar
