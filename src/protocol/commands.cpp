/*
 * Formats the device's crosspoint and gain commands as lines ending in CR LF, with channel tokens
 * in the Command style.
 */
#include "protocol/commands.h"

#include "protocol/channels.h"

namespace veskar {

std::string CrosspointCommand(int crosspointIndex, int value) {
    if (!isCrosspointIndex(crosspointIndex))
        return {};
    // Crosspoint 25 is input 2 and output 2, so with value 1 the text is "D 2>D 2On" followed by
    // CR LF.
    std::string text = channelText(crosspointInput(crosspointIndex), ChannelStyle::Command);
    text += '>';
    text += channelText(crosspointOutput(crosspointIndex), ChannelStyle::Command);
    text += value == 1 ? "On" : "Off";
    text += LineEnd;
    return text;
}

std::string GainCommand(int gainSelectorIndex, std::string_view entryText) {
    if (!isGainSelector(gainSelectorIndex))
        return {};
    // Selector 30 is an output, channel 7, so the line starts "O D 7=".
    std::string text = gainSide(gainSelectorIndex) == Side::Input ? "I " : "O ";
    text += channelText(gainChannel(gainSelectorIndex), ChannelStyle::Command);
    text += '=';
    // The entry text is not checked against the gain entries.
    text += entryText;
    text += LineEnd;
    return text;
}

} // namespace veskar
