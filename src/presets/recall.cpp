#include "presets/recall.h"

#include "presets/load_preset.h"
#include "presets/loading_notice.h"
#include "presets/save_preset.h"

#include <utility>

namespace veskar {

namespace {

// Sets the control, whose handler sends the command, and awaits the answer.
QCoro::Task<bool> apply(Panel& panel, DeviceChannel& link, PresetDifference d) {
    if (d.kind == PresetDifference::Kind::GainChanged)
        panel.setGainEntry(d.index, d.to);
    else
        panel.setCrosspointValue(d.index, d.kind == PresetDifference::Kind::RouteAdded ? 1 : 0);
    link.startWatchdog();
    const bool answered = co_await link.AckWait();
    const bool up = answered && link.isConnected();
    co_return up;
}

} // namespace

namespace {
// The device read through its report on the window; `afterRead` runs the first time.
QCoro::Task<std::optional<PresetSetting>> readOnPanel(Panel& panel, DeviceChannel& link,
                                                      bool& first,
                                                      const std::function<void()>& afterRead) {
    // The difference is taken against the device, not against boxes that may be stale.
    const bool reported = co_await link.ReportWait();
    if (!reported || !link.isConnected())
        co_return std::nullopt;
    if (std::exchange(first, false) && afterRead)
        afterRead();
    co_return settingOnPanel(panel);
}
} // namespace

QCoro::Task<DifferenceOutcome> sendDifference(Panel& panel, DeviceChannel& link,
                                              MatrixSetting target, std::function<void()> afterRead,
                                              ProtectedOutputs protect,
                                              std::function<bool(int item)> scope) {
    // The steps below refer to this frame, which lives until the walk has ended.
    bool first = true;
    DeviceSteps device;
    device.read = [&panel, &link, &first, &afterRead] {
        return readOnPanel(panel, link, first, afterRead);
    };
    // A change not answered: the loss message has said it, and the pending
    // look shows the rest.
    device.send = [&panel, &link](PresetDifference d) { return apply(panel, link, d); };
    device.progress = [&panel](std::size_t sent, std::size_t of) { panel.showProgress(sent, of); };
    co_return co_await walkDifference(std::move(device), target, std::move(protect),
                                      std::move(scope));
}

QString outcomeText(const QString& headline, const DifferenceOutcome& outcome) {
    return outcomeLines(headline, outcome, ListedInWindow).join(QStringLiteral("\r\n"));
}

QCoro::Task<bool> recallPreset(Panel& panel, DeviceChannel& link, PresetSetting preset,
                               QString preface) {
    const std::optional<DifferenceOutcome> outcome =
        co_await recallPresetOutcome(panel, link, std::move(preset), std::move(preface));
    co_return outcome.has_value();
}

QCoro::Task<std::optional<DifferenceOutcome>>
recallPresetOutcome(Panel& panel, DeviceChannel& link, PresetSetting preset, QString preface) {
    DifferenceOutcome outcome;
    {
        // Gone before the note: the step has ended.
        LoadingNotice notice(panel);
        notice.show();
        outcome = co_await sendDifference(
            panel, link, matrixOf(preset),
            [&panel, &preset] {
                for (int n = 0; n < NameCount; ++n)
                    panel.setChannelName(n, preset.names[static_cast<std::size_t>(n)]);
            },
            panel.protectedOutputs());
    }
    if (!outcome.finished)
        co_return std::nullopt;
    panel.showNote(preface + outcomeText(recalledText(outcome.sent), outcome));
    co_return outcome;
}

QCoro::Task<bool> RecallChangesOnly(Panel& panel, DeviceChannel& link, PresetSlot& slot) {
    const auto path = co_await choosePresetFile(panel);
    if (!path)
        co_return false;
    const bool recalled = co_await RecallPresetFile(panel, link, slot, *path);
    co_return recalled;
}

QCoro::Task<bool> RecallPresetFile(Panel& panel, DeviceChannel& link, PresetSlot& slot,
                                   QString path) {
    SlotLease lease(slot);
    if (!lease) {
        panel.showNote(slotTakenMessage(QStringLiteral("Recall")));
        co_return false;
    }
    // A partly recalled preset would leave the device neither here nor there.
    if (const auto preset = readCheckedPreset(panel, path))
        co_return co_await recallPreset(panel, link, *preset);
    co_return false;
}

} // namespace veskar
