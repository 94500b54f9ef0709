#pragma once

#include "presets/preset_file.h"

#include <QString>

#include <vector>

namespace veskar {

// A device a scene may act on: its short name and its address.
struct SceneDevice {
    QString name;
    QString address;
};

// Which preset goes to which device for one scene entry, and what was left
// out and why. Nothing in it is guessed: a device with no preset, or with two
// that claim it, is skipped; a file that cannot be read or matches no one
// device is set aside; each is named with its reason.
struct ScenePlan {
    struct Recall {
        int device = 0; // index into the devices given
        QString path;
        PresetSetting setting; // read whole and checked
    };
    struct Skipped {
        int device = 0;
        QString why;
        // The scene meant a preset for it that cannot be used (two claim
        // it, or it fails the check), rather than holding none.
        bool claimed = false;
    };
    struct SetAside {
        QString path;
        QString why;
    };
    std::vector<Recall> recalls; // in the devices' order
    std::vector<Skipped> skipped;
    std::vector<SetAside> setAside;
};

// More presets than a folder scene is read for: the rest are set aside.
inline constexpr int ScenePresetLimit = 64;

// The plan of one scene entry for `devices`:
// - a `.vsk` file acts on the device whose address is on its first line
//   (compared ignoring case); with only one device, on that one, as a panel
//   of one device always recalled it;
// - a folder holds one preset per device, each the device's whose address
//   is on its first line, or whose name the file's name holds as a word of
//   its own ("Act 2 - Stage.vsk"; never "Backstage.vsk"). A file that
//   matches two devices, by address and by name or by two names, claims
//   none. Hidden files and names not ending in ".vsk" are not presets.
// Each file is read as a preset is (a regular file, at most 1 MB) and
// checked whole before it is planned.
ScenePlan planScene(const std::vector<SceneDevice>& devices, const QString& entry);

} // namespace veskar
