#pragma once

#include "protocol/status_report.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace veskar {

// One whole thing the device said.
struct Reply {
    enum class Kind {
        Answer,    // a line "OK" with nothing before it: the answer to one command
        Report,    // lines with entries, ended by a line "OK"
        NotReport, // lines without a single entry, ended by "OK": counts as one answer
        Overflow,  // more than Limit bytes without an "OK" line; dropped up to the next one
    };
    Kind kind = Kind::Answer;
    // Report and NotReport: the lines, each ended CR LF, then "OK" CR LF.
    std::string text;
    // Report: what it sets, never empty.
    std::vector<ReportEntry> entries;
};

// Assembles what the device sends into replies, line by line: the device may
// split a reply anywhere and join several in one piece. Blank lines and stray
// line ends are skipped. Work per arrival is proportional to the arrival.
class ReplyAssembler {
public:
    // Far above a full report (about 10 KB); a peer that sends more without
    // finishing anything is broken or hostile.
    static constexpr std::size_t Limit = std::size_t{1} << 20;

    // The replies the bytes complete, in the order the device sent them.
    std::vector<Reply> append(std::string_view bytes);
    void clear();

    // Nothing of an unfinished reply is held.
    bool empty() const { return m_line.empty() && m_report.empty() && !m_dropping; }
    // Bytes of the unfinished reply held.
    std::size_t size() const { return m_line.size() + m_report.size(); }

private:
    void endLine(std::vector<Reply>& replies);

    std::string m_line;   // the line being received, without its end
    std::string m_report; // whole lines before the closing "OK"
    // After an overflow: everything up to the next "OK" line is dropped; only
    // enough of each line is kept to recognise that one.
    bool m_dropping = false;
    bool m_longLine = false;
};

} // namespace veskar
