// Go across devices: each device's preset recalled at once, each awaiting
// its own device, so one device's wait never holds another's.
#include "control/device_set.h"

#include "control/device_controller.h"

#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>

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
    case Refusal::Kind::StillDiffers:
        return DeviceGo::Kind::StillDiffers;
    default:
        return DeviceGo::Kind::NotFinished;
    }
}

} // namespace

QCoro::Task<SceneGo> DeviceSet::go(QString entry, Actor actor) {
    SceneGo outcome;
    outcome.scene = sceneName(entry);
    std::vector<SceneDevice> devices;
    for (int d = 0; d < size(); ++d) {
        devices.push_back({name(d), address(d)});
        outcome.devices.push_back({label(d), DeviceGo::Kind::NoPreset, {}});
    }
    const ScenePlan plan = planScene(devices, entry);
    outcome.setAside = plan.setAside;
    for (const ScenePlan::Skipped& skipped : plan.skipped) {
        DeviceGo& device = outcome.devices[static_cast<std::size_t>(skipped.device)];
        device.detail = skipped.why;
        if (skipped.claimed)
            device.kind = DeviceGo::Kind::BadPreset;
    }
    const QString caption = QStringLiteral("Recall \u201c%1\u201d").arg(outcome.scene);
    // Each device's recall, started at once; awaited in turn below, which
    // holds none of them up.
    struct Running {
        std::size_t device;
        QPointer<DeviceController> control;
        QCoro::Task<Refused> recall;
    };
    std::vector<Running> running;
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
        // Nobody at the panel vouches for outputs a damaged file may have
        // protected: a remote sender changes nothing there, as on its own.
        if (actor.origin == Origin::Remote && control.protectionsUnchecked()) {
            device.kind = DeviceGo::Kind::ProtectionsUnchecked;
            continue;
        }
        device.kind = DeviceGo::Kind::NotFinished;
        control.logStep(actor, QStringLiteral("Go \u201c%1\u201d").arg(outcome.scene));
        running.push_back({static_cast<std::size_t>(recall.device), &control,
                           control.recallChecked(recall.setting, caption, actor, outcome.scene)});
    }
    m_going = true;
    const auto ended = qScopeGuard([this] { m_going = false; });
    for (Running& run : running) {
        const Refused refused = co_await run.recall;
        DeviceGo& device = outcome.devices[run.device];
        device.kind = refused ? kindOf(*refused) : DeviceGo::Kind::Done;
        if (device.kind == DeviceGo::Kind::StillDiffers)
            device.detail = refused->reasonText();
        if (run.control)
            run.control->logStep(
                actor,
                QStringLiteral("Go \u201c%1\u201d: %2").arg(outcome.scene, device.outcome()));
    }
    m_going = false;
    Q_EMIT goEnded(outcome);
    co_return outcome;
}

} // namespace veskar
