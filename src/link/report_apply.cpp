#include "link/report_apply.h"

#include "protocol/channels.h"
#include "protocol/number_text.h"

namespace veskar {

void applyStatusReport(Panel& panel, const std::vector<ReportEntry>& entries) {
    ProgramVariables& vars = panel.variables();
    {
        FlagFor quiet(vars.SendEnabled, false);
        for (int k = 0; k < CrosspointCount; ++k)
            panel.setCrosspointValue(k, 0);
        for (const ReportEntry& entry : entries) {
            if (entry.kind == ReportEntry::Kind::Crosspoint) {
                panel.setCrosspointValue(entry.index, 1);
                panel.setSentText(QString::fromStdString(numberToText(entry.index)));
            } else {
                panel.setGainEntry(entry.index, entry.position);
            }
        }
        vars.ReplyBuffer.clear();
    }
    panel.setFileMenuEnabled(true);
}

} // namespace veskar
