#pragma once

#include "protocol/channels.h"
#include "remote/osc_message.h"
#include "remote/remote_command.h"

#include <optional>
#include <string>
#include <string_view>

namespace veskar::remote {

// Every address starts with this.
inline constexpr std::string_view AddressPrefix = "/veskar24/";

// The OSC address and arguments of a message, checked into a command:
//   /veskar24/route ,ssi INPUT OUTPUT ON      ON 1 or 0 (T or F also do)
//   /veskar24/gain/input ,si CHANNEL DB       DB a whole number -12..+12
//   /veskar24/gain/output ,si CHANNEL DB
//   /veskar24/scene/go, /scene/next, /scene/previous
//   /veskar24/scene/recall ,s NAME            the file name without ".vsk"
//   /veskar24/refresh, /veskar24/undo, /veskar24/subscribe, /veskar24/unsubscribe
//   /veskar24/subscribe ,i PORT, /veskar24/unsubscribe ,i PORT: feedback to that port
// A number may also come as a float holding a whole number. The addresses
// without arguments also take one, as a button sends it: 1 or T acts, 0 or F
// (the button let go) is Released.
// A device of its own: /veskar24/NAME/route, /NAME/gain/input,
// /NAME/gain/output, /NAME/refresh and /NAME/undo take the same arguments and
// name their device (a NAME that no device could have is "unknown device");
// the addresses without a name act on the first device.
// Channels as veskar24ctl writes them: d1..d16, a1..a8 (either case) or 1..24.
Checked checkMessage(const OscMessage& message);

// "d1".."d16", "a1".."a8" or "1".."24": the channel number 1..24.
std::optional<int> parseChannelToken(std::string_view token);
// The token feedback uses: "d12", "a3".
std::string channelToken(int channel);

// A gain list entry as decibels, and back: entry 12 is 0 dB, entry 0 is +12.
constexpr int entryDecibels(int entry) {
    return NeutralGainEntry - entry;
}
constexpr int decibelsEntry(int decibels) {
    return NeutralGainEntry - decibels;
}

} // namespace veskar::remote
