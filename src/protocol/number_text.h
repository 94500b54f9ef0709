#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veskar {

// One leading space for a number that is not negative, a minus sign otherwise:
// " 5", " 12", "-1". Commands and preset lines both use it.
std::string numberToText(long long value);

// Reads the decimal number at the start of text: leading spaces, an optional
// sign, digits and an optional fraction. Anything after it is ignored; a text
// without a leading number reads as 0.
double readLeadingNumber(std::string_view text);

// Nearest whole number, a half going to the even neighbour. Empty when the
// value does not fit the range [minimum, maximum].
std::optional<long long> roundHalfEven(double value, long long minimum, long long maximum);

} // namespace veskar
