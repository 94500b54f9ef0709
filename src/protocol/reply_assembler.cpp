/*
 * Splits incoming bytes into lines and groups them into replies: a lone "OK" is an answer, and the
 * lines before an "OK" form a status report passed to ParseStatusReport. Unfinished lines and
 * reports carry over between append() calls. When buffered text passes Limit, it emits Overflow,
 * discards everything and ignores input until the next "OK" line, which ends the dropping as a
 * NotReport.
 */
#include "protocol/reply_assembler.h"

namespace veskar {

namespace {
constexpr std::string_view AnswerLine = "OK";
constexpr std::string_view LineEnd = "\r\n";

bool blank(std::string_view line) {
    return line.find_first_not_of(' ') == std::string_view::npos;
}
} // namespace

std::vector<Reply> ReplyAssembler::append(std::string_view bytes) {
    std::vector<Reply> replies;
    for (char c : bytes) {
        // CR and LF each end a line, so "\r\n" yields an extra empty line that blank() discards.
        if (c == '\r' || c == '\n') {
            endLine(replies);
            continue;
        }
        if (m_dropping) {
            // While dropping, only enough characters to recognise "OK" are kept. m_longLine marks
            // a longer line, so "OKAY" is not mistaken for an answer by its first two characters.
            if (m_line.size() < AnswerLine.size())
                m_line += c;
            else
                m_longLine = true;
            continue;
        }
        m_line += c;
        if (m_line.size() + m_report.size() > Limit) {
            replies.push_back({Reply::Kind::Overflow, {}, {}});
            clear();
            m_dropping = true;
        }
    }
    return replies;
}

void ReplyAssembler::endLine(std::vector<Reply>& replies) {
    const bool answerLine = m_line == AnswerLine && !m_longLine;
    if (m_dropping) {
        if (answerLine) {
            m_dropping = false;
            replies.push_back({Reply::Kind::NotReport, {}, {}});
        }
        m_line.clear();
        m_longLine = false;
        return;
    }
    if (blank(m_line)) {
        m_line.clear();
        return;
    }
    if (!answerLine) {
        m_report += m_line;
        m_report += LineEnd;
        m_line.clear();
        return;
    }
    m_line.clear();
    if (m_report.empty()) {
        replies.push_back({Reply::Kind::Answer, {}, {}});
        return;
    }
    Reply reply;
    reply.text = std::move(m_report);
    m_report.clear();
    reply.text += AnswerLine;
    reply.text += LineEnd;
    reply.entries = ParseStatusReport(reply.text);
    // Text without a single entry the parser can read is no report: applying
    // it would wipe the grid.
    reply.kind = reply.entries.empty() ? Reply::Kind::NotReport : Reply::Kind::Report;
    replies.push_back(std::move(reply));
}

void ReplyAssembler::clear() {
    m_line.clear();
    m_report.clear();
    m_report.shrink_to_fit();
    m_dropping = false;
    m_longLine = false;
}

} // namespace veskar
