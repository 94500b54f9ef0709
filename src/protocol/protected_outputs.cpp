/*
 * Writes the protected set as ascending output numbers for the settings file and reads such text
 * back, skipping anything it cannot use. It also applies the rule of which changes a protected
 * output keeps: a change to its own controls, and a rising input gain routed to it before or after
 * the change.
 */
#include "protocol/protected_outputs.h"

namespace veskar {

std::string ProtectedOutputs::text() const {
    std::string out;
    for (int output = 1; output <= ChannelsPerSide; ++output) {
        if (!contains(output))
            continue;
        if (!out.empty())
            out += ' ';
        out += std::to_string(output);
    }
    return out;
}

bool ProtectedOutputs::keepsChange(int item, int from, int to, const MatrixSetting& before,
                                   const MatrixSetting& after) const {
    if (covers(item))
        return true;
    const auto control = ControlId::fromItem(item);
    if (!control || control->kind != ControlId::Kind::InputGain || !any())
        return false;
    // A lower entry is louder, so a rise means `to` is numerically smaller than `from`. When
    // `from` is no known entry, any known `to` counts as a rise: from 5 to 3 rises, from 3 to 5
    // does not.
    const bool rises = isGainEntry(to) && (!isGainEntry(from) || to < from);
    if (!rises)
        return false;
    const int input = control->index + 1;
    for (int output = 1; output <= ChannelsPerSide; ++output) {
        const auto k = static_cast<std::size_t>(crosspointIndex(input, output));
        if (contains(output) && (before.crosspoints[k] == 1 || after.crosspoints[k] == 1))
            return true;
    }
    return false;
}

ProtectedOutputs ProtectedOutputs::fromText(std::string_view text) {
    ProtectedOutputs outputs;
    int number = 0;
    bool digits = false;
    bool word = false; // a token with anything but digits counts for nothing
    const auto end = [&] {
        if (digits && !word)
            outputs.set(number, true);
        number = 0;
        digits = word = false;
    };
    for (char c : text) {
        if (c == ' ' || c == ',') {
            end();
        } else if (c >= '0' && c <= '9' && number < 1000) {
            number = number * 10 + (c - '0');
            digits = true;
        } else {
            word = true;
        }
    }
    end();
    return outputs;
}

} // namespace veskar
