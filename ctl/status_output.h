#pragma once

#include "presets/preset_file.h"

#include <QByteArray>
#include <QString>

namespace veskar::ctl {

// Outputs as rows, inputs as columns ("X" routed, "." not), each output's
// gain at the end of its row and the inputs' gains on the last row, then the
// names of the inputs.
QString statusTable(const PresetSetting& setting);

// The stable machine-readable form:
// {"format": "veskar24-status", "version": 1,
//  "inputs":  [{"channel": 1, "token": "d1", "name": "Dante 1", "gain": 0}, ...24],
//  "outputs": [... the same for the 24 outputs ...],
//  "routes":  [{"input": 1, "output": 3}, ...]}   sorted by output, then input
// A gain is in dB as the gain lists show it (-12..12), null when unknown.
QByteArray statusJson(const PresetSetting& setting);

// "d1".."d16", "a1".."a8".
QString channelArgumentToken(int channel);

} // namespace veskar::ctl
