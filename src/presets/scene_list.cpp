/*
 * Keeps the presets in one folder as a list of scenes, with sub-folders too when asked, in natural
 * name order. It also holds a selection and the last recalled name. rescan rebuilds the list from
 * disk, checking each entry unless a known good one is unchanged, and keeps the selection on the
 * same name where it can. checkFile and checkFolder give short reasons for the list, while
 * refusalText gives the fuller one with the path. nameProblem and pathFor check and place a name
 * typed for a new scene.
 */
#include "presets/scene_list.h"

#include "presets/preset_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace veskar {

namespace {

constexpr QStringView Suffix = u".vsk";

// The digits from `at` on, as a value without its leading zeros.
QStringView digitRun(const QString& text, qsizetype& at) {
    // `at` is left just past the run so the caller resumes there; an all-zero run keeps one 0, so
    // "000" becomes "0".
    const qsizetype start = at;
    while (at < text.size() && text[at].isDigit())
        ++at;
    QStringView run = QStringView(text).mid(start, at - start);
    while (run.size() > 1 && run.front() == u'0')
        run = run.mid(1);
    return run;
}

// Negative, zero or positive as a sorts before, with or after b.
int naturalCompare(const QString& a, const QString& b) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            const QStringView x = digitRun(a, i);
            const QStringView y = digitRun(b, j);
            // Without leading zeros a longer run is the larger number, so "10" sorts after "9";
            // runs of one length compare digit by digit, and "007" ties with "7".
            if (x.size() != y.size())
                return x.size() < y.size() ? -1 : 1;
            if (const int c = x.compare(y); c != 0)
                return c;
            continue;
        }
        // Other characters compare case-folded, one UTF-16 unit at a time, so "scene" and "Scene"
        // tie here.
        const char16_t p = a[i].toCaseFolded().unicode();
        const char16_t q = b[j].toCaseFolded().unicode();
        if (p != q)
            return p < q ? -1 : 1;
        ++i;
        ++j;
    }
    // When one name runs out first it is a prefix of the other and sorts first: "Scene" before
    // "Scene 2".
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    return 0;
}

} // namespace

bool SceneList::naturalLess(const QString& a, const QString& b) {
    if (const int c = naturalCompare(a, b); c != 0)
        return c < 0;
    // "Scene 01" and "scene 1" are two files; keep them in one fixed order.
    return a < b;
}

std::optional<QString> SceneList::checkFile(const QString& path) {
    QFile file;
    // A file that cannot be opened gets the opener's reason; one that opens is read, and a refusal
    // gets the reader's problem text.
    if (QString reason; !openPresetFile(file, path, reason))
        return QStringLiteral("Cannot read the file: %1.").arg(reason);
    const PresetRead read = readPreset(file);
    if (read)
        return std::nullopt;
    // The refusal's own words, without the path the list already shows.
    return problemText(read.problem) + u'.';
}

// Makes the same checks as checkFile, in the fuller wording with the path, for a message outside
// the list.
std::optional<QString> SceneList::refusalText(const QString& path) {
    QFile file;
    if (QString reason; !openPresetFile(file, path, reason))
        return presetUnreadable(path, reason);
    const PresetRead read = readPreset(file);
    if (read)
        return std::nullopt;
    return presetRefusal(path, read.problem);
}

std::optional<QString> SceneList::checkFolder(const QString& path) {
    const QDir dir(path);
    if (!dir.isReadable())
        return QStringLiteral("Cannot read the folder.");
    // Only the folder's own .vsk files count; sub-folders are not searched.
    if (dir.entryList({QStringLiteral("*.vsk")}, QDir::Files | QDir::NoDotAndDotDot).isEmpty())
        return QStringLiteral("No preset in the folder.");
    return std::nullopt;
}

void SceneList::setListsFolders(bool on) {
    m_listsFolders = on;
    rescan();
}

void SceneList::setFolder(const QString& folder) {
    // Clearing the scenes, selection and last recalled name first means nothing carries over from
    // the old folder, not even an earlier check.
    m_folder = folder;
    m_scenes.clear();
    m_selected = -1;
    m_lastRecalled.clear();
    rescan();
}

bool SceneList::rescan() {
    std::vector<Scene> found;
    if (!m_folder.isEmpty()) {
        const QDir dir(m_folder);
        // Hidden files are left out, as the recall refuses them.
        // An unreadable file is listed too, with the reason it cannot be used.
        QFileInfoList files =
            dir.entryInfoList({QStringLiteral("*.vsk")}, QDir::Files | QDir::NoDotAndDotDot);
        // Folders are added after the files; the sort below mixes them by name.
        if (m_listsFolders)
            files += dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QFileInfo& info : files) {
            const QString fileName = info.fileName();
            const bool folder = info.isDir();
            // A file named only ".vsk" would give an empty scene name, so it is left out along
            // with any name not ending in the suffix.
            if (!folder && (!fileName.endsWith(Suffix, Qt::CaseInsensitive) ||
                            fileName.size() == Suffix.size()))
                continue;
            Scene scene;
            scene.name = folder ? fileName : fileName.chopped(Suffix.size());
            scene.path = info.filePath();
            scene.folder = folder;
            scene.checkedModified = info.lastModified();
            scene.checkedSize = info.size();
            // A good file unchanged since the last look stays good; a bad one
            // is looked at again, as its rights may have changed.
            const auto known = std::find_if(m_scenes.begin(), m_scenes.end(),
                                            [&](const Scene& s) { return s.path == scene.path; });
            // An earlier check is reused only for the same path and kind with the same modified
            // time and size, when it was valid and the file is still readable; anything else is
            // checked again.
            if (known != m_scenes.end() && known->folder == folder &&
                known->checkedModified == scene.checkedModified &&
                known->checkedSize == scene.checkedSize && known->valid() && info.isReadable())
                scene.problem = known->problem;
            else
                scene.problem = folder ? checkFolder(scene.path) : checkFile(scene.path);
            found.push_back(std::move(scene));
        }
    }
    std::sort(found.begin(), found.end(),
              [](const Scene& a, const Scene& b) { return naturalLess(a.name, b.name); });

    const auto same = [](const Scene& a, const Scene& b) {
        return a.path == b.path && a.problem == b.problem;
    };
    // Only paths and problems are compared, in order, so a new modified time alone does not count
    // as a change.
    const bool changed =
        !std::equal(found.begin(), found.end(), m_scenes.begin(), m_scenes.end(), same);
    // The selected name is taken before the list is replaced, as the old row number may point
    // elsewhere in the new list.
    const QString selectedName =
        m_selected >= 0 ? m_scenes[static_cast<std::size_t>(m_selected)].name : QString();
    const int selectedRow = m_selected;
    m_scenes = std::move(found);
    if (selectedRow < 0) {
        m_selected = -1;
    } else if (const int row = indexOf(selectedName); row >= 0) {
        m_selected = row;
    } else {
        // If the selected scene is gone, the same row stays selected, clamped to the end: row 5 of
        // a list now 3 long selects row 2.
        m_selected = m_scenes.empty() ? -1 : std::min(selectedRow, size() - 1);
    }
    return changed;
}

int SceneList::indexOf(const QString& name) const {
    for (std::size_t i = 0; i < m_scenes.size(); ++i)
        if (m_scenes[i].name == name)
            return static_cast<int>(i);
    return -1;
}

const Scene* SceneList::selectedScene() const {
    return m_selected >= 0 ? &m_scenes[static_cast<std::size_t>(m_selected)] : nullptr;
}

void SceneList::select(int row) {
    // A negative or too large row clears the selection.
    m_selected = row >= 0 && row < size() ? row : -1;
}

void SceneList::next() {
    if (m_scenes.empty())
        return;
    // With nothing selected, next picks the first row and previous the last; both stop at the ends
    // instead of wrapping.
    m_selected = m_selected < 0 ? 0 : std::min(m_selected + 1, size() - 1);
}

void SceneList::previous() {
    if (m_scenes.empty())
        return;
    m_selected = m_selected < 0 ? size() - 1 : std::max(m_selected - 1, 0);
}

// A name not in the list is still remembered; a listed one moves the selection to the row after
// it, or leaves it on the last row.
void SceneList::recalled(const QString& name) {
    m_lastRecalled = name;
    const int row = indexOf(name);
    if (row < 0)
        return;
    m_selected = row;
    next();
}

bool SceneList::isLastRecalled(int row) const {
    // An empty remembered name marks no row, not even a scene whose name is empty.
    return row >= 0 && row < size() && !m_lastRecalled.isEmpty() &&
           m_scenes[static_cast<std::size_t>(row)].name == m_lastRecalled;
}

QString SceneList::sceneFileName(const QString& name) {
    // A trailing suffix in any case is taken off after trimming, so " Intro.VSK " gives "Intro".
    QString base = name.trimmed();
    if (base.endsWith(Suffix, Qt::CaseInsensitive))
        base.chop(Suffix.size());
    return base;
}

QString SceneList::pathFor(const QString& name) const {
    // A scene saved from elsewhere as "Intro.VSK" is the scene "Intro": a
    // second file beside it would list two scenes of one name.
    const QString base = sceneFileName(name);
    const QDir dir(m_folder);
    // The base must match exactly, case included, so "intro" does not reuse "Intro.vsk".
    const QStringList files = dir.entryList({QStringLiteral("*.vsk")}, QDir::Files);
    for (const QString& fileName : files)
        if (fileName.endsWith(Suffix, Qt::CaseInsensitive) &&
            fileName.chopped(Suffix.size()) == base)
            return dir.filePath(fileName);
    // With no match, the new file gets a lower-case suffix.
    return dir.filePath(base + QStringLiteral(".vsk"));
}

std::optional<QString> SceneList::nameProblem(const QString& name) {
    const QString base = sceneFileName(name);
    // The checks run on the trimmed name without its suffix, so " .vsk" counts as empty and needs
    // a name.
    if (base.isEmpty())
        return QStringLiteral("A scene needs a name.");
    if (base.startsWith(u'.'))
        return QStringLiteral("A scene's name cannot start with a dot: the file would be hidden.");
    if (base.endsWith(u'.'))
        return QStringLiteral("A scene's name cannot end with a dot.");
    // Kept to what every file system the presets travel to can hold.
    constexpr QStringView Forbidden = u"/\\:*?\"<>|";
    for (const QChar c : base) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QStringLiteral("A scene's name cannot hold control characters.");
        if (Forbidden.contains(c))
            return QStringLiteral("A scene's name cannot hold \"%1\".").arg(c);
    }
    // Room for ".vsk" within the 255 bytes a file name may have.
    if (base.toUtf8().size() > 250)
        return QStringLiteral("A scene's name is too long.");
    return std::nullopt;
}

} // namespace veskar
