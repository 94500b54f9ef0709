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

    // The list's line from a Go's start until its first progress:
    // "Cue 2: under way".
    static QString goingText(const QString& name);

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
    // The panel's own cue: its selection is kept in the settings as it
    // moves, and taken again when its folder is next listed, once the
    // scene is in the list, so that the first Go after a restart plays
    // the scene the last one left selected, not the first. A scene no
    // longer there selects nothing.
    void keepSelection();

Q_SIGNALS:
    // The scenes themselves changed (and the selection with them).
    void listChanged();
    void selectionChanged();

private:
    void load();
    // Selects the kept scene once the list holds it.
    void takeKept();
    // Keeps the selection as it now is.
    void keep();

    PanelSettings& m_settings;
    SceneList m_list;
    QFileSystemWatcher m_watcher;
    bool m_loaded = false;
    bool m_keeps = false;
    // The scene kept for this folder, not yet found in the list.
    QString m_kept;
};

} // namespace veskar
