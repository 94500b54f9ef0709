#pragma once

#include <string>
#include <string_view>

namespace veskar {

inline constexpr std::string_view LineEnd = "\r\n";
inline constexpr std::string_view AckOnCommand = "ackon\r\n";
inline constexpr std::string_view StatusCommand = "status\r\n";
inline constexpr std::string_view AllOffCommand = "All Off\r\n";
inline constexpr std::string_view AllZeroCommand = "All Zero\r\n";

// Input token, ">", output token, "On" or "Off", CR LF. Only the value 1 is on.
// An index outside 0..575 yields an empty text: nothing is to be sent then.
std::string CrosspointCommand(int crosspointIndex, int value);

// "I " or "O ", channel token, "=", the entry text unchanged, CR LF. An index
// outside 0..47 yields an empty text.
std::string GainCommand(int gainSelectorIndex, std::string_view entryText);

} // namespace veskar
