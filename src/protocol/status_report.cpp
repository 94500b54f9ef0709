/*
 * Reads a status report's text into crosspoint and gain entries, and writes entries as short text.
 * ParseStatusReport walks every character through a Cursor that counts from 1 and answers -1
 * outside the text, so each fixed-offset read fails quietly instead of leaving the string. A '>'
 * hands its position to crosspointAt, which reads the input before it and the output after it.
 * Each '=' advances a running gain counter that gives the gain selector index, and the number
 * after it becomes an entry position.
 */
#include "protocol/status_report.h"

#include "protocol/channels.h"
#include "protocol/number_text.h"

#include <optional>

namespace veskar {

std::string describe(const ReportEntry& entry) {
    std::string text(entry.kind == ReportEntry::Kind::Crosspoint ? "crosspoint " : "gain ");
    text += std::to_string(entry.index);
    if (entry.kind == ReportEntry::Kind::Gain) {
        text += '=';
        text += std::to_string(entry.position);
    }
    return text;
}

// Joins entries with ", " inside brackets; text.size() > 1 means an entry is already written, so
// two entries give "[crosspoint 3, gain 5=12]".
std::string describe(const std::vector<ReportEntry>& entries) {
    std::string text = "[";
    for (const auto& entry : entries) {
        if (text.size() > 1)
            text += ", ";
        text += describe(entry);
    }
    return text + "]";
}

namespace {

// Positions count from 1, the first character of the report; anything
// outside the text reads as -1 so no test can match it.
class Cursor {
public:
    explicit Cursor(std::string_view text) : m_text(text) {}
    long size() const { return static_cast<long>(m_text.size()); }
    int at(long position) const {
        if (position < 1 || position > size())
            return -1;
        // Read through unsigned char, so every byte gives 0..255 and never matches the -1 that
        // means outside.
        return static_cast<unsigned char>(m_text[static_cast<std::size_t>(position - 1)]);
    }
    std::optional<int> digit(long position) const {
        const int c = at(position);
        if (c < '0' || c > '9')
            return std::nullopt;
        return c - '0';
    }
    std::string_view slice(long from, long to) const { // [from, to)
        return m_text.substr(static_cast<std::size_t>(from - 1),
                             static_cast<std::size_t>(to - from));
    }

private:
    std::string_view m_text;
};

// The input's digits end just before the '>' at p. In "a7>", 'a' at p-2 and 7 at p-1 give 7 +
// DigitalChannels; in "d12>", 'd' at p-3 and digits 1 and 2 give 12.
std::optional<int> readInput(const Cursor& c, long p) {
    const int before2 = c.at(p - 2);
    if (before2 == 'd' || before2 == 'a') { // one-digit form; wins over the two-digit one
        const auto units = c.digit(p - 1);
        if (!units)
            return std::nullopt;
        return *units + (before2 == 'a' ? DigitalChannels : 0);
    }
    if (c.at(p - 3) == 'd') {
        const auto tens = c.digit(p - 2);
        const auto units = c.digit(p - 1);
        if (!tens || !units)
            return std::nullopt;
        return 10 * *tens + *units;
    }
    return std::nullopt; // never carry an earlier entry's input over
}

// The output's digits stand at p+9 and p+10, and an 'a' at p+8 adds DigitalChannels. Position p+10
// must lie inside the text even when the output has one digit.
std::optional<int> readOutput(const Cursor& c, long p) {
    if (c.at(p + 10) < 0) // the entry reads up to p + 10
        return std::nullopt;
    const auto first = c.digit(p + 9);
    if (!first)
        return std::nullopt;
    int output = *first;
    // With digits 1 and 2 at p+9 and p+10, the output is 12; with a non-digit at p+10 it stays one
    // digit.
    if (const auto second = c.digit(p + 10))
        output = 10 * output + *second;
    if (c.at(p + 8) == 'a')
        output += DigitalChannels;
    return output;
}

std::optional<ReportEntry> crosspointAt(const Cursor& c, long p) {
    const auto input = readInput(c, p);
    const auto output = readOutput(c, p);
    if (!input || !output)
        return std::nullopt;
    // Both channels must lie in 1..ChannelsPerSide, digital offset included, before
    // crosspointIndex is asked for their index.
    if (*input < 1 || *input > ChannelsPerSide || *output < 1 || *output > ChannelsPerSide)
        return std::nullopt;
    return ReportEntry::crosspoint(crosspointIndex(*input, *output));
}

constexpr int CR = '\r';

// The device may space out a value ("- 3"); spaces mean nothing in it.
std::string withoutSpaces(std::string_view text) {
    std::string kept;
    for (char ch : text)
        if (ch != ' ')
            kept += ch;
    return kept;
}

} // namespace

std::vector<ReportEntry> ParseStatusReport(std::string_view report) {
    std::vector<ReportEntry> entries;
    const Cursor c(report);
    // The last four characters, which the header gives as the closing "OK" CR LF, are never
    // checked for a mark.
    const long last = c.size() - 4;
    // Starts at -1 so the first '=' is gain 0. Every '=' counts, even one whose value is skipped,
    // so the gains after it keep their indices.
    int gainCounter = -1;
    for (long p = 1; p <= last; ++p) {
        const int ch = c.at(p);
        if (ch == '>') {
            if (const auto entry = crosspointAt(c, p))
                entries.push_back(*entry);
        } else if (ch == '=') {
            ++gainCounter;
            // The value starts two characters after the '=' and runs up to three characters,
            // stopping early at a CR. For "= 12" CR, p lands on '1', e stops on the CR, and the
            // slice is "12".
            p += 2;
            long e = p + 1;
            // A value cut off by the end of the text is skipped, but its '=' has already been
            // counted.
            if (c.at(e) < 0)
                continue;
            if (c.at(e) != CR) {
                ++e;
                if (c.at(e) < 0)
                    continue;
                if (c.at(e) != CR)
                    ++e;
            }
            if (e - 1 > c.size() || !isGainSelector(gainCounter))
                continue;
            // Spaces are removed before the number is read, so the device's spaced "- 3" reaches
            // readLeadingNumber as "-3".
            const double value = readLeadingNumber(withoutSpaces(c.slice(p, e)));
            // The value is shifted by NeutralGainEntry into an entry position and rounded half to
            // even within -1..GainEntryCount-1. When no position comes back, the gain is left out.
            const auto position = roundHalfEven(value + NeutralGainEntry, -1, GainEntryCount - 1);
            if (position)
                entries.push_back(ReportEntry::gain(gainCounter, static_cast<int>(*position)));
        }
    }
    return entries;
}

} // namespace veskar
