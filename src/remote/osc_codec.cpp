/*
 * Converts between OscMessage and OSC datagram bytes through liblo. decodeOsc copies the datagram
 * and keeps its address even when the rest fails to parse. It then turns int32, string and float
 * arguments into values and any other type into a bare tag. encodeOsc writes only 'i', 's' and 'f'
 * arguments and returns an empty vector when liblo fails. The Message unique_ptr frees each liblo
 * message on every return path.
 */
#include "remote/osc_codec.h"

#include <lo/lo_lowlevel.h>

#include <cstring>
#include <memory>

namespace veskar::remote {

namespace {

struct MessageFree {
    void operator()(lo_message m) const { lo_message_free(m); }
};
using Message = std::unique_ptr<std::remove_pointer_t<lo_message>, MessageFree>;

} // namespace

// One tag character per argument in order: a string, a string and an integer give "ssi".
std::string OscMessage::types() const {
    std::string tags;
    tags.reserve(args.size());
    for (const OscArgument& a : args)
        tags += a.type;
    return tags;
}

Decoded decodeOsc(const void* data, std::size_t size) {
    Decoded decoded;
    // An empty datagram, or one over 65536 bytes, returns nothing decoded, not even the address.
    if (size == 0 || size > 65536)
        return decoded;
    // liblo's reader takes a writable buffer; the datagram stays the caller's.
    std::vector<char> copy(static_cast<const char*>(data), static_cast<const char*>(data) + size);
    // Read before deserialising, so a datagram whose arguments fail still yields its address with
    // no message.
    if (const char* path = lo_get_path(copy.data(), static_cast<ssize_t>(copy.size())))
        decoded.address = path;
    int result = 0;
    const Message m(lo_message_deserialise(copy.data(), copy.size(), &result));
    if (!m || result != 0)
        return decoded;
    const char* types = lo_message_get_types(m.get());
    const int argc = lo_message_get_argc(m.get());
    lo_arg** argv = lo_message_get_argv(m.get());
    // The type string must hold one tag per argument, and argv must exist when there are
    // arguments; otherwise only the address comes back.
    if (!types || static_cast<int>(std::strlen(types)) != argc || (argc > 0 && !argv))
        return decoded;
    OscMessage message;
    message.address = decoded.address;
    message.args.reserve(static_cast<std::size_t>(argc));
    for (int n = 0; n < argc; ++n) {
        const char type = types[n];
        // liblo's arguments lie at the 4-byte steps of the datagram, not at
        // the alignment of its lo_arg union: they are read as bytes.
        const auto* at = reinterpret_cast<const char*>(argv[n]);
        if (type == LO_INT32) {
            std::int32_t value = 0;
            std::memcpy(&value, at, sizeof value);
            message.args.push_back(OscArgument::integer(value));
        } else if (type == LO_STRING) {
            message.args.push_back(OscArgument::string(at));
        } else if (type == LO_FLOAT) {
            float value = 0;
            std::memcpy(&value, at, sizeof value);
            message.args.push_back(OscArgument::real(value));
        } else {
            // Any other type keeps only its tag, with no value read.
            message.args.push_back(OscArgument::tag(type));
        }
    }
    decoded.message = std::move(message);
    return decoded;
}

std::vector<char> encodeOsc(const OscMessage& message) {
    const Message m(lo_message_new());
    if (!m)
        return {};
    // Arguments of any other type are left out of the encoded message.
    for (const OscArgument& a : message.args) {
        if (a.type == 'i')
            lo_message_add_int32(m.get(), a.i);
        else if (a.type == 's')
            lo_message_add_string(m.get(), a.s.c_str());
        else if (a.type == 'f')
            lo_message_add_float(m.get(), a.f);
    }
    // The buffer is sized by lo_message_length first, then trimmed to the size serialise reports.
    const std::size_t length = lo_message_length(m.get(), message.address.c_str());
    std::vector<char> bytes(length);
    std::size_t size = length;
    if (!lo_message_serialise(m.get(), message.address.c_str(), bytes.data(), &size))
        return {};
    bytes.resize(size);
    return bytes;
}

} // namespace veskar::remote
