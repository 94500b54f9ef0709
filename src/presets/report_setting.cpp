/*
 * Turns a status report into a PresetSetting with the default channel names.
 */
#include "presets/report_setting.h"

#include "protocol/report_setting.h"

namespace veskar {

std::array<QString, NameCount> defaultNames() {
    std::array<QString, NameCount> names;
    for (int n = 0; n < NameCount; ++n)
        names[static_cast<std::size_t>(n)] = QString::fromStdString(defaultChannelName(n));
    return names;
}

PresetSetting settingFromReport(const std::vector<ReportEntry>& entries) {
    MatrixSetting noGains;
    // Every gain starts at -1, so one the report leaves out stays -1 rather than reading as a
    // level.
    noGains.gains.fill(-1);
    const MatrixSetting reported = settingOfReport(entries, noGains);
    PresetSetting setting;
    setting.names = defaultNames();
    setting.crosspoints = reported.crosspoints;
    setting.gains = reported.gains;
    return setting;
}

} // namespace veskar
