#include "ctl/ctl_sheet.h"

#include "ctl/core/ctl_protection.h"
#include "ctl/ctl_commands.h"
#include "ctl/ctl_offline.h"
#include "protocol/device_address.h"
#include "sheet/patch_sheet.h"

#include <QFileInfo>

namespace veskar::ctl {

int writeSheet(const CtlOptions& options, QTextStream& err) {
    const auto preset = readCtlPreset(fromSystem(options.preset), err);
    if (!preset || !writable(fromSystem(options.outputFile), err))
        return ExitFile;
    PatchSheet sheet;
    sheet.preset = *preset;
    sheet.fileName = QFileInfo(fromSystem(options.preset)).fileName();
    sheet.printed = QDateTime::currentDateTime();
    // The outputs the panel protects at the preset's address are marked; a
    // sheet is still worth printing when that list cannot be read. A host
    // name is not looked up: the sheet contacts nothing.
    if (const auto device = numericIdentity(preset->host.trimmed().toStdString())) {
        CtlOptions at = options;
        at.command = CtlOptions::Command::Route;
        std::string problem;
        if (const auto protection = readProtection(at, *device, problem))
            for (int out = 1; out <= ChannelsPerSide; ++out)
                sheet.protectedOutputs[static_cast<std::size_t>(out - 1)] =
                    protection->contains(out);
        else
            err << "veskar24ctl: " << QString::fromStdString(problem)
                << " (no output marked protected)" << Qt::endl;
    }
    QString error;
    if (!writePatchSheetPdf(sheet, fromSystem(options.outputFile),
                            options.letter ? QPageSize::Letter : QPageSize::A4, &error)) {
        err << "veskar24ctl: cannot write " << fromSystem(options.outputFile) << ": " << error
            << Qt::endl;
        return ExitFile;
    }
    return ExitDone;
}

} // namespace veskar::ctl
