#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace veskar {

// One thing a status report sets, in the order the report holds them.
struct ReportEntry {
    enum class Kind { Crosspoint, Gain };
    Kind kind = Kind::Crosspoint;
    int index = 0;    // crosspoint index 0..575, or gain selector index 0..47
    int position = 1; // gain entry position -1..24 (-1: no entry); 1 for a crosspoint

    static ReportEntry crosspoint(int k) { return {Kind::Crosspoint, k, 1}; }
    static ReportEntry gain(int g, int position) { return {Kind::Gain, g, position}; }
    friend bool operator==(const ReportEntry&, const ReportEntry&) = default;
};

std::string describe(const ReportEntry& entry);
std::string describe(const std::vector<ReportEntry>& entries);

// Reads the marks of a report (">" for a crosspoint, "=" for a gain) at their
// fixed offsets. The text is the whole report including its closing "OK" CR LF.
// An entry that would read outside the text, finds no digit where one must
// stand, or lands outside the matrix or the gain lists is skipped; the rest of
// the report still counts.
std::vector<ReportEntry> ParseStatusReport(std::string_view report);

} // namespace veskar
