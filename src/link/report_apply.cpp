#include "link/report_apply.h"

#include "link/pending_changes.h"
#include "protocol/channels.h"
#include "protocol/number_text.h"

#include <array>

namespace veskar {

void applyStatusReport(Panel& panel, const std::vector<ReportEntry>& entries,
                       const KeepShown& keep) {
    std::array<int, CrosspointCount> routes{};
    std::array<int, GainCount> gains;
    gains.fill(-2); // not reported: the list keeps its entry
    int lastCrosspoint = -1;
    for (const ReportEntry& entry : entries) {
        if (entry.kind == ReportEntry::Kind::Crosspoint) {
            routes[static_cast<std::size_t>(entry.index)] = 1;
            lastCrosspoint = entry.index;
        } else {
            gains[static_cast<std::size_t>(entry.index)] = entry.position;
        }
    }
    const auto kept = [&](int item) { return keep && keep(item); };
    ProgramVariables& vars = panel.variables();
    {
        FlagFor quiet(vars.SendEnabled, false);
        for (int k = 0; k < CrosspointCount; ++k)
            if (!kept(PendingChanges::crosspointItem(k)))
                panel.setCrosspointValue(k, routes[static_cast<std::size_t>(k)]);
        for (int g = 0; g < GainCount; ++g) {
            const int position = gains[static_cast<std::size_t>(g)];
            if (position != -2 && !kept(PendingChanges::gainItem(g)))
                panel.setGainEntry(g, position);
        }
        if (lastCrosspoint >= 0)
            panel.setSentText(QString::fromStdString(numberToText(lastCrosspoint)));
    }
    panel.setFileMenuEnabled(true);
}

} // namespace veskar
