#pragma once

#include "protocol/channels.h"

#include <array>
#include <string>
#include <string_view>

namespace veskar::sim {

// What the simulated device holds, and how it reads one command line.
class DeviceState {
public:
    enum class LineKind {
        Applied,   // a command it knows, applied and acknowledged
        Status,    // "status": answered with the report
        Unknown,   // no command of the device; acknowledged anyway
        Malformed, // looks like a command but breaks its form: not answered
    };

    DeviceState() { reset(); }
    void reset();

    // One line without its CR LF.
    LineKind apply(std::string_view line);
    std::string statusReport() const;

    std::array<bool, CrosspointCount> crosspoints{};
    std::array<int, GainCount> gains{}; // entry index, 12 is "0"
};

// A sample routing for trying the panel: inputs to their own outputs, a few
// cross-routes and gains.
void loadDemoSetting(DeviceState& state);

// One report gain line's value for an entry: "+3" (entry 9) is reported as -3.
int reportedGain(int entry);

} // namespace veskar::sim
