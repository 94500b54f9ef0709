#include "remote/feedback.h"

#include "remote/osc_dispatch.h"

namespace veskar::remote {

std::vector<OscMessage> changeFeedback(const MatrixSetting& before, const MatrixSetting& after) {
    std::vector<OscMessage> out;
    for (int k = 0; k < CrosspointCount; ++k) {
        const auto at = static_cast<std::size_t>(k);
        if (before.crosspoints[at] == after.crosspoints[at])
            continue;
        out.push_back({"/veskar24/route",
                       {OscArgument::string(channelToken(crosspointInput(k))),
                        OscArgument::string(channelToken(crosspointOutput(k))),
                        OscArgument::integer(after.crosspoints[at] ? 1 : 0)}});
    }
    for (int g = 0; g < GainCount; ++g) {
        const auto at = static_cast<std::size_t>(g);
        // A list left without an entry has no value to tell.
        if (before.gains[at] == after.gains[at] || !isGainEntry(after.gains[at]))
            continue;
        out.push_back(
            {gainSide(g) == Side::Input ? "/veskar24/gain/input" : "/veskar24/gain/output",
             {OscArgument::string(channelToken(gainChannel(g))),
              OscArgument::integer(entryDecibels(after.gains[at]))}});
    }
    return out;
}

OscMessage connectedFeedback(bool connected) {
    return {"/veskar24/connected", {OscArgument::integer(connected ? 1 : 0)}};
}

OscMessage sceneFeedback(const std::string& name) {
    return {"/veskar24/scene", {OscArgument::string(name)}};
}

OscMessage selectedFeedback(const std::string& name) {
    return {"/veskar24/scene/selected", {OscArgument::string(name)}};
}

bool isReplyAddress(const std::string& address) {
    return address == "/veskar24/error" || address == "/veskar24/connected" ||
           address == "/veskar24/scene" || address == "/veskar24/scene/selected";
}

OscMessage errorReply(const std::string& address, const std::string& why) {
    // An address of any length may arrive; the reply must still fit a datagram.
    constexpr std::size_t Echoed = 256;
    return {"/veskar24/error",
            {OscArgument::string(address.substr(0, Echoed)), OscArgument::string(why)}};
}

} // namespace veskar::remote
