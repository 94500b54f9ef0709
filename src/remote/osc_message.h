#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace veskar::remote {

// One argument of an OSC message as the dispatcher needs it: its type tag
// and, for the types the panel reads, its value. Other types keep only the tag.
struct OscArgument {
    char type = 'i';
    std::int32_t i = 0; // 'i'
    std::string s;      // 's'
    float f = 0;        // 'f'

    static OscArgument integer(std::int32_t value) { return {'i', value, {}, 0}; }
    static OscArgument string(std::string value) { return {'s', 0, std::move(value), 0}; }
    static OscArgument real(float value) { return {'f', 0, {}, value}; }
    static OscArgument tag(char type) { return {type, 0, {}, 0}; }

    friend bool operator==(const OscArgument&, const OscArgument&) = default;
};

struct OscMessage {
    std::string address;
    std::vector<OscArgument> args;

    // "ssi": the type tags without the leading comma.
    std::string types() const;

    friend bool operator==(const OscMessage&, const OscMessage&) = default;
};

} // namespace veskar::remote
