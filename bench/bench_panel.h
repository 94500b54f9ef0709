#pragma once

#include "app/main_window.h"
#include "sim/device_simulator.h"
#include "support/scripted_prompts.h"

#include <memory>

namespace veskar::bench {

// The real window at the product's own timings (LinkTimings{}: a two-second
// connect wait, Follow Device's whole seconds, the load's two-second pause),
// scripted prompts and a simulated device on 127.0.0.1 in this process. The
// tests' fixture runs on short waits; a figure taken there is not the
// product's.
class BenchPanel {
public:
    explicit BenchPanel(const sim::Faults& faults = {});

    // Presses Connect to the simulator here, or to a device of the caller's
    // own on 127.0.0.1 (a simulator process), and waits until the first
    // report is on the window.
    bool connectAndLoad(int timeoutMs = 5000);
    bool connectAndLoad(quint16 port, int timeoutMs);

    test::ScriptedPrompts prompts;
    sim::DeviceSimulator device;
    std::unique_ptr<VESKAR24form> window;
};

} // namespace veskar::bench
