#pragma once

#include "control/refusal.h"
#include "presets/scene_plan.h"

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace veskar {

// How one device fared in a Go across devices.
struct DeviceGo {
    enum class Kind {
        Done,                 // recalled in the safe order and checked by a report
        NotConnected,         // skipped: no link, or its routing not read yet
        Busy,                 // skipped: a procedure of its own is under way
        ProtectionsUnchecked, // skipped for a remote sender: its protections unread
        NoPreset,             // skipped: the scene holds none for it
        BadPreset,            // skipped: the scene's preset for it cannot be used
        NotFinished,          // started and did not end: the link lost, the panel closing
        Failed,               // its procedure broke off with an error
        StillDiffers,         // every command answered, and its report still differs
    };
    QString device; // its name, or its address when it has none
    Kind kind = Kind::NoPreset;
    QString detail; // why no preset (the plan's words), how it differs, or the error
    // The scene reached it.
    bool reached() const { return kind == Kind::Done; }
    // The scene was meant for it and did not reach it: skipped or failed.
    // A device the scene holds nothing for is neither.
    bool missed() const { return kind != Kind::Done && kind != Kind::NoPreset; }
    // "Stage: done", "FOH: not connected, skipped".
    QString words() const;
    // The same without the device, for its own log, whose lines name it.
    QString outcome() const;
    // Why it was missed, in a few words: "not connected", "still differs".
    QString reason() const;
    // The same as a remote controller is answered ("scene not recalled" for
    // a preset that cannot be used or a recall that did not finish).
    std::string oscReason() const;
};

// What a Go across devices did: each device in the set's order, and the
// files of the scene set aside with their reasons.
struct SceneGo {
    QString scene;
    // Refused before it started (a Go under way, no such scene, none
    // selected): no device was asked, and nothing below is set.
    Refused refused;
    std::vector<DeviceGo> devices;
    std::vector<ScenePlan::SetAside> setAside;
    // It started and reached every device it was meant for, and one at least.
    bool succeeded() const;
    // It reached no device at all (or was refused).
    bool reachedNone() const;
    // The note's first line: "Act 1: done", "Act 1: not on Stage (not
    // connected), Monitors (still differs)", "Act 1: no preset for any device".
    QString headline() const;
    // Each device's words, then each file set aside.
    QStringList lines() const;
};

} // namespace veskar
