#pragma once

#include "presets/preset_file.h"

#include <QString>

#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

namespace veskar {

// Whether two settings hold the same address, names, routes and gains.
bool sameSetting(const PresetSetting& a, const PresetSetting& b);

// One edit of a preset opened without a device: the whole setting before and
// after it, names and address included, since nothing else keeps them.
struct PresetEdit {
    QString caption; // "Input D12 to Output A3 on", "Input D1 name"
    PresetSetting before;
    PresetSetting after;
    // The one name (0..47) or the address (NameCount) the edit changed, so
    // that typing a name is one step rather than one a letter; -1 otherwise.
    int textKey = -1;
};

// The edits of a preset file, newest last, and what the file on disk holds,
// so that closing knows whether anything would be lost. Undo and redo hand
// back the setting to show; nothing here touches a window.
class PresetEdits {
public:
    static constexpr std::size_t Limit = 100;

    explicit PresetEdits(PresetSetting saved);

    // What the page shows as far as the edits know.
    const PresetSetting& current() const { return m_current; }
    // The page now shows `now`: anything that differs from current() is a
    // step. Typing on in the same name (or the address) adds to its step.
    // False when nothing differs.
    bool edited(const PresetSetting& now);
    // The setting to show once the last step is taken back or made again;
    // nothing when there is none.
    std::optional<PresetSetting> undo();
    std::optional<PresetSetting> redo();
    bool canUndo() const { return !m_done.empty(); }
    bool canRedo() const { return !m_undone.empty(); }
    // The captions of the steps undo() and redo() would take; empty for none.
    QString undoCaption() const;
    QString redoCaption() const;
    // The file now holds current().
    void saved();
    // What the page shows differs from what the file holds.
    bool unsaved() const { return !sameSetting(m_current, m_saved); }

private:
    PresetSetting m_saved;
    PresetSetting m_current;
    std::deque<PresetEdit> m_done;
    std::vector<PresetEdit> m_undone;
};

// The step's caption: one route or gain as Edit > Undo words a device's
// ("Input D12 to Output A3 on"), one name ("Input D1 name"), the address,
// else how many changes it holds ("3 changes").
QString editCaption(const PresetSetting& before, const PresetSetting& after);

} // namespace veskar
