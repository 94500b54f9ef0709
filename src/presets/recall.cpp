#include "presets/recall.h"

#include "presets/load_preset.h"
#include "presets/loading_notice.h"
#include "presets/save_preset.h"

#include <utility>

namespace veskar {

namespace {

// Sets the control, whose handler sends the command, and waits for the answer.
bool apply(Panel& panel, DeviceChannel& link, const PresetDifference& d) {
    if (d.kind == PresetDifference::Kind::GainChanged)
        panel.setGainEntry(d.index, d.to);
    else
        panel.setCrosspointValue(d.index, d.kind == PresetDifference::Kind::RouteAdded ? 1 : 0);
    link.startWatchdog();
    return link.AckWait() && link.isConnected();
}

} // namespace

DifferenceOutcome sendDifference(Panel& panel, DeviceChannel& link, const MatrixSetting& target,
                                 const std::function<void()>& afterRead,
                                 const ProtectedOutputs& protect,
                                 const std::function<bool(int item)>& scope) {
    bool first = true;
    DeviceSteps device;
    device.read = [&]() -> std::optional<PresetSetting> {
        // The difference is taken against the device, not against boxes that may be stale.
        if (!link.ReportWait() || !link.isConnected())
            return std::nullopt;
        if (std::exchange(first, false) && afterRead)
            afterRead();
        return settingOnPanel(panel);
    };
    // A change not answered: the loss message has said it, and the pending
    // look shows the rest.
    device.send = [&](const PresetDifference& d) { return apply(panel, link, d); };
    device.progress = [&](std::size_t sent, std::size_t of) { panel.showProgress(sent, of); };
    return walkDifference(device, target, protect, scope);
}

QString outcomeText(const QString& headline, const DifferenceOutcome& outcome) {
    return outcomeLines(headline, outcome, ListedInWindow).join(QStringLiteral("\r\n"));
}

bool recallPreset(Panel& panel, DeviceChannel& link, const PresetSetting& preset,
                  const QString& preface) {
    DifferenceOutcome outcome;
    {
        // Gone before the note: the step has ended.
        LoadingNotice notice(panel);
        notice.show();
        outcome = sendDifference(
            panel, link, matrixOf(preset),
            [&] {
                for (int n = 0; n < NameCount; ++n)
                    panel.setChannelName(n, preset.names[static_cast<std::size_t>(n)]);
            },
            panel.protectedOutputs());
    }
    if (!outcome.finished)
        return false;
    panel.showNote(preface + outcomeText(recalledText(outcome.sent), outcome));
    return true;
}

bool RecallChangesOnly(Panel& panel, DeviceChannel& link, PresetSlot& slot) {
    if (const auto path = choosePresetFile(panel))
        return RecallPresetFile(panel, link, slot, *path);
    return false;
}

bool RecallPresetFile(Panel& panel, DeviceChannel& link, PresetSlot& slot, const QString& path) {
    SlotLease lease(slot);
    if (!lease) {
        panel.showNote(slotTakenMessage(QStringLiteral("Recall")));
        return false;
    }
    // A partly recalled preset would leave the device neither here nor there.
    if (const auto preset = readCheckedPreset(panel, path))
        return recallPreset(panel, link, *preset);
    return false;
}

} // namespace veskar
