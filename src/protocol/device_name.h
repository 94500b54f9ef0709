#pragma once

#include <cstddef>
#include <string_view>

namespace veskar {

// A device's short name ("Stage"), as the operator gives it, the settings keep
// it, a remote address carries it ("/veskar24/Stage/route") and a scene's
// file name may hold it.
inline constexpr std::size_t DeviceNameLimit = 16;

// 1..16 ASCII letters, digits, '-' or '_', starting with a letter or digit,
// and none of the words a remote address uses after "/veskar24/" in any
// case: it must travel in an address and a file name untouched.
bool isDeviceName(std::string_view name);

// Whether `word` is one of those words, in any case ("scene", "Undo").
bool isAddressWord(std::string_view word);

// Whether two names are the same device's: names differing only in case
// would name one file on some disks.
bool sameDeviceName(std::string_view a, std::string_view b);

} // namespace veskar
