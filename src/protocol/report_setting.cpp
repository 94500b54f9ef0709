/*
 * Turns a parsed status report into a whole matrix setting: it starts from `base`, switches every
 * crosspoint off, then turns on each listed crosspoint and overwrites each listed gain.
 */
#include "protocol/report_setting.h"

namespace veskar {

MatrixSetting settingOfReport(const std::vector<ReportEntry>& entries, const MatrixSetting& base) {
    MatrixSetting setting = base;
    // Cleared first, so a crosspoint is on only when an entry names it; gains are not cleared and
    // keep `base`'s values.
    setting.crosspoints.fill(0);
    for (const ReportEntry& entry : entries) {
        if (entry.kind == ReportEntry::Kind::Crosspoint && isCrosspointIndex(entry.index))
            setting.crosspoints[static_cast<std::size_t>(entry.index)] = 1;
        else if (entry.kind == ReportEntry::Kind::Gain && isGainSelector(entry.index))
            setting.gains[static_cast<std::size_t>(entry.index)] = entry.position;
    }
    return setting;
}

} // namespace veskar
