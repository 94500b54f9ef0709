/*
 * Assembles a PatchSheet through any Panel and picks the paper size from the locale.
 */
#include "app/page_sheet.h"

#include "presets/save_preset.h"

#include <QFileInfo>
#include <QLocale>

namespace veskar {

PatchSheet patchSheetOf(const Panel& panel, const QString& presetFile) {
    PatchSheet sheet;
    sheet.preset = settingOnPanel(panel);
    // With no preset file the name stays empty.
    sheet.fileName = presetFile.isEmpty() ? QString() : QFileInfo(presetFile).fileName();
    sheet.printed = QDateTime::currentDateTime();
    const ProtectedOutputs& protectedOutputs = panel.protectedOutputs();
    // Outputs count from 1, so output 1 fills slot 0 and output ChannelsPerSide fills the last.
    for (int out = 1; out <= ChannelsPerSide; ++out)
        sheet.protectedOutputs[static_cast<std::size_t>(out - 1)] = protectedOutputs.contains(out);
    return sheet;
}

QPageSize::PageSizeId localPaperSize() {
    return QLocale().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                      : QPageSize::A4;
}

} // namespace veskar
