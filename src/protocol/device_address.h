#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace veskar {

// The port every device listens on.
inline constexpr std::uint16_t DevicePort = 10001;

// What an address typed for a device is, before anything is looked up.
struct AddressReading {
    enum class Kind { Numeric, HostName, Refused };
    Kind kind = Kind::Refused;
    // Numeric: the address as the connection reaches it ("127.1" and
    // "127.0.0.01" are "127.0.0.1"; "::ffff:127.0.0.5" is "127.0.0.5").
    // HostName: the name in lower case, without a final dot.
    std::string text;
    // Refused: why it is no device's address, naming what was typed.
    std::string reason;

    friend bool operator==(const AddressReading&, const AddressReading&) = default;
};

// Reads a device's address as the system's resolver reads a numeric one
// (one to four numbers, each decimal, octal after a leading 0 or hex after
// 0x; an IPv6 address), else as a host name; refuses what no connection to a
// device could use: a malformed text, a port, a scope, the broadcast or
// unspecified address, a multicast or reserved one.
AddressReading readDeviceAddress(std::string_view typed);

// One device: its address as the connection resolves it, with its port.
// Two spellings of one address (or a host name and its address) are one
// device; the name it was reached by is only shown beside it.
struct DeviceIdentity {
    DeviceIdentity() = default;
    explicit DeviceIdentity(std::string address, std::uint16_t port = DevicePort,
                            std::string hostName = {})
        : address(std::move(address)), port(port), hostName(std::move(hostName)) {}

    std::string address; // numeric, as readDeviceAddress() writes it
    std::uint16_t port = DevicePort;
    std::string hostName; // the name it was resolved from, or empty

    // "127.0.0.1", "stage.local (127.0.0.1)".
    std::string label() const;
    // "127.0.0.1:10001", "[::1]:10001", "stage.local (127.0.0.1:10001)".
    std::string where() const;
    // What a file kept for the device is named by: "127.0.0.1" at the
    // device's own port, "127.0.0.1_4000" at another.
    std::string key() const;

    // The same device, whatever name it was reached by.
    friend bool operator==(const DeviceIdentity& a, const DeviceIdentity& b) {
        return a.address == b.address && a.port == b.port;
    }
};

// The identity of a numeric address, or nothing when `typed` is a host name
// (to be looked up) or no address at all.
std::optional<DeviceIdentity> numericIdentity(std::string_view typed,
                                              std::uint16_t port = DevicePort);

// What a resolver answered for `hostName`: the device at that address, or
// the reason the address is none (a name that resolves to the broadcast
// address is refused as the address itself would be).
struct IdentityOrReason {
    std::optional<DeviceIdentity> identity;
    std::string reason;
};
IdentityOrReason resolvedIdentity(std::string_view hostName, std::string_view resolvedAddress,
                                  std::uint16_t port = DevicePort);

} // namespace veskar
