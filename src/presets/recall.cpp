#include "presets/recall.h"

#include "presets/load_preset.h"
#include "presets/loading_notice.h"
#include "presets/save_preset.h"
#include "protocol/control_id.h"

#include <algorithm>

namespace veskar {

namespace {

// At most this many differences in a message; the rest are counted.
constexpr int ListedDifferences = 12;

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

namespace {

int itemOf(const PresetDifference& d) {
    const ControlId control = d.kind == PresetDifference::Kind::GainChanged
                                  ? ControlId::gain(d.index)
                                  : ControlId::crosspoint(d.index);
    return control.item();
}

// The differences of the controls in scope (all of them without one).
std::vector<PresetDifference> within(std::vector<PresetDifference> differences,
                                     const std::function<bool(int)>& scope) {
    if (scope)
        std::erase_if(differences, [&](const auto& d) { return !scope(itemOf(d)); });
    return differences;
}

// The differences a protected output keeps: never sent, and counted.
std::vector<PresetDifference> unprotected(std::vector<PresetDifference> differences,
                                          const ProtectedOutputs& protect, const MatrixSetting& now,
                                          const MatrixSetting& target, std::size_t* skipped) {
    const auto kept =
        std::remove_if(differences.begin(), differences.end(), [&](const PresetDifference& d) {
            return protect.keepsChange(itemOf(d), d.from, d.to, now, target);
        });
    if (skipped)
        *skipped = static_cast<std::size_t>(differences.end() - kept);
    differences.erase(kept, differences.end());
    return differences;
}

} // namespace

DifferenceOutcome sendDifference(Panel& panel, DeviceChannel& link, const MatrixSetting& target,
                                 const std::function<void()>& afterRead,
                                 const ProtectedOutputs& protect,
                                 const std::function<bool(int item)>& scope) {
    DifferenceOutcome outcome;
    // The difference is taken against the device, not against boxes that may be stale.
    if (!link.ReportWait() || !link.isConnected())
        return outcome;
    outcome.read = true;
    if (afterRead)
        afterRead();
    PresetSetting now = settingOnPanel(panel);
    const auto changes =
        unprotected(within(recallOrder(comparePreset(withMatrix(now, target), now)), scope),
                    protect, matrixOf(now), target, &outcome.skipped);
    if (changes.empty()) {
        outcome.finished = true;
        return outcome;
    }
    panel.showProgress(0, changes.size());
    for (const PresetDifference& change : changes) {
        if (!apply(panel, link, change))
            return outcome; // the loss message has said it; the pending look shows the rest
        ++outcome.sent;
        panel.showProgress(outcome.sent, changes.size());
    }
    if (!link.ReportWait() || !link.isConnected())
        return outcome;
    outcome.finished = true;
    now = settingOnPanel(panel);
    outcome.left =
        unprotected(within(deviceDifferences(comparePreset(withMatrix(now, target), now)), scope),
                    protect, matrixOf(now), target, nullptr);
    outcome.now = now;
    return outcome;
}

QString outcomeText(const QString& headline, const DifferenceOutcome& outcome) {
    const QString skipped =
        outcome.skipped == 0 ? QString()
        : outcome.skipped == 1
            ? QStringLiteral("\r\n1 difference on protected outputs was skipped.")
            : QStringLiteral("\r\n%1 differences on protected outputs were skipped.")
                  .arg(outcome.skipped);
    if (outcome.left.empty())
        return headline + QStringLiteral(", the device matches") + skipped;
    QStringList lines{headline + QStringLiteral(", but the device still differs:")};
    for (std::size_t i = 0; i < outcome.left.size() && i < ListedDifferences; ++i)
        lines << describe(outcome.left[i], outcome.now);
    if (outcome.left.size() > ListedDifferences)
        lines << QStringLiteral("and %1 more").arg(outcome.left.size() - ListedDifferences);
    return lines.join(QStringLiteral("\r\n")) + skipped;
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
