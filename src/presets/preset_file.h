#pragma once

#include "protocol/channels.h"

#include <QBuffer>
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

// The 673 lines, each ended by CR LF, text in the code page. A carriage
// return inside the address or a name is written as a space: it would end the
// line when the file is read, and shift every later line. A line feed is
// written unchanged; a file with CR line ends keeps it inside its line.
QByteArray encodePreset(const PresetSetting& setting);

// Reads a preset one line at a time. In a file that holds a carriage return
// anywhere, only CR ends a line: an LF right after it belongs to that line
// end, any other LF to the line (a name edited by hand keeps it). In a file
// without one, LF ends a line. The last characters form a line even without
// an end. A UTF-8 byte-order mark at the very start is skipped, and the
// file's text is then UTF-8 rather than the code page: editors that add one
// write UTF-8.
class PresetLineReader {
public:
    explicit PresetLineReader(QIODevice& device) : m_device(&device) {}
    std::optional<QByteArray> next();
    // Whether the line next() gave last had its line end: the last line of a
    // file cut short has none.
    bool lineEnded() const { return m_ended; }
    // An address or name line as text, in the file's encoding.
    QString text(const QByteArray& line) const;

private:
    void start();

    QIODevice* m_device;
    // A device that cannot seek is read whole first, to look for a CR.
    QByteArray m_bytes;
    QBuffer m_copy;
    bool m_started = false;
    bool m_utf8 = false;
    bool m_ended = false;
    char m_lineEnd = '\n';
};

// The value of a crosspoint or gain line: the number at its start, else 0.
double presetLineValue(const QByteArray& line);

} // namespace veskar
