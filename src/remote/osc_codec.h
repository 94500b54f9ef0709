#pragma once

#include "remote/osc_message.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace veskar::remote {

// The OSC wire format, read and written by liblo.

// One datagram as a message; nothing when it is not a well-formed OSC
// message (a bundle included), with the address when one could be read.
struct Decoded {
    std::optional<OscMessage> message;
    std::string address;
};
Decoded decodeOsc(const void* data, std::size_t size);

// The datagram for a message of 'i' and 's' arguments (others are left out).
std::vector<char> encodeOsc(const OscMessage& message);

} // namespace veskar::remote
