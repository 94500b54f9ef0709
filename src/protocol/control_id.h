#pragma once

#include "protocol/channels.h"
#include "protocol/matrix_setting.h"

#include <optional>
#include <string>

namespace veskar {

// One control of the matrix. Elsewhere a control travels as its flat item
// number: a crosspoint's index 0..575, then the gain lists 576..623 (inputs,
// then outputs), which is how pending changes, undo and protections count.
struct ControlId {
    enum class Kind { Crosspoint, InputGain, OutputGain };
    Kind kind = Kind::Crosspoint;
    int index = 0; // crosspoint index 0..575, or the channel 0..23 on the gain's side

    static constexpr int ItemCount = CrosspointCount + GainCount;

    static constexpr ControlId crosspoint(int k) { return {Kind::Crosspoint, k}; }
    // Gain selector 0..47: inputs, then outputs.
    static constexpr ControlId gain(int g) {
        return {gainSide(g) == Side::Input ? Kind::InputGain : Kind::OutputGain,
                g % ChannelsPerSide};
    }
    // Nothing for a number that names no control.
    static constexpr std::optional<ControlId> fromItem(int item) {
        if (isCrosspointIndex(item))
            return crosspoint(item);
        if (isGainSelector(item - CrosspointCount))
            return gain(item - CrosspointCount);
        return std::nullopt;
    }

    constexpr bool isGain() const { return kind != Kind::Crosspoint; }
    constexpr int gainSelector() const {
        return (kind == Kind::OutputGain ? ChannelsPerSide : 0) + index;
    }
    constexpr int item() const { return isGain() ? CrosspointCount + gainSelector() : index; }
    // The output channel 1..24 the control belongs to, or 0 for an input gain.
    constexpr int output() const {
        switch (kind) {
        case Kind::Crosspoint:
            return crosspointOutput(index);
        case Kind::OutputGain:
            return index + 1;
        case Kind::InputGain:
            break;
        }
        return 0;
    }

    friend bool operator==(const ControlId&, const ControlId&) = default;
};

// The control's value in a setting: 0 or 1 for a crosspoint, the entry for a gain.
constexpr int& valueIn(MatrixSetting& setting, const ControlId& control) {
    return control.isGain() ? setting.gains[static_cast<std::size_t>(control.gainSelector())]
                            : setting.crosspoints[static_cast<std::size_t>(control.index)];
}
constexpr int valueIn(const MatrixSetting& setting, const ControlId& control) {
    return control.isGain() ? setting.gains[static_cast<std::size_t>(control.gainSelector())]
                            : setting.crosspoints[static_cast<std::size_t>(control.index)];
}

// "crosspoint 25 (D2>D2)", "input gain D1", "output gain A8".
std::string describe(const ControlId& control);

} // namespace veskar
