#pragma once

#include "panel/panel.h"
#include "presets/preset_slot.h"
#include "presets/scene_list.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

namespace veskar {

// Save Current as Scene: what the window shows, written by the same writer
// as Save Preset, as "<name>.vsk" in the scene folder. A name that cannot
// be a file name is refused with a message; an existing scene is replaced
// only when `confirmReplace` answers yes. True when the file was written.
// `scenes` must outlive the operator's answer.
QCoro::Task<bool> SaveScene(Panel& panel, PresetSlot& slot, const SceneList& scenes, QString name,
                            std::function<QCoro::Task<bool>(QString name)> confirmReplace);

} // namespace veskar
