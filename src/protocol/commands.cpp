#include "protocol/commands.h"

#include "protocol/channels.h"
#include "protocol/number_text.h"

namespace veskar {

std::string channelToken(int channel) {
    std::string token(isAnalogue(channel) ? "A" : "D");
    token += numberToText(channelLabelNumber(channel));
    return token;
}

std::string CrosspointCommand(int crosspointIndex, int value) {
    if (!isCrosspointIndex(crosspointIndex))
        return {};
    std::string text = channelToken(crosspointInput(crosspointIndex));
    text += '>';
    text += channelToken(crosspointOutput(crosspointIndex));
    text += value == 1 ? "On" : "Off";
    text += LineEnd;
    return text;
}

std::string GainCommand(int gainSelectorIndex, std::string_view entryText) {
    if (!isGainSelector(gainSelectorIndex))
        return {};
    std::string text = gainSide(gainSelectorIndex) == Side::Input ? "I " : "O ";
    text += channelToken(gainChannel(gainSelectorIndex));
    text += '=';
    text += entryText;
    text += LineEnd;
    return text;
}

} // namespace veskar
