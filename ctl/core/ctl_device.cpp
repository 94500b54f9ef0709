#include "ctl/core/ctl_device.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <memory>

namespace veskar::ctl {

namespace {

// The first address the resolver gives for `name` in `family`, as text.
std::optional<std::string> firstAddress(const std::string& name, int family, std::string& problem) {
    addrinfo hints{};
    hints.ai_family = family;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (const int looked = ::getaddrinfo(name.c_str(), nullptr, &hints, &found)) {
        problem = ::gai_strerror(looked);
        return std::nullopt;
    }
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, ::freeaddrinfo);
    std::array<char, NI_MAXHOST> text{};
    if (!found ||
        ::getnameinfo(found->ai_addr, found->ai_addrlen, text.data(),
                      static_cast<socklen_t>(text.size()), nullptr, 0, NI_NUMERICHOST) != 0) {
        problem = "no address";
        return std::nullopt;
    }
    return std::string(text.data());
}

} // namespace

std::optional<DeviceIdentity> lookUpDevice(const std::string& host, std::uint16_t port,
                                           std::string& problem) {
    const AddressReading reading = readDeviceAddress(host);
    if (reading.kind == AddressReading::Kind::Refused) {
        problem = reading.reason;
        return std::nullopt;
    }
    if (reading.kind == AddressReading::Kind::Numeric)
        return DeviceIdentity(reading.text, port);
    // The devices speak IPv4; an IPv6 address only where there is no other.
    std::string why;
    auto address = firstAddress(reading.text, AF_INET, why);
    if (!address)
        address = firstAddress(reading.text, AF_UNSPEC, why);
    if (!address) {
        problem = "cannot look up " + reading.text + ": " + why;
        return std::nullopt;
    }
    const IdentityOrReason resolved = resolvedIdentity(reading.text, *address, port);
    problem = resolved.reason;
    return resolved.identity;
}

} // namespace veskar::ctl
