/*
 * Checks device short names: their length, the allowed ASCII characters, a letter or digit first,
 * and that none is one of the words a remote address uses, all compared without regard to ASCII
 * case.
 */
#include "protocol/device_name.h"

#include <array>

namespace veskar {

namespace {

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isAlphanumeric(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A device named like one of these would read as another address.
constexpr std::array<std::string_view, 9> AddressWords{
    "route", "gain", "scene", "refresh", "undo", "subscribe", "unsubscribe", "error", "connected",
};

} // namespace

bool sameDeviceName(std::string_view a, std::string_view b) {
    // Sizes are compared first, so the loop over a's length never reads past b.
    if (a.size() != b.size())
        return false;
    for (std::size_t n = 0; n < a.size(); ++n)
        if (lower(a[n]) != lower(b[n]))
            return false;
    return true;
}

bool isDeviceName(std::string_view name) {
    if (name.empty() || name.size() > DeviceNameLimit || !isAlphanumeric(name.front()))
        return false;
    for (char c : name)
        if (!isAlphanumeric(c) && c != '-' && c != '_')
            return false;
    // Checked last, since a word like "Scene" passes the character rules.
    return !isAddressWord(name);
}

bool isAddressWord(std::string_view word) {
    for (std::string_view known : AddressWords)
        if (sameDeviceName(word, known))
            return true;
    return false;
}

} // namespace veskar
