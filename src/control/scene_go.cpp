/*
 * Turns how each device fared in a Go into words for the panel's note, each device's log and a
 * remote controller's answer, and sums up a whole Go from its devices. A device counts as missed
 * unless it was done or the scene held nothing for it, and that split decides both whether the Go
 * succeeded and what its headline says.
 */
#include "control/scene_go.h"

#include "remote/remote_command.h"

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
    case Kind::ProtectionsUnchecked:
        return QStringLiteral("protections not checked, skipped");
    case Kind::NoPreset:
    case Kind::BadPreset:
        // The detail carries the plan's words, so "skipped, " is followed by why, for a missing
        // preset or one that cannot be used alike.
        return QStringLiteral("skipped, %1").arg(detail);
    case Kind::NotFinished:
        return QStringLiteral("did not finish");
    case Kind::Failed:
        return QStringLiteral("did not finish: %1").arg(detail);
    case Kind::StillDiffers:
        // A difference the report spelled out replaces the generic words entirely.
        return detail.isEmpty() ? QStringLiteral("still differs") : detail;
    }
    // Reached only for a value outside the listed kinds.
    return {};
}

QString DeviceGo::words() const {
    return QStringLiteral("%1: %2").arg(device, outcome());
}

QString DeviceGo::reason() const {
    switch (kind) {
    case Kind::Done:
        return QStringLiteral("done");
    case Kind::NotConnected:
        return QStringLiteral("not connected");
    case Kind::Busy:
        return QStringLiteral("busy");
    case Kind::ProtectionsUnchecked:
        return QStringLiteral("protections not checked");
    case Kind::NoPreset:
        return QStringLiteral("no preset for it");
    case Kind::BadPreset:
        return QStringLiteral("its preset cannot be used");
    case Kind::NotFinished:
    case Kind::Failed:
        return QStringLiteral("did not finish");
    case Kind::StillDiffers:
        return QStringLiteral("still differs");
    }
    return {};
}

std::string DeviceGo::oscReason() const {
    switch (kind) {
    case Kind::Done:
    case Kind::NoPreset:
        // An empty reason means nothing to answer: done, or the scene was never meant for the
        // device.
        return {};
    case Kind::NotConnected:
        return remote::reason::NotConnected;
    case Kind::Busy:
        return remote::reason::Busy;
    case Kind::ProtectionsUnchecked:
        return remote::reason::ProtectionsUnread;
    case Kind::BadPreset:
    case Kind::NotFinished:
    case Kind::Failed:
        // Three separate kinds collapse into one remote reason, so a controller cannot tell them
        // apart.
        return remote::reason::SceneNotRecalled;
    case Kind::StillDiffers:
        return remote::reason::StillDiffers;
    }
    return {};
}

bool SceneGo::succeeded() const {
    // An empty device list counts as reaching none, so it never succeeds; e.g. Done plus NoPreset
    // succeeds, all NoPreset does not.
    return !refused && !reachedNone() &&
           std::none_of(devices.begin(), devices.end(),
                        [](const DeviceGo& d) { return d.missed(); });
}

bool SceneGo::reachedNone() const {
    return std::none_of(devices.begin(), devices.end(),
                        [](const DeviceGo& d) { return d.reached(); });
}

QString SceneGo::headline() const {
    QStringList missed;
    for (const DeviceGo& device : devices)
        if (device.missed())
            missed << QStringLiteral("%1 (%2)").arg(device.device, device.reason());
    // Missed devices win over the reached-none check: Stage Busy alone gives "Act 1: not on Stage
    // (busy)".
    if (!missed.isEmpty())
        return QStringLiteral("%1: not on %2").arg(scene, missed.join(QStringLiteral(", ")));
    if (reachedNone())
        return QStringLiteral("%1: no preset for any device").arg(scene);
    return QStringLiteral("%1: done").arg(scene);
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
