#pragma once

#include "protocol/channels.h"

#include <array>

namespace veskar {

// What the device holds: every crosspoint (0 off, 1 on) and every gain list's
// entry (-1 for none).
struct MatrixSetting {
    std::array<int, CrosspointCount> crosspoints{};
    std::array<int, GainCount> gains = [] {
        std::array<int, GainCount> neutral{};
        neutral.fill(NeutralGainEntry);
        return neutral;
    }();

    friend bool operator==(const MatrixSetting&, const MatrixSetting&) = default;
};

} // namespace veskar
