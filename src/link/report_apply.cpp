/*
 * Puts a parsed status report on the panel by building the reported setting on top of the gain
 * entries shown now, then walking every control with sending off. Each crosspoint is set, and a
 * gain only where its entry differs, unless `keep` names the control.
 */
#include "link/report_apply.h"

#include "protocol/control_id.h"
#include "protocol/number_text.h"
#include "protocol/report_setting.h"

#include <algorithm>

namespace veskar {

void applyStatusReport(Panel& panel, const std::vector<ReportEntry>& entries,
                       const KeepShown& keep) {
    // A gain the report leaves out keeps the entry its list shows.
    MatrixSetting shown;
    for (int g = 0; g < GainCount; ++g)
        shown.gains[static_cast<std::size_t>(g)] = panel.gainEntry(g);
    const MatrixSetting reported = settingOfReport(entries, shown);
    // Searched from the end, so the report's last crosspoint entry is the one shown in the sent
    // text.
    const auto last = std::find_if(entries.rbegin(), entries.rend(), [](const ReportEntry& e) {
        return e.kind == ReportEntry::Kind::Crosspoint;
    });
    const auto kept = [&](int item) { return keep && keep(item); };
    ProgramVariables& vars = panel.variables();
    {
        FlagFor quiet(vars.SendEnabled, false);
        for (int item = 0; item < ControlId::ItemCount; ++item) {
            const ControlId control = *ControlId::fromItem(item);
            const int value = valueIn(reported, control);
            if (kept(item))
                continue;
            // Crosspoints are written every time, which turns off any the report does not set.
            if (!control.isGain())
                panel.setCrosspointValue(control.index, value);
            else if (value != valueIn(shown, control))
                panel.setGainEntry(control.gainSelector(), value);
        }
        // A report with no crosspoint entry leaves the sent text as it was.
        if (last != entries.rend())
            panel.setSentText(QString::fromStdString(numberToText(last->index)));
    }
    panel.setFileMenuEnabled(true);
}

} // namespace veskar
