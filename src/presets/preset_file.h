#pragma once

#include "protocol/channels.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <array>
#include <optional>

namespace veskar {

inline constexpr int PresetLineCount = 1 + NameCount + CrosspointCount + GainCount; // 673

// The whole setting a preset file holds, in the window's own terms.
struct PresetSetting {
    QString host;
    std::array<QString, NameCount> names;
    std::array<int, CrosspointCount> crosspoints{}; // 0 or 1
    std::array<int, GainCount> gains{};             // entry index, -1 for none
};

// The 673 lines, each ended by CR LF. A carriage return or line feed inside
// the address or a name is written as a space: either ends a line when the
// file is read, and would shift every later line.
QByteArray encodePreset(const PresetSetting& setting);

// Reads a preset one line at a time: CR, LF and CR LF each end a line, and the
// last characters form a line even without an end. A UTF-8 byte-order mark at
// the very start is skipped: editors add one, and the address line would
// otherwise begin with three stray characters.
class PresetLineReader {
public:
    explicit PresetLineReader(QIODevice& device) : m_device(device) {}
    std::optional<QByteArray> next();

private:
    void skipByteOrderMark();

    QIODevice& m_device;
    bool m_started = false;
};

// The value of a crosspoint or gain line: the number at its start, else 0.
double presetLineValue(const QByteArray& line);

} // namespace veskar
