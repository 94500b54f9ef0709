#pragma once

namespace veskar::test {

// What the panel itself may take between two commands, beyond the device's
// answer: a few hundred ms, which a busy machine's scheduler alone can take
// from a process. The sanitizer build runs several times slower and beside the
// other suite, where even opening a box takes a few hundred ms: there the
// figure is about memory, not time. A wait held inside another (seconds,
// or as long as a box stays open) still shows.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int PanelAllowanceMs = 1000;
#else
inline constexpr int PanelAllowanceMs = 400;
#endif

} // namespace veskar::test
