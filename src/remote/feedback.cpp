/*
 * Builds the OSC messages the panel sends. It diffs two matrix settings into route and gain
 * feedback, and adds connection, scene and selection notices and error replies. These go under the
 * prefix, with an optional device name as one more address segment. isReplyAddress picks out
 * incoming addresses of these panel-only kinds.
 */
#include "remote/feedback.h"

#include "remote/osc_dispatch.h"

#include <string_view>

namespace veskar::remote {

namespace {

// "/veskar24/route", or "/veskar24/Stage/route" for a named device.
std::string deviceAddress(const std::string& device, std::string_view what) {
    std::string address(AddressPrefix);
    if (!device.empty())
        address += device + '/';
    return address += what;
}

} // namespace

std::vector<OscMessage> changeFeedback(const MatrixSetting& before, const MatrixSetting& after,
                                       const std::string& device) {
    std::vector<OscMessage> out;
    // Walks every crosspoint index and sends only those whose state differs, so two equal settings
    // give no messages. The last argument is the state after the change.
    for (int k = 0; k < CrosspointCount; ++k) {
        const auto at = static_cast<std::size_t>(k);
        if (before.crosspoints[at] == after.crosspoints[at])
            continue;
        out.push_back({deviceAddress(device, "route"),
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
            {deviceAddress(device, gainSide(g) == Side::Input ? "gain/input" : "gain/output"),
             {OscArgument::string(channelToken(gainChannel(g))),
              OscArgument::integer(entryDecibels(after.gains[at]))}});
    }
    return out;
}

OscMessage connectedFeedback(bool connected, const std::string& device) {
    return {deviceAddress(device, "connected"), {OscArgument::integer(connected ? 1 : 0)}};
}

OscMessage sceneFeedback(const std::string& name, const std::string& device) {
    return {deviceAddress(device, "scene"), {OscArgument::string(name)}};
}

// Takes no device name, so this notice always uses the bare address.
OscMessage selectedFeedback(const std::string& name) {
    return {"/veskar24/scene/selected", {OscArgument::string(name)}};
}

bool isReplyAddress(const std::string& address) {
    if (address == "/veskar24/error" || address == "/veskar24/connected" ||
        address == "/veskar24/scene" || address == "/veskar24/scene/selected")
        return true;
    // Another panel's word of one of its devices, whatever the name.
    const std::string_view rest = std::string_view(address).substr(
        address.starts_with(AddressPrefix) ? AddressPrefix.size() : address.size());
    // `rest` is what follows the prefix. Without the prefix it is empty, find gives npos, and the
    // result is false.
    const std::size_t slash = rest.find('/');
    // Needs a non-empty name before the first slash and exactly "/connected" or "/scene" after it.
    // "/veskar24/Stage/scene" matches, while "/veskar24/Stage/route" and "/veskar24//scene" do
    // not.
    return slash != 0 && slash != std::string_view::npos &&
           (rest.substr(slash) == "/connected" || rest.substr(slash) == "/scene");
}

OscMessage errorReply(const std::string& address, const std::string& why) {
    // An address of any length may arrive; the reply must still fit a datagram.
    constexpr std::size_t Echoed = 256;
    // substr keeps at most the first 256 bytes of the address; a shorter one is echoed whole.
    return {"/veskar24/error",
            {OscArgument::string(address.substr(0, Echoed)), OscArgument::string(why)}};
}

} // namespace veskar::remote
