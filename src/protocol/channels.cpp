#include "protocol/channels.h"

namespace veskar {

std::string gainEntryText(int entry) {
    const int value = NeutralGainEntry - entry;
    std::string text = value > 0 ? std::string("+") : std::string();
    text += std::to_string(value);
    return text;
}

const std::array<std::string, GainEntryCount>& gainEntryTexts() {
    static const auto texts = [] {
        std::array<std::string, GainEntryCount> t;
        for (int e = 0; e < GainEntryCount; ++e)
            t[static_cast<std::size_t>(e)] = gainEntryText(e);
        return t;
    }();
    return texts;
}

std::string defaultChannelName(int nameIndex) {
    const int channel = gainChannel(nameIndex);
    return (isAnalogue(channel) ? "Analogue " : "Dante ") +
           std::to_string(channelLabelNumber(channel));
}

std::string channelShortName(int channel) {
    std::string name(isAnalogue(channel) ? "A" : "D");
    name += std::to_string(channelLabelNumber(channel));
    return name;
}

} // namespace veskar
