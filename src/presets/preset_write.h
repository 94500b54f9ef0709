#pragma once

#include "presets/preset_file.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace veskar {

// What a failed save left of the file it was to replace.
enum class OldFile { None, Intact, Damaged };

struct SaveResult {
    bool ok = false;
    QString reason; // why it failed, as the system says it
    OldFile old = OldFile::None;
};
// A new file written whole, then put in the place of `path`: until then the
// old file stays as it was. `opened` is false when the new file could not
// be made (a folder that allows no new file); `reason` says why it failed.
struct WholeWrite {
    bool opened = false;
    bool ok = false;
    QString reason;
};
WholeWrite writeWholeFile(const QString& path, const QByteArray& bytes);

// The write itself, to a new file or over a regular one (anything else is
// refused and left as it is). A new file replaces the old one only once it is whole on
// disk. Where the folder allows no new file, the old one is overwritten in
// place, and only with room on the disk for the new one; its bytes are kept
// and written back if the write fails, which can fail too (Damaged).
SaveResult writePresetFile(const QString& path, const QByteArray& bytes);
// "Cannot save <path>", the reason, "The preset was not saved" and what
// became of the old file.
QString saveFailure(const QString& path, const SaveResult& result);
// Which names (and the address) hold characters the file's code page cannot
// hold, and that they will be stored as "?"; nothing when all can be stored.
std::optional<QString> unstorableWarning(const PresetSetting& setting);

} // namespace veskar
