#pragma once

#include "presets/scene_list.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

namespace veskar {

class PanelSettings;

// The scene list of a device: the preset files of a folder, the one selected
// (what Go recalls) and the one last recalled. It reads its folder on first
// use and follows the files added to it or taken away.
class SceneCue : public QObject {
    Q_OBJECT
public:
    explicit SceneCue(PanelSettings& settings, QObject* parent = nullptr);

    // The list, read from its folder on first use.
    const SceneList& list();
    // As read so far: empty before first use, which it does not make.
    const SceneList& current() const { return m_list; }
    bool loaded() const { return m_loaded; }
    const QString& folder() { return list().folder(); }
    // Lists `folder` (the settings keep it when the operator chose it).
    void setFolder(const QString& folder);
    // Reads the folder again: a file taken away or rewritten since.
    void rescan();
    // With several devices the folders in it are scenes too (SceneList).
    void setListsFolders(bool on);
    // Moves the selection; nothing is recalled.
    void select(int row);
    void next();
    void previous();
    // Marks `name` as last recalled and selects the scene after it.
    void recalled(const QString& name);

Q_SIGNALS:
    // The scenes themselves changed (and the selection with them).
    void listChanged();
    void selectionChanged();

private:
    void load();

    PanelSettings& m_settings;
    SceneList m_list;
    QFileSystemWatcher m_watcher;
    bool m_loaded = false;
};

} // namespace veskar
