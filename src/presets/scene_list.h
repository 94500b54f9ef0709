#pragma once

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace veskar {

// One preset file of the scene folder, or a folder in it holding a preset
// per device.
struct Scene {
    QString name; // the file's name without ".vsk", or the folder's
    QString path;
    bool folder = false;
    // Why the file fails the preset check ("Line 12: ..."), or nothing.
    std::optional<QString> problem;
    bool valid() const { return !problem.has_value(); }

    // What the check was made on: a file rewritten since is checked again.
    QDateTime checkedModified;
    qint64 checkedSize = -1;
};

// A cue list: the *.vsk files of one folder in natural name order ("2"
// before "10"), one of them selected, and the one last recalled marked.
// Plain logic for the scene dock; the dock watches the folder and calls
// rescan(), and the recall itself is the window's.
class SceneList {
public:
    // A new folder: the list is read afresh, nothing is selected or marked.
    void setFolder(const QString& folder);
    const QString& folder() const { return m_folder; }
    // A panel of several devices lists the folders in the folder too, each
    // a scene of one preset per device; read again at once.
    void setListsFolders(bool on);
    bool listsFolders() const { return m_listsFolders; }

    // Reads the folder again. The selection and the mark follow their scenes
    // by name; a selected scene that is gone leaves the selection on the one
    // now in its place. True when the list changed.
    bool rescan();

    const std::vector<Scene>& scenes() const { return m_scenes; }
    int size() const { return static_cast<int>(m_scenes.size()); }
    // The scene of that name (exact, as on disk), or -1.
    int indexOf(const QString& name) const;

    // -1 when the list is empty or nothing was chosen.
    int selected() const { return m_selected; }
    const Scene* selectedScene() const;
    // A row outside the list selects nothing.
    void select(int row);
    // Next and Previous stop at the ends of the list; with nothing selected
    // they go to the first and the last scene.
    void next();
    void previous();

    // A Go of `name` ran: it is marked as last recalled and the selection
    // moves on to the scene after it (it stays on the last one).
    void recalled(const QString& name);
    const QString& lastRecalled() const { return m_lastRecalled; }
    bool isLastRecalled(int row) const;

    // The file of the scene of this name, or the one a new scene would have.
    QString pathFor(const QString& name) const;

    // Natural order: runs of digits compare by their value, the rest
    // ignoring case (then by case, so the order is total).
    static bool naturalLess(const QString& a, const QString& b);
    // Why a name typed for a new scene cannot be a file name here, or
    // nothing. A trailing ".vsk" is allowed (see sceneFileName).
    static std::optional<QString> nameProblem(const QString& name);
    // The name as the file's base name: trimmed, without a ".vsk" typed.
    static QString sceneFileName(const QString& name);
    // Reads and checks one file: why it fails, or nothing.
    static std::optional<QString> checkFile(const QString& path);
    // Why a folder cannot be a scene (it cannot be read or holds no preset),
    // or nothing; its presets are checked as the Go plans them.
    static std::optional<QString> checkFolder(const QString& path);
    // The same, in the words the recall refuses a file with: the file, its
    // first bad line and what is wrong there, or why it cannot be read.
    static std::optional<QString> refusalText(const QString& path);

private:
    QString m_folder;
    bool m_listsFolders = false;
    std::vector<Scene> m_scenes;
    int m_selected = -1;
    QString m_lastRecalled;
};

} // namespace veskar
