#pragma once

#include "presets/preset_file.h"

#include <QDateTime>
#include <QPageSize>
#include <QString>

#include <array>

class QPagedPaintDevice;

namespace veskar {

// What a patch sheet shows: one preset, where it came from, and which outputs
// the panel protects at its address.
struct PatchSheet {
    PresetSetting preset;
    QString fileName; // shown in the header, without its folder
    QDateTime printed;
    std::array<bool, ChannelsPerSide> protectedOutputs{};
};

// The sheet as a document of text (never pictures of text), landscape: the
// header, the routing as a grid, the routes listed by output, and every
// channel's name and gain in dB. Black on white: marks, not colours, carry
// meaning.
QString patchSheetHtml(const PatchSheet& sheet);

// "Output Wedge 3 ← Input Vox Lead, Input Kick", "(protected)" after a
// protected output's name, "← nothing" for an output with no route.
QString routeLine(const PatchSheet& sheet, int output);

// Lays the sheet out on any paged device: a PDF writer or a printer. The
// device's page layout is set to landscape first.
void paintPatchSheet(const PatchSheet& sheet, QPagedPaintDevice& device);

// Writes the PDF whole or not at all (an earlier file stays as it was).
// Needs a QGuiApplication (fonts); false with the reason in `error`.
bool writePatchSheetPdf(const PatchSheet& sheet, const QString& path, QPageSize::PageSizeId size,
                        QString* error);

} // namespace veskar
