/*
 * Builds the operator's and the device's texts for channels and gain entries from the numbering of
 * channels.h.
 */
#include "protocol/channels.h"

namespace veskar {

std::string gainEntryText(int entry) {
    // Entries count down from +12: entry 0 gives 12 − 0 = "+12", entry 12 gives "0" and entry 24
    // gives "-12"; only positive values get a plus sign.
    const int value = NeutralGainEntry - entry;
    std::string text = value > 0 ? std::string("+") : std::string();
    text += std::to_string(value);
    return text;
}

const std::array<std::string, GainEntryCount>& gainEntryTexts() {
    // Built on the first call only, when the static is initialised.
    static const auto texts = [] {
        std::array<std::string, GainEntryCount> t;
        for (int e = 0; e < GainEntryCount; ++e)
            t[static_cast<std::size_t>(e)] = gainEntryText(e);
        return t;
    }();
    return texts;
}

std::string defaultChannelName(int nameIndex) {
    // A name index is numbered like a gain selector: index 30 is channel 30 % 24 + 1 = 7, "Dante
    // 7"; index 40 is channel 17, "Analogue 1".
    const int channel = gainChannel(nameIndex);
    return (isAnalogue(channel) ? "Analogue " : "Dante ") +
           std::to_string(channelLabelNumber(channel));
}

std::string channelText(int channel, ChannelStyle style) {
    const bool analogue = isAnalogue(channel);
    // Report is lower case, the others upper case, and only Command puts a space before the
    // number: channel 20 is "A 4", "a4" or "A4".
    std::string text(1, style == ChannelStyle::Report ? (analogue ? 'a' : 'd')
                                                      : (analogue ? 'A' : 'D'));
    if (style == ChannelStyle::Command)
        text += ' ';
    text += std::to_string(channelLabelNumber(channel));
    return text;
}

} // namespace veskar
