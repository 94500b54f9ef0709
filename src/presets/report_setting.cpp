#include "presets/report_setting.h"

namespace veskar {

std::array<QString, NameCount> defaultNames() {
    std::array<QString, NameCount> names;
    for (int n = 0; n < NameCount; ++n)
        names[static_cast<std::size_t>(n)] = QString::fromStdString(defaultChannelName(n));
    return names;
}

PresetSetting settingFromReport(const std::vector<ReportEntry>& entries) {
    PresetSetting setting;
    setting.names = defaultNames();
    setting.gains.fill(-1);
    for (const ReportEntry& entry : entries) {
        if (entry.kind == ReportEntry::Kind::Crosspoint && isCrosspointIndex(entry.index))
            setting.crosspoints[static_cast<std::size_t>(entry.index)] = 1;
        else if (entry.kind == ReportEntry::Kind::Gain && isGainSelector(entry.index))
            setting.gains[static_cast<std::size_t>(entry.index)] = entry.position;
    }
    return setting;
}

} // namespace veskar
