#pragma once

#include "presets/preset_file.h"
#include "protocol/matrix_setting.h"

#include <QString>

#include <string>
#include <vector>

namespace veskar {

// One way a preset differs from a matrix state.
struct PresetDifference {
    enum class Kind { RouteAdded, RouteRemoved, GainChanged, NameChanged, AddressChanged };
    Kind kind = Kind::RouteAdded;
    int index = 0;   // crosspoint, gain selector or name index; 0 for the address
    int from = 0;    // gain entry now
    int to = 0;      // gain entry the preset wants (12 for a line with none)
    QString oldText; // name or address now
    QString newText; // name or address in the preset
    friend bool operator==(const PresetDifference&, const PresetDifference&) = default;
};

// What the preset would change in `now`: routes it adds and removes, gains,
// names and the address. A preset gain with no entry (-1) wants "0" (entry
// 12), where a full load leaves that channel after "All Zero", so a recall
// ends where the load would.
std::vector<PresetDifference> comparePreset(const PresetSetting& preset, const PresetSetting& now);

// How two preset files differ in their setting, as `preset` would change
// `other`: routes, gains and names, without the address, in which two
// devices' files always differ. `veskar24ctl diff --against` and the
// window's Compare Two Presets both list these.
std::vector<PresetDifference> compareFiles(const PresetSetting& preset, const PresetSetting& other);

// The routes and gains of a setting, and a setting with those of a matrix.
MatrixSetting matrixOf(const PresetSetting& setting);
PresetSetting withMatrix(PresetSetting setting, const MatrixSetting& matrix);

// Only what lives on the device: routes and gains.
bool touchesDevice(const PresetDifference& difference);

// The routes and gains among the differences.
std::vector<PresetDifference> deviceDifferences(const std::vector<PresetDifference>& differences);

// The routes and gains in the order a recall sends them, so that nothing
// sounds louder on the way than at either end:
// 1. the gains that go down (to a higher entry, quieter);
// 2. the routes, output by output, those the preset adds before those it
//    removes, so no output it keeps live goes silent on the way; a route goes
//    on only while both its gains are as quiet as the preset's or quieter;
// 3. the gains that go up.
std::vector<PresetDifference> recallOrder(const std::vector<PresetDifference>& differences);

// One line for the operator, using the names in `now`:
// "Adds route Dante 1 (D1) → Analogue 3 (A3)", "Gain of input D2: 0 → +5".
QString describe(const PresetDifference& difference, const PresetSetting& now);

// A difference told as two sides: what it is about ("Route Dante 1 (D1) →
// Analogue 3 (A3)", "Gain of input Dante 2 (D2)", "Name of input 3"), its
// value in `now` and its value in the preset ("off" and "on", "0" and "+5").
struct DifferenceSides {
    QString what;
    QString now;
    QString preset;
};
DifferenceSides sidesOf(const PresetDifference& difference, const PresetSetting& now);

// The command that makes a route or gain difference on the device.
std::string commandOf(const PresetDifference& difference);
// The commands of recallOrder(); names and the address are never sent.
std::vector<std::string> recallCommands(const std::vector<PresetDifference>& differences);

} // namespace veskar
