#pragma once

#include "presets/preset_file.h"

#include <QFile>
#include <QTemporaryDir>

namespace veskar::test {

// A preset written to `name` in the test's folder; the test stops if it cannot be.
inline QString writePreset(const QTemporaryDir& dir, const QString& name,
                           const PresetSetting& preset) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(encodePreset(preset)) < 0)
        qFatal("cannot write a preset");
    return path;
}

} // namespace veskar::test
