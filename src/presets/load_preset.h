#pragma once

#include "panel/device_channel.h"
#include "panel/panel.h"
#include "presets/preset_file.h"
#include "presets/preset_slot.h"

#include <optional>

namespace veskar {

// The dialog the load shows.
FileDialogRequest loadDialogRequest(const QString& programFolder);

// A regular file that is not hidden.
bool presetFileExists(const QString& path);

// The open dialog and the existence test: the chosen path, or nothing when the
// operator cancelled or the file is missing ("No such Name" shown).
QCoro::Task<std::optional<QString>> choosePresetFile(Panel& panel);

// Reads and checks a whole preset file. Nothing, with its message shown, when
// it cannot be opened or fails the check: a file is never half used.
std::optional<PresetSetting> readCheckedPreset(Panel& panel, const QString& path);

// Reads a preset the operator chooses, puts it on the window and sends it to
// the device one acknowledged command at a time. A file that breaks the
// format is refused with a message before anything is sent; a lost link ends
// the load at once, and what was applied before it stays.
// "Load Preset show.vsk": a load as a step the operator can take back.
QString loadCaption(const QString& path);

// The preset's device address goes to the address box, or the one typed
// there is kept.
enum class PresetAddress { Use, Keep };
// Puts a preset's address into the address box, unless the panel refuses it
// (a page of several devices is one device): then the box keeps its own and
// the note why is returned.
std::optional<QString> usePresetAddress(Panel& panel, const QString& host);
// The file's path when the load ran to its end.
QCoro::Task<std::optional<QString>> LoadPreset(Panel& panel, DeviceChannel& link, PresetSlot& slot,
                                               PresetAddress address = PresetAddress::Use);
// The same load of a file already chosen (named on the command line); true
// when it ran to its end.
QCoro::Task<bool> LoadPresetFile(Panel& panel, DeviceChannel& link, PresetSlot& slot, QString path,
                                 PresetAddress address = PresetAddress::Use);

} // namespace veskar
