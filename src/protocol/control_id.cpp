/*
 * Names one control for messages: a crosspoint by its index with its input and output channels, a
 * gain by its side and channel.
 */
#include "protocol/control_id.h"

namespace veskar {

std::string describe(const ControlId& control) {
    const auto label = [](int channel) { return channelText(channel, ChannelStyle::Label); };
    switch (control.kind) {
    case ControlId::Kind::Crosspoint:
        return "crosspoint " + std::to_string(control.index) + " (" +
               label(crosspointInput(control.index)) + ">" +
               label(crosspointOutput(control.index)) + ")";
    case ControlId::Kind::InputGain:
        // The index is 0..23 and channels are counted from 1.
        return "input gain " + label(control.index + 1);
    case ControlId::Kind::OutputGain:
        return "output gain " + label(control.index + 1);
    }
    return {};
}

} // namespace veskar
