/*
 * Holds the simulated crosspoints and gains and turns one command line into a change to them.
 * apply() rejects non-printable lines, then matches exact keywords, then reads any line containing
 * '>' as a crosspoint command and any line containing '=' as a gain command, parsing channel
 * tokens with readToken. statusReport() writes the current state as report text closed by "OK".
 */
#include "sim/device_state.h"

#include <optional>

namespace veskar::sim {

namespace {

// A channel token as the panel writes it: "D 1".."D 16", "A 1".."A 8".
std::optional<int> readToken(std::string_view text, std::size_t& pos) {
    // Needs at least a letter, a space and a digit. It reads at most two digits, so "D 123" reads
    // 12 and leaves pos at '3', which the caller then rejects.
    if (pos + 3 > text.size() || (text[pos] != 'D' && text[pos] != 'A') || text[pos + 1] != ' ')
        return std::nullopt;
    const bool analogue = text[pos] == 'A';
    std::size_t i = pos + 2;
    int number = 0;
    std::size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 2) {
        number = number * 10 + (text[i] - '0');
        ++i;
        ++digits;
    }
    if (digits == 0 || number < 1 || number > (analogue ? 8 : 16))
        return std::nullopt;
    pos = i;
    // Analogue channels are numbered after the digital ones: "A n" becomes n + DigitalChannels.
    return analogue ? number + DigitalChannels : number;
}

// The gain text must match one of gainEntryTexts exactly; its position in that list is the entry
// index stored in gains.
std::optional<int> entryOf(std::string_view text) {
    const auto& texts = gainEntryTexts();
    for (int e = 0; e < GainEntryCount; ++e)
        if (texts[static_cast<std::size_t>(e)] == text)
            return e;
    return std::nullopt;
}

// Any byte outside 0x20..0x7E, a tab or stray CR included, makes the line Malformed.
bool isPrintable(std::string_view line) {
    for (char c : line)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
            return false;
    return true;
}

} // namespace

// reset() comes first so nothing set earlier survives; the restart handler in main relies on this
// to reload the sample.
void loadDemoSetting(DeviceState& state) {
    state.reset();
    for (int channel = 1; channel <= 8; ++channel)
        state.crosspoints[static_cast<std::size_t>(crosspointIndex(channel, channel))] = true;
    state.crosspoints[static_cast<std::size_t>(crosspointIndex(12, 19))] = true; // D12 to A3
    state.crosspoints[static_cast<std::size_t>(crosspointIndex(17, 24))] = true; // A1 to A8
    state.gains[0] = 9;                                                          // input D1 at +3
    state.gains[16] = 15;                                                        // input A1 at -3
    state.gains[24] = 6;                                                         // output D1 at +6
}

// The entry's distance from NeutralGainEntry, so the neutral entry reports 0.
int reportedGain(int entry) {
    return entry - NeutralGainEntry;
}

void DeviceState::reset() {
    crosspoints.fill(false);
    gains.fill(NeutralGainEntry);
}

DeviceState::LineKind DeviceState::apply(std::string_view line) {
    if (!isPrintable(line))
        return LineKind::Malformed;
    if (line == "status")
        return LineKind::Status;
    if (line == "ackon")
        return LineKind::Applied;
    if (line == "All Off") {
        crosspoints.fill(false);
        return LineKind::Applied;
    }
    if (line == "All Zero") {
        gains.fill(NeutralGainEntry);
        return LineKind::Applied;
    }
    // The form is input token, '>', output token, then exactly "On" or "Off" with nothing between,
    // e.g. "D 12>A 3On"; any other shape containing '>' is Malformed, not Unknown.
    if (line.find('>') != std::string_view::npos) {
        std::size_t pos = 0;
        const auto input = readToken(line, pos);
        if (!input || pos >= line.size() || line[pos] != '>')
            return LineKind::Malformed;
        ++pos;
        const auto output = readToken(line, pos);
        // pos may already be at the end, and min keeps substr from going past it.
        const std::string_view rest = line.substr(std::min(pos, line.size()));
        if (!output || (rest != "On" && rest != "Off"))
            return LineKind::Malformed;
        crosspoints[static_cast<std::size_t>(crosspointIndex(*input, *output))] = rest == "On";
        return LineKind::Applied;
    }
    // The form is 'I' or 'O', a space, a channel token, '=', then a gain entry text; for example
    // "I D 1=" followed by an entry text sets input D 1's gain.
    if (line.find('=') != std::string_view::npos) {
        if (line.size() < 2 || (line[0] != 'I' && line[0] != 'O') || line[1] != ' ')
            return LineKind::Malformed;
        std::size_t pos = 2;
        const auto channel = readToken(line, pos);
        if (!channel || pos >= line.size() || line[pos] != '=')
            return LineKind::Malformed;
        const auto entry = entryOf(line.substr(pos + 1));
        if (!entry)
            return LineKind::Malformed;
        const Side side = line[0] == 'I' ? Side::Input : Side::Output;
        gains[static_cast<std::size_t>(gainSelector(side, *channel))] = *entry;
        return LineKind::Applied;
    }
    return LineKind::Unknown;
}

// Starts with a title line, then writes one line per set crosspoint with the input padded to four
// characters, then one line per gain with its reportedGain value, and ends with "OK". Every line
// ends in CR LF.
std::string DeviceState::statusReport() const {
    std::string report = "VESKAR24 status\r\n";
    for (int k = 0; k < CrosspointCount; ++k) {
        if (!crosspoints[static_cast<std::size_t>(k)])
            continue;
        std::string input = channelText(crosspointInput(k), ChannelStyle::Report);
        report += std::string(4 - input.size(), ' ') + input + ">  to   " +
                  channelText(crosspointOutput(k), ChannelStyle::Report) + "\r\n";
    }
    for (int g = 0; g < GainCount; ++g) {
        const std::string side = gainSide(g) == Side::Input ? "in  " : "out ";
        report += side + channelText(gainChannel(g), ChannelStyle::Report) +
                  " gain= " + std::to_string(reportedGain(gains[static_cast<std::size_t>(g)])) +
                  "\r\n";
    }
    report += "OK\r\n";
    return report;
}

} // namespace veskar::sim
