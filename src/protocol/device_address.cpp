/*
 * Reads a typed device address the way a connection would, so that every spelling of one address
 * comes out as one text. readDeviceAddress refuses empty, spaced or overlong text. It then sends
 * anything with a colon to readIpv6, tries readIpv4 when every dotted part starts with a digit,
 * and leaves the rest to readHostName. Each reader returns a Numeric reading with the canonical
 * address, a HostName in lower case, or a Refused reading whose reason quotes what was typed.
 * numericIdentity and resolvedIdentity build DeviceIdentity values from these readings, passing a
 * resolver's answer through the same checks.
 */
#include "protocol/device_address.h"

#include "protocol/split_text.h"

#include <arpa/inet.h>

#include <array>
#include <cstring>
#include <vector>

namespace veskar {

namespace {

constexpr std::size_t HostNameLimit = 253;
constexpr std::size_t LabelLimit = 63;
// How many bytes of typed text a reason shows before the quote is cut.
constexpr std::size_t QuotedLimit = 40;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// “text”, cut to a length a line can hold, never inside a UTF-8 character.
std::string quoted(std::string_view text) {
    if (text.size() > QuotedLimit) {
        std::size_t cut = QuotedLimit;
        // text[cut] is the first byte dropped, and while it is a continuation byte (10xxxxxx) the
        // cut moves back; a two-byte character on bytes 39 and 40 is dropped whole.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        text = text.substr(0, cut);
    }
    return "\u201c" + std::string(text) + "\u201d";
}

std::string notAnAddress(std::string_view typed, const std::string& why) {
    // An empty why gives just "… is not an address", which readIpv6 uses for text that is neither
    // an IPv6 address nor an address with a port.
    return quoted(typed) + " is not an address" + (why.empty() ? std::string() : ": " + why);
}

// One number of a numeric IPv4 address as the resolver reads it: decimal,
// octal after a leading 0, hex after 0x. Nothing when it is no number or
// passes 32 bits.
std::optional<std::uint64_t> ipv4Number(std::string_view part) {
    unsigned base = 10;
    // A lone "0" stays decimal zero, "0x" with no digits is refused, and "08" reads as octal and
    // fails on the 8.
    if (part.size() > 1 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
        base = 16;
        part.remove_prefix(2);
        if (part.empty())
            return std::nullopt;
    } else if (part.size() > 1 && part[0] == '0') {
        base = 8;
        part.remove_prefix(1);
    }
    if (part.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : part) {
        unsigned digit = 0;
        if (isDigit(c))
            digit = static_cast<unsigned>(c - '0');
        else if (base == 16 && lower(c) >= 'a' && lower(c) <= 'f')
            digit = static_cast<unsigned>(lower(c) - 'a' + 10);
        else
            return std::nullopt;
        if (digit >= base)
            return std::nullopt;
        value = value * base + digit;
        // Checked after every digit, so the value never exceeds 0xFFFFFFFF × 16 + 15 and cannot
        // wrap.
        if (value > 0xFFFFFFFFull)
            return std::nullopt;
    }
    return value;
}

std::string dotted(std::uint32_t value) {
    return std::to_string(value >> 24) + '.' + std::to_string((value >> 16) & 0xFF) + '.' +
           std::to_string((value >> 8) & 0xFF) + '.' + std::to_string(value & 0xFF);
}

// Why a well-formed IPv4 address is no device's, or null.
const char* ipv4Unusable(std::uint32_t value) {
    if (value == 0)
        return "the unspecified address, every address of this computer";
    if (value >> 24 == 0)
        return "in 0.0.0.0/8";
    if (value == 0xFFFFFFFFu)
        return "the broadcast address";
    if (value >> 28 == 0xE)
        return "a multicast address";
    if (value >> 28 == 0xF)
        return "a reserved address";
    return nullptr;
}

// A well-formed address that is no device's: what `subject` (as typed or
// looked up) is, naming the address when it is spelt otherwise.
std::string unusable(std::string_view subject, const std::string& address, const char* what) {
    if (subject == address)
        return address + " is " + what + ", no device's";
    return quoted(subject) + " is " + address + ", " + what + ", no device's";
}

AddressReading numeric(std::string_view typed, std::string address, const char* unusableAs) {
    AddressReading reading;
    if (unusableAs) {
        reading.reason = unusable(typed, address, unusableAs);
        return reading;
    }
    reading.kind = AddressReading::Kind::Numeric;
    reading.text = std::move(address);
    return reading;
}

// A text whose every part starts with a digit is read as the resolver reads
// a numeric IPv4 address; anything else is left to the host name rules.
std::optional<AddressReading> readIpv4(std::string_view typed) {
    const std::vector<std::string_view> parts = split(typed, '.');
    // A part that is empty or starts with anything else hands the whole text to the host name
    // rules: "stage.5" goes there, and "1..2" is refused there for its empty part.
    for (std::string_view part : parts)
        if (part.empty() || !isDigit(part[0]))
            return std::nullopt;
    AddressReading reading;
    if (parts.size() > 4) {
        reading.reason = notAnAddress(typed, "an IPv4 address has 4 numbers at most");
        return reading;
    }
    std::uint32_t value = 0;
    for (std::size_t n = 0; n < parts.size(); ++n) {
        const auto number = ipv4Number(parts[n]);
        if (!number) {
            reading.reason = notAnAddress(typed, quoted(parts[n]) + " is not a number");
            return reading;
        }
        // The last number fills every byte the others leave ("127.1").
        const bool last = n + 1 == parts.size();
        const unsigned bits = last ? 8u * static_cast<unsigned>(4 - n) : 8u;
        const std::uint64_t limit = (std::uint64_t{1} << bits) - 1;
        if (*number > limit) {
            reading.reason = notAnAddress(typed, std::string(parts[n]) + " is more than " +
                                                     std::to_string(limit));
            return reading;
        }
        value |= static_cast<std::uint32_t>(*number << (last ? 0u : 8u * (3 - n)));
    }
    return numeric(typed, dotted(value), ipv4Unusable(value));
}

AddressReading readIpv6(std::string_view typed) {
    AddressReading reading;
    // The scope after "%" is refused before inet_pton sees the text.
    if (typed.find('%') != std::string_view::npos) {
        reading.reason = notAnAddress(typed, "a scoped address reaches no device by itself");
        return reading;
    }
    const std::string text(typed);
    std::array<unsigned char, 16> bytes{};
    // inet_pton needs a terminated string, hence the copy; it returns 1 only for valid IPv6 text.
    if (::inet_pton(AF_INET6, text.c_str(), bytes.data()) != 1) {
        // "127.0.0.5:10001", "stage.local:10001": an address and a port.
        const auto colon = typed.rfind(':');
        if (typed.find(':') == colon && colon + 1 < typed.size() &&
            readDeviceAddress(typed.substr(0, colon)).kind != AddressReading::Kind::Refused)
            reading.reason = notAnAddress(typed, "it holds a port; the device's is always " +
                                                     std::to_string(DevicePort));
        else
            reading.reason = notAnAddress(typed, {});
        return reading;
    }
    // An IPv4 address written as IPv6 is the IPv4 device.
    constexpr std::array<unsigned char, 12> Mapped{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    if (std::memcmp(bytes.data(), Mapped.data(), Mapped.size()) == 0) {
        const std::uint32_t value = std::uint32_t{bytes[12]} << 24 |
                                    std::uint32_t{bytes[13]} << 16 | std::uint32_t{bytes[14]} << 8 |
                                    bytes[15];
        return numeric(typed, dotted(value), ipv4Unusable(value));
    }
    // inet_ntop writes the compressed form, so "0:0:0:0:0:0:0:1" and "::1" both become "::1".
    std::array<char, INET6_ADDRSTRLEN> shown{};
    ::inet_ntop(AF_INET6, bytes.data(), shown.data(), shown.size());
    const std::string address(shown.data());
    const char* what = nullptr;
    // ff00::/8 is IPv6 multicast; IPv6 has no broadcast address to refuse.
    if (address == "::")
        what = "the unspecified address, every address of this computer";
    else if (bytes[0] == 0xFF)
        what = "a multicast address";
    return numeric(typed, address, what);
}

AddressReading readHostName(std::string_view typed) {
    AddressReading reading;
    std::string_view name = typed;
    if (!name.empty() && name.back() == '.')
        name.remove_suffix(1); // the root, which every name ends in
    // Measured after the final dot is dropped, so a 254-character text that ends in a dot still
    // passes.
    if (name.size() > HostNameLimit) {
        reading.reason = notAnAddress(typed, "a host name has 253 characters at most");
        return reading;
    }
    const std::vector<std::string_view> labels = split(name, '.');
    for (std::string_view label : labels) {
        if (label.empty()) {
            reading.reason = notAnAddress(typed, "a host name has no empty part");
            return reading;
        }
        if (label.size() > LabelLimit) {
            reading.reason = notAnAddress(typed, "a part of a host name has 63 characters at most");
            return reading;
        }
        for (char c : label)
            if (!(isLetter(c) || isDigit(c) || c == '-')) {
                reading.reason = notAnAddress(
                    typed,
                    "a host name holds letters, digits, \u201c-\u201d and \u201c.\u201d only");
                return reading;
            }
        if (label.front() == '-' || label.back() == '-') {
            reading.reason =
                notAnAddress(typed, "no part of a host name starts or ends with \u201c-\u201d");
            return reading;
        }
    }
    bool numeric = true;
    // A last part made of digits only is refused, as in "stage.5".
    for (char c : labels.back())
        numeric = numeric && isDigit(c);
    if (numeric) {
        reading.reason = notAnAddress(typed, "the last part of a host name is never a number");
        return reading;
    }
    reading.kind = AddressReading::Kind::HostName;
    // Lower case makes "Stage.Local" and "stage.local" one text.
    for (char c : name)
        reading.text += lower(c);
    return reading;
}

} // namespace

AddressReading readDeviceAddress(std::string_view typed) {
    if (typed.empty()) {
        AddressReading reading;
        reading.reason = "no address";
        return reading;
    }
    // Space, control bytes and DEL are refused here; bytes above 0x7F pass and then fail the
    // readers' own character rules.
    for (char c : typed)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) {
            AddressReading reading;
            reading.reason = notAnAddress(typed, "it holds a space or a control character");
            return reading;
        }
    // One more than the host name limit leaves room for a final dot; any longer text is refused
    // before parsing.
    if (typed.size() > HostNameLimit + 1) {
        AddressReading reading;
        reading.reason = notAnAddress(typed, "a host name has 253 characters at most");
        return reading;
    }
    // Any colon means IPv6 or an address with a port, since neither IPv4 nor a host name holds
    // one.
    if (typed.find(':') != std::string_view::npos)
        return readIpv6(typed);
    if (auto ipv4 = readIpv4(typed))
        return *ipv4;
    return readHostName(typed);
}

std::string DeviceIdentity::label() const {
    return hostName.empty() ? address : hostName + " (" + address + ")";
}

std::string DeviceIdentity::where() const {
    // An IPv6 address is bracketed so the port's colon stays apart: "[::1]:10001".
    const std::string at =
        (address.find(':') != std::string::npos ? "[" + address + "]" : address) + ':' +
        std::to_string(port);
    return hostName.empty() ? at : hostName + " (" + at + ")";
}

std::string DeviceIdentity::key() const {
    return port == DevicePort ? address : address + '_' + std::to_string(port);
}

std::optional<DeviceIdentity> numericIdentity(std::string_view typed, std::uint16_t port) {
    AddressReading reading = readDeviceAddress(typed);
    // Host names and refused texts both give nothing, so the caller cannot tell them apart here.
    if (reading.kind != AddressReading::Kind::Numeric)
        return std::nullopt;
    return DeviceIdentity{std::move(reading.text), port, {}};
}

IdentityOrReason resolvedIdentity(std::string_view hostName, std::string_view resolvedAddress,
                                  std::uint16_t port) {
    IdentityOrReason out;
    AddressReading reading = readDeviceAddress(resolvedAddress);
    if (reading.kind == AddressReading::Kind::Numeric) {
        out.identity = DeviceIdentity{std::move(reading.text), port, std::string(hostName)};
        return out;
    }
    // "stage.local: 255.255.255.255 is the broadcast address, no device's"
    out.reason = std::string(hostName) + ": " +
                 (reading.kind == AddressReading::Kind::Refused
                      ? reading.reason
                      : quoted(resolvedAddress) + " is not an address");
    return out;
}

} // namespace veskar
