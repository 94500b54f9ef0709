#pragma once

#include "protocol/matrix_setting.h"
#include "protocol/protected_outputs.h"

#include <optional>
#include <string_view>

namespace veskar {

// What a command line changes on the device, read back from its text.
struct CommandEffect {
    enum class Kind {
        Nothing,   // "ackon", "status"
        Control,   // one crosspoint or gain
        AllRoutes, // "All Off"
        AllGains,  // "All Zero"
        Unknown,   // no command this check knows: it never goes out
    };
    Kind kind = Kind::Unknown;
    int item = 0;  // Control: its ControlId item
    int value = 0; // Control: 0 or 1, or the gain entry (0, the loudest, for one no list holds)

    friend bool operator==(const CommandEffect&, const CommandEffect&) = default;
};

// The encoder's commands read back. A new command is added here as well as
// to the encoder, or the gate keeps it from the device.
CommandEffect effectOf(std::string_view command);

// The one check of a device's protections that every command changing a
// crosspoint or a gain passes, whoever sends it: the window's click, a
// procedure's step, a remote controller and veskar24ctl. Each words a
// refusal its own way; the rule is ProtectedOutputs::keepsChange.
class ProtectionGate {
public:
    struct Refusal {
        enum class Kind {
            Protected,      // a route or the gain of a protected output
            FeedsProtected, // an input gain rising into a protected output
            WholeMatrix,    // "All Off" or "All Zero" while an output is protected
            Unknown,        // a command the gate cannot read
        };
        Kind kind = Kind::Protected;
        int output = 0; // the protected output it would change (not for Unknown)
        int input = 0;  // FeedsProtected: the input channel 1..24

        friend bool operator==(const Refusal&, const Refusal&) = default;
    };

    ProtectionGate() = default;
    explicit ProtectionGate(const ProtectedOutputs& outputs) : m_outputs(outputs) {}
    const ProtectedOutputs& outputs() const { return m_outputs; }

    // The control `item` changing from `from` to `to`, the device holding
    // `before` and, once changed, `after`: nothing when it may go.
    std::optional<Refusal> check(int item, int from, int to, const MatrixSetting& before,
                                 const MatrixSetting& after) const;
    // A command as it goes to the device, which holds `device`.
    std::optional<Refusal> check(std::string_view command, const MatrixSetting& device) const;

private:
    ProtectedOutputs m_outputs;
};

} // namespace veskar
