#pragma once

#include "presets/preset_file.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>

#include <optional>

namespace veskar {

// More than any preset holds: 673 short lines take a few kilobytes.
inline constexpr qint64 MaxPresetBytes = 1024 * 1024;

// Where a preset file first breaks the format, and how.
struct PresetProblem {
    int line = 0; // 1-based; 0 for the file as a whole (too large)
    QString what;
    friend bool operator==(const PresetProblem&, const PresetProblem&) = default;
};

// Either a whole setting or the first problem: a file is checked completely
// before any of it is applied, so a bad file never half-loads onto a device.
struct PresetRead {
    std::optional<PresetSetting> setting;
    PresetProblem problem;
    explicit operator bool() const { return setting.has_value(); }
};

// Reads the 673 lines a preset holds, split and decoded as PresetLineReader
// says, from at most MaxPresetBytes.
// Crosspoint lines must be numbers (exactly 1 is on); gain lines whole
// numbers from -1 to 24. Spaces around a number are allowed. Lines after
// them may hold anything but a number (a line added above shifts the
// numbers down), and the last line of the file ends as the others do (a
// file cut short does not).
PresetRead readPreset(QIODevice& device);
PresetRead readPreset(const QByteArray& bytes);

// "Line N: what", or what is wrong with the file as a whole.
QString problemText(const PresetProblem& problem);

// Why `path` is not a regular file (once its links are followed), or
// nothing when it is one, or is not there and `mayBeNew`. A path holding a
// NUL is refused: the system would take only the part before it.
std::optional<QString> notARegularFile(const QString& path, bool mayBeNew);

// Opens a preset for reading only when it is a regular file once its links
// are followed, of at most MaxPresetBytes: a FIFO or a device could block the
// reader for ever or never end. False with the reason ("it is not a regular
// file but a FIFO", as the system's reasons are written) otherwise.
bool openPresetFile(QFile& file, const QString& path, QString& reason);

// The message for a file that failed the check: the file, its first bad line
// and what is wrong there.
QString presetRefusal(const QString& path, const PresetProblem& problem);
// The message for a file that is there but cannot be opened.
QString presetUnreadable(const QString& path, const QString& reason);

// Opens and checks a preset file for the command-line programs: the setting,
// or nothing and one line in `problem` ("cannot read PATH: REASON" or
// "PATH: line N: WHAT").
std::optional<PresetSetting> readPresetFile(const QString& path, QString& problem);

// The strict line checks, on one line's bytes.
std::optional<int> crosspointLineValue(const QByteArray& line); // 0 or 1
std::optional<int> gainLineValue(const QByteArray& line);       // -1..24

} // namespace veskar
