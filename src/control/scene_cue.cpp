#include "control/scene_cue.h"

#include "presets/presets_folder.h"
#include "settings/panel_settings.h"

#include <QFileInfo>

#include <utility>

namespace veskar {

SceneCue::SceneCue(PanelSettings& settings, QObject* parent)
    : QObject(parent), m_settings(settings) {
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { rescan(); });
}

QString SceneCue::goingText(const QString& name) {
    return QStringLiteral("%1: under way").arg(name);
}

void SceneCue::load() {
    if (m_loaded)
        return;
    m_loaded = true;
    const QString saved = m_settings.scenesFolder();
    setFolder(saved.isEmpty() ? userPresetsFolder() : saved);
}

const SceneList& SceneCue::list() {
    load();
    return m_list;
}

void SceneCue::setFolder(const QString& folder) {
    m_loaded = true;
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    m_list.setFolder(folder);
    if (QFileInfo(folder).isDir())
        m_watcher.addPath(folder);
    m_kept = m_keeps ? m_settings.selectedScene(folder) : QString();
    takeKept();
    Q_EMIT listChanged();
}

void SceneCue::keepSelection() {
    if (std::exchange(m_keeps, true))
        return;
    // Listed already: the kept scene is looked for at once.
    if (m_loaded) {
        m_kept = m_settings.selectedScene(m_list.folder());
        takeKept();
        Q_EMIT selectionChanged();
    }
}

void SceneCue::takeKept() {
    if (m_kept.isEmpty())
        return;
    // A folder of presets is listed only once the panel has several devices.
    if (const int row = m_list.indexOf(m_kept); row >= 0) {
        m_list.select(row);
        m_kept.clear();
    }
}

void SceneCue::keep() {
    // What was kept stays until the list has found it or the operator moved on.
    if (!m_keeps || !m_kept.isEmpty())
        return;
    const Scene* selected = m_list.selectedScene();
    m_settings.setSelectedScene(m_list.folder(), selected ? selected->name : QString());
}

void SceneCue::rescan() {
    load();
    // A folder created again after it was taken away is watched again.
    if (m_watcher.directories().isEmpty() && QFileInfo(m_list.folder()).isDir())
        m_watcher.addPath(m_list.folder());
    const Scene* was = m_list.selectedScene();
    const QString selected = was ? was->name : QString();
    const bool changed = m_list.rescan();
    takeKept();
    // A selected scene taken away leaves the selection on the one in its place.
    if (const Scene* now = m_list.selectedScene(); (now ? now->name : QString()) != selected)
        keep();
    // Drawn again only when it changed: the operator's place in it stays.
    if (changed)
        Q_EMIT listChanged();
    else
        Q_EMIT selectionChanged();
}

void SceneCue::setListsFolders(bool on) {
    load();
    if (on == m_list.listsFolders())
        return;
    m_list.setListsFolders(on);
    takeKept();
    Q_EMIT listChanged();
}

void SceneCue::select(int row) {
    load();
    m_list.select(row);
    m_kept.clear();
    keep();
    Q_EMIT selectionChanged();
}

void SceneCue::next() {
    load();
    m_list.next();
    m_kept.clear();
    keep();
    Q_EMIT selectionChanged();
}

void SceneCue::previous() {
    load();
    m_list.previous();
    m_kept.clear();
    keep();
    Q_EMIT selectionChanged();
}

void SceneCue::recalled(const QString& name) {
    m_list.recalled(name);
    m_kept.clear();
    keep();
    Q_EMIT listChanged();
}

} // namespace veskar
