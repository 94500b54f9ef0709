#include "control/scene_cue.h"

#include "presets/presets_folder.h"
#include "settings/panel_settings.h"

#include <QFileInfo>

namespace veskar {

SceneCue::SceneCue(PanelSettings& settings, QObject* parent)
    : QObject(parent), m_settings(settings) {
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { rescan(); });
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
    Q_EMIT listChanged();
}

void SceneCue::rescan() {
    load();
    // A folder created again after it was taken away is watched again.
    if (m_watcher.directories().isEmpty() && QFileInfo(m_list.folder()).isDir())
        m_watcher.addPath(m_list.folder());
    // Drawn again only when it changed: the operator's place in it stays.
    if (m_list.rescan())
        Q_EMIT listChanged();
    else
        Q_EMIT selectionChanged();
}

void SceneCue::setListsFolders(bool on) {
    load();
    if (on == m_list.listsFolders())
        return;
    m_list.setListsFolders(on);
    Q_EMIT listChanged();
}

void SceneCue::select(int row) {
    load();
    m_list.select(row);
    Q_EMIT selectionChanged();
}

void SceneCue::next() {
    load();
    m_list.next();
    Q_EMIT selectionChanged();
}

void SceneCue::previous() {
    load();
    m_list.previous();
    Q_EMIT selectionChanged();
}

void SceneCue::recalled(const QString& name) {
    m_list.recalled(name);
    Q_EMIT listChanged();
}

} // namespace veskar
