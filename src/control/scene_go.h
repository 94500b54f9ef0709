#pragma once

#include "presets/scene_plan.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace veskar {

// How one device fared in a Go across devices.
struct DeviceGo {
    enum class Kind {
        Done,         // recalled in the safe order and checked by a report
        NotConnected, // skipped: no link, or its routing not read yet
        Busy,         // skipped: a procedure of its own is under way
        NoPreset,     // skipped: the scene holds none for it that can be used
        NotFinished,  // started and did not end: the link lost, the panel closing
        Failed,       // its procedure broke off with an error
    };
    QString device; // its name, or its address when it has none
    Kind kind = Kind::NoPreset;
    QString detail; // why no preset (the plan's words), or the error
    // "Stage: done", "FOH: not connected, skipped".
    QString words() const;
    // The same without the device, for its own log, whose lines name it.
    QString outcome() const;
};

// What a Go across devices did: each device in the set's order, and the
// files of the scene set aside with their reasons.
struct SceneGo {
    QString scene;
    std::vector<DeviceGo> devices;
    std::vector<ScenePlan::SetAside> setAside;
    bool allDone() const;
    // Each device's words, then each file set aside.
    QStringList lines() const;
};

} // namespace veskar
