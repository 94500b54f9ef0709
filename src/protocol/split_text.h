#pragma once

#include <string_view>
#include <vector>

namespace veskar {

// The parts of `text` between each `separator`, empty ones included: "a..b"
// is "a", "", "b"; "" is one empty part.
inline std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const auto at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return parts;
        text.remove_prefix(at + 1);
    }
}

} // namespace veskar
