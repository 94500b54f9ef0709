#include "presets/recall.h"

#include "presets/load_preset.h"
#include "presets/loading_notice.h"
#include "presets/save_preset.h"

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

void recallPreset(Panel& panel, DeviceChannel& link, const PresetSetting& preset) {
    LoadingNotice notice(panel);
    notice.show();
    // The difference is taken against the device, not against boxes that may be stale.
    if (!link.ReportWait() || !link.isConnected())
        return;
    for (int n = 0; n < NameCount; ++n)
        panel.setChannelName(n, preset.names[static_cast<std::size_t>(n)]);
    const auto changes = recallOrder(comparePreset(preset, settingOnPanel(panel)));
    if (changes.empty()) {
        panel.prompts().message(recalledText(0) + QStringLiteral(", the device matches"));
        return;
    }
    std::size_t sent = 0;
    for (const PresetDifference& change : changes) {
        if (!apply(panel, link, change))
            return; // the loss message has said it; the pending look shows the rest
        ++sent;
    }
    if (!link.ReportWait() || !link.isConnected())
        return;
    const PresetSetting now = settingOnPanel(panel);
    const auto left = deviceDifferences(comparePreset(preset, now));
    if (left.empty()) {
        panel.prompts().message(recalledText(sent) + QStringLiteral(", the device matches"));
        return;
    }
    QStringList lines{recalledText(sent) + QStringLiteral(", but the device still differs:")};
    for (std::size_t i = 0; i < left.size() && i < ListedDifferences; ++i)
        lines << describe(left[i], now);
    if (left.size() > ListedDifferences)
        lines << QStringLiteral("and %1 more").arg(left.size() - ListedDifferences);
    panel.prompts().message(lines.join(QStringLiteral("\r\n")));
}

void RecallChangesOnly(Panel& panel, DeviceChannel& link, PresetSlot& slot) {
    if (const auto path = choosePresetFile(panel))
        RecallPresetFile(panel, link, slot, *path);
}

void RecallPresetFile(Panel& panel, DeviceChannel& link, PresetSlot& slot, const QString& path) {
    SlotLease lease(slot);
    if (!lease) {
        panel.prompts().message(slotTakenMessage(QStringLiteral("Recall")));
        return;
    }
    // A partly recalled preset would leave the device neither here nor there.
    if (const auto preset = readCheckedPreset(panel, path))
        recallPreset(panel, link, *preset);
}

} // namespace veskar
