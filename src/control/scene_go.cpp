#include "control/scene_go.h"

#include <QFileInfo>

#include <algorithm>

namespace veskar {

QString DeviceGo::words() const {
    switch (kind) {
    case Kind::Done:
        return QStringLiteral("%1: done").arg(device);
    case Kind::NotConnected:
        return QStringLiteral("%1: not connected, skipped").arg(device);
    case Kind::Busy:
        return QStringLiteral("%1: busy, skipped").arg(device);
    case Kind::NoPreset:
        return QStringLiteral("%1: skipped, %2").arg(device, detail);
    case Kind::NotFinished:
        return QStringLiteral("%1: did not finish").arg(device);
    case Kind::Failed:
        return QStringLiteral("%1: did not finish: %2").arg(device, detail);
    }
    return {};
}

bool SceneGo::allDone() const {
    return std::all_of(devices.begin(), devices.end(),
                       [](const DeviceGo& d) { return d.kind == DeviceGo::Kind::Done; });
}

QStringList SceneGo::lines() const {
    QStringList lines;
    for (const DeviceGo& device : devices)
        lines << device.words();
    for (const ScenePlan::SetAside& file : setAside)
        lines << QStringLiteral("%1: set aside, %2").arg(QFileInfo(file.path).fileName(), file.why);
    return lines;
}

} // namespace veskar
