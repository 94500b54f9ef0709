/*
 * Writes whole numbers in the spacing that commands and preset lines use, and reads numbers back.
 * Reading uses a lenient decimal reader for a leading number and a half-to-even rounding into a
 * range.
 */
#include "protocol/number_text.h"

#include <cmath>

namespace veskar {

std::string numberToText(long long value) {
    std::string text = value < 0 ? std::string() : std::string(" ");
    text += std::to_string(value);
    return text;
}

namespace {
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
} // namespace

double readLeadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    double sign = 1.0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        sign = text[i] == '-' ? -1.0 : 1.0;
        ++i;
    }
    double value = 0.0;
    while (i < text.size() && isDigit(text[i])) {
        // Digits build up in a double and no exponent is read, so "1e3" reads as 1.
        value = value * 10.0 + (text[i] - '0');
        ++i;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        double scale = 0.1;
        while (i < text.size() && isDigit(text[i])) {
            value += (text[i] - '0') * scale;
            scale /= 10.0;
            ++i;
        }
    }
    return sign * value;
}

std::optional<long long> roundHalfEven(double value, long long minimum, long long maximum) {
    if (!std::isfinite(value))
        return std::nullopt;
    // Range test first: converting an out-of-range double is undefined.
    if (value < static_cast<double>(minimum) - 0.5 || value > static_cast<double>(maximum) + 0.5)
        return std::nullopt;
    // Example: 2.5 floors to 2 with fraction 0.5 and an even floor, so it stays 2; 3.5 becomes 4;
    // -2.5 floors to -3, which is odd, so it becomes -2.
    double whole = std::floor(value);
    const double fraction = value - whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0))
        whole += 1.0;
    const auto result = static_cast<long long>(whole);
    // This catches halves at the edge: 255.5 with maximum 255 passes the first test but rounds to
    // 256 and is refused.
    if (result < minimum || result > maximum)
        return std::nullopt;
    return result;
}

} // namespace veskar
