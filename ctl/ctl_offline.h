#pragma once

#include "ctl/core/ctl_arguments.h"

#include "presets/preset_file.h"

#include <QTextStream>

#include <optional>

namespace veskar::ctl {

// Runs a command that works on files alone (see isOffline()): names and
// diff --against. No socket is opened. The sheet is veskar24ctl-sheet's
// (ctl_sheet.h): it alone loads Qt Gui.
int runOffline(const CtlOptions& options, QTextStream& out, QTextStream& err);

// A preset file read and checked; nothing, with the reason on `err`, when
// it cannot be.
std::optional<PresetSetting> readCtlPreset(const QString& path, QTextStream& err);
// False, with the reason on `err`, when `path` may not be written (a device,
// a FIFO, a folder).
bool writable(const QString& path, QTextStream& err);

} // namespace veskar::ctl
