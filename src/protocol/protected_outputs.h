#pragma once

#include "protocol/channels.h"
#include "protocol/control_id.h"
#include "protocol/matrix_setting.h"

#include <bitset>
#include <string>
#include <string_view>

namespace veskar {

// Outputs the operator has made untouchable: nothing the panel sends may
// change their crosspoints or their gain.
class ProtectedOutputs {
public:
    // Output channel numbers 1..24; anything else is never protected.
    bool contains(int output) const {
        return output >= 1 && output <= ChannelsPerSide &&
               m_outputs.test(static_cast<std::size_t>(output - 1));
    }
    void set(int output, bool on) {
        if (output >= 1 && output <= ChannelsPerSide)
            m_outputs.set(static_cast<std::size_t>(output - 1), on);
    }
    bool any() const { return m_outputs.any(); }
    std::size_t count() const { return m_outputs.count(); }
    // Whether a control (its ControlId item number) belongs to a protected
    // output.
    bool covers(int item) const {
        const auto control = ControlId::fromItem(item);
        return control && contains(control->output());
    }
    // The one rule of what a protected output keeps from whatever sends a
    // change (a recall, an undo, a restore, a scene, a remote controller): a
    // control of its own, and a rise of an input gain (to a lower entry) that
    // feeds it, a route from that input to it being on in `before` or in
    // `after`. A gain not known before may be anything: any change of it
    // counts as a rise. `from` and `to` are the gain entries of a gain item.
    bool keepsChange(int item, int from, int to, const MatrixSetting& before,
                     const MatrixSetting& after) const;
    // "3 17 24": the protected outputs, for the settings file.
    std::string text() const;
    // Reads text(); numbers outside 1..24 and other words are ignored.
    static ProtectedOutputs fromText(std::string_view text);

    friend bool operator==(const ProtectedOutputs&, const ProtectedOutputs&) = default;

private:
    std::bitset<ChannelsPerSide> m_outputs;
};

} // namespace veskar
