#pragma once

#include "presets/preset_file.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <optional>

namespace veskar {

// Where a preset file first breaks the format, and how.
struct PresetProblem {
    int line = 0; // 1-based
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
// says; anything after them is not read.
// Crosspoint lines must be numbers (exactly 1 is on); gain lines whole
// numbers from -1 to 24. Spaces around a number are allowed.
PresetRead readPreset(QIODevice& device);
PresetRead readPreset(const QByteArray& bytes);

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
