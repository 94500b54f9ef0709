// Go across devices: each device's preset recalled at once, each on a stack
// of its own, so one device's wait never holds another's.
#include "control/device_set.h"

#include "control/device_controller.h"
#include "link/procedure_stacks.h"

#include <QFileInfo>

#include <utility>

namespace veskar {

namespace {

// The scene's name: the folder's, or the file's without ".vsk".
QString sceneName(const QString& entry) {
    const QFileInfo info(entry);
    const QString name = info.fileName();
    if (!info.isDir() && name.endsWith(QStringLiteral(".vsk"), Qt::CaseInsensitive))
        return name.chopped(4);
    return name;
}

DeviceGo::Kind kindOf(const Refusal& refusal) {
    switch (refusal.kind()) {
    case Refusal::Kind::Busy:
        return DeviceGo::Kind::Busy;
    case Refusal::Kind::NotConnected:
        return DeviceGo::Kind::NotConnected;
    default:
        return DeviceGo::Kind::NotFinished;
    }
}

} // namespace

SceneGo DeviceSet::go(const QString& entry, Origin origin) {
    SceneGo outcome;
    outcome.scene = sceneName(entry);
    std::vector<SceneDevice> devices;
    for (int d = 0; d < size(); ++d) {
        devices.push_back({name(d), address(d)});
        outcome.devices.push_back({label(d), DeviceGo::Kind::NoPreset, {}});
    }
    const ScenePlan plan = planScene(devices, entry);
    outcome.setAside = plan.setAside;
    for (const ScenePlan::Skipped& skipped : plan.skipped)
        outcome.devices[static_cast<std::size_t>(skipped.device)].detail = skipped.why;
    const QString caption = QStringLiteral("Recall \u201c%1\u201d").arg(outcome.scene);
    std::vector<ProcedureStacks::Procedure> recalls;
    // Who runs each recall: its place in the outcome and its controller.
    std::vector<std::pair<DeviceGo*, DeviceController*>> running;
    for (const ScenePlan::Recall& recall : plan.recalls) {
        DeviceController& control = controller(recall.device);
        DeviceGo& device = outcome.devices[static_cast<std::size_t>(recall.device)];
        // A device connecting is not connected yet; only a device that
        // has reported can be busy with a procedure of its own.
        if (!control.acceptsChanges()) {
            device.kind = DeviceGo::Kind::NotConnected;
            continue;
        }
        if (control.mayStart(DeviceController::Procedure::Go)) {
            device.kind = DeviceGo::Kind::Busy;
            continue;
        }
        device.kind = DeviceGo::Kind::NotFinished;
        control.eventLog().write(origin, QStringLiteral("Go \u201c%1\u201d").arg(outcome.scene));
        recalls.push_back([&control, &device, &recall, &caption, &outcome, origin] {
            const Refused refused =
                control.recallChecked(recall.setting, caption, origin, outcome.scene);
            device.kind = refused ? kindOf(*refused) : DeviceGo::Kind::Done;
        });
        running.emplace_back(&device, &control);
    }
    m_going = true;
    const std::vector<ProcedureEnd> ends = ProcedureStacks::runAtOnce(recalls);
    m_going = false;
    for (std::size_t i = 0; i < running.size(); ++i) {
        auto [device, control] = running[i];
        if (ends[i].threw) {
            device->kind = DeviceGo::Kind::Failed;
            device->detail = ends[i].failure;
        }
        control->eventLog().write(
            origin, QStringLiteral("Go \u201c%1\u201d: %2").arg(outcome.scene, device->outcome()));
    }
    Q_EMIT goEnded(outcome);
    return outcome;
}

} // namespace veskar
