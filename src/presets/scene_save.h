#pragma once

#include "panel/panel.h"
#include "presets/preset_slot.h"
#include "presets/scene_list.h"

#include <QString>

#include <functional>

namespace veskar {

// Save Current as Scene: what the window shows, written by the same writer
// as Save Preset, as "<name>.vsk" in the scene folder. A name that cannot
// be a file name is refused with a message; an existing scene is replaced
// only when `confirmReplace` says yes. True when the file was written.
bool SaveScene(Panel& panel, PresetSlot& slot, const SceneList& scenes, const QString& name,
               const std::function<bool(const QString& name)>& confirmReplace);

} // namespace veskar
