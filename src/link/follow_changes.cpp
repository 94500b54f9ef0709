/*
 * Compares what a status report shows with what the device last confirmed to this panel.
 * settingOfReport builds the reported MatrixSetting from the report's entries. changedOnDevice
 * lists the controls whose values differ, skipping the ones the pending check marks as still under
 * way.
 */
#include "link/follow_changes.h"

#include "link/pending_changes.h"

namespace veskar {

MatrixSetting settingOfReport(const std::vector<ReportEntry>& entries, const MatrixSetting& base) {
    MatrixSetting setting = base;
    // Every crosspoint starts off, so only listed ones end up on; gains keep base's values unless
    // listed.
    setting.crosspoints.fill(0);
    for (const ReportEntry& entry : entries) {
        // Entries whose index is out of range for their kind are ignored rather than written past
        // the arrays.
        if (entry.kind == ReportEntry::Kind::Crosspoint && isCrosspointIndex(entry.index))
            setting.crosspoints[static_cast<std::size_t>(entry.index)] = 1;
        else if (entry.kind != ReportEntry::Kind::Crosspoint && entry.index >= 0 &&
                 entry.index < GainCount)
            setting.gains[static_cast<std::size_t>(entry.index)] = entry.position;
    }
    return setting;
}

std::vector<int> changedOnDevice(const MatrixSetting& confirmed, const MatrixSetting& reported,
                                 const std::function<bool(int item)>& pending) {
    std::vector<int> changed;
    // A null pending function counts as nothing pending.
    const auto consider = [&](int item, int was, int now) {
        if (was != now && !(pending && pending(item)))
            changed.push_back(item);
    };
    // Crosspoint items come first in the result, then gains, each in index order.
    for (int k = 0; k < CrosspointCount; ++k)
        consider(PendingChanges::crosspointItem(k),
                 confirmed.crosspoints[static_cast<std::size_t>(k)],
                 reported.crosspoints[static_cast<std::size_t>(k)]);
    for (int g = 0; g < GainCount; ++g)
        consider(PendingChanges::gainItem(g), confirmed.gains[static_cast<std::size_t>(g)],
                 reported.gains[static_cast<std::size_t>(g)]);
    return changed;
}

} // namespace veskar
