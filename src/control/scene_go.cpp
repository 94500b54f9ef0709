#include "control/scene_go.h"

#include <QFileInfo>

#include <algorithm>

namespace veskar {

QString DeviceGo::outcome() const {
    switch (kind) {
    case Kind::Done:
        return QStringLiteral("done");
    case Kind::NotConnected:
        return QStringLiteral("not connected, skipped");
    case Kind::Busy:
        return QStringLiteral("busy, skipped");
    case Kind::NoPreset:
        return QStringLiteral("skipped, %1").arg(detail);
    case Kind::NotFinished:
        return QStringLiteral("did not finish");
    case Kind::Failed:
        return QStringLiteral("did not finish: %1").arg(detail);
    }
    return {};
}

QString DeviceGo::words() const {
    return QStringLiteral("%1: %2").arg(device, outcome());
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
