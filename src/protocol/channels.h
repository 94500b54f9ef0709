#pragma once

#include <array>
#include <string>
#include <string_view>

namespace veskar {

inline constexpr int ChannelsPerSide = 24;
inline constexpr int DigitalChannels = 16;
inline constexpr int CrosspointCount = ChannelsPerSide * ChannelsPerSide; // 576
inline constexpr int GainCount = 2 * ChannelsPerSide;                     // 48
inline constexpr int NameCount = GainCount;
inline constexpr int GainEntryCount = 25;
inline constexpr int NeutralGainEntry = 12; // the entry "0"

enum class Side { Input, Output };

// Channel numbers run 1..24 on each side: 1..16 are D1..D16, 17..24 are A1..A8.
constexpr bool isAnalogue(int channel) {
    return channel > DigitalChannels;
}
// The number printed after "D" or "A".
constexpr int channelLabelNumber(int channel) {
    return isAnalogue(channel) ? channel - DigitalChannels : channel;
}

constexpr bool isCrosspointIndex(int k) {
    return k >= 0 && k < CrosspointCount;
}
constexpr bool isGainSelector(int g) {
    return g >= 0 && g < GainCount;
}
constexpr bool isGainEntry(int e) {
    return e >= 0 && e < GainEntryCount;
}

constexpr int crosspointIndex(int input, int output) {
    return (output - 1) * ChannelsPerSide + (input - 1);
}
constexpr int crosspointInput(int k) {
    return k % ChannelsPerSide + 1;
}
constexpr int crosspointOutput(int k) {
    return k / ChannelsPerSide + 1;
}

constexpr Side gainSide(int g) {
    return g < ChannelsPerSide ? Side::Input : Side::Output;
}
constexpr int gainChannel(int g) {
    return g % ChannelsPerSide + 1;
}
constexpr int gainSelector(Side side, int channel) {
    return (side == Side::Input ? 0 : ChannelsPerSide) + channel - 1;
}

// "+12" for entry 0 down to "-12" for entry 24; "0" for the neutral entry.
std::string gainEntryText(int entry);
const std::array<std::string, GainEntryCount>& gainEntryTexts();

// "Dante 1".."Dante 16", "Analogue 1".."Analogue 8", inputs then outputs.
std::string defaultChannelName(int nameIndex);

// The three ways a channel is written: "D 12" in a command, "d12" in the
// device's report (and in a script's arguments), "D12" for the operator.
enum class ChannelStyle { Command, Report, Label };
std::string channelText(int channel, ChannelStyle style);

} // namespace veskar
