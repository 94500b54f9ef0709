/*
 * Builds a preset's patch sheet as one HTML page and prints it through QTextDocument, either to
 * any paged device or to a PDF file. patchSheetHtml joins four parts in order: a header with file
 * name, address and print time, the routing grid of outputs by inputs, one route line per output,
 * and a table of channel names, gains and protection. The last two parts each begin on a new page.
 * Names from the preset pass through esc before they enter the markup. writePatchSheetPdf writes
 * through QSaveFile, so the target file is replaced only once the whole document has been
 * committed.
 */
#include "sheet/patch_sheet.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>

namespace veskar {
namespace {

// The channel's short label, used for the grid headings and wherever a name is blank.
QString token(int channel) {
    return QString::fromStdString(channelText(channel, ChannelStyle::Label));
}

QString nameOf(const PatchSheet& sheet, Side side, int channel) {
    // Names and gains share one index, gainSelector of side and channel. A name of only spaces
    // shows as the label.
    const QString& name = sheet.preset.names[static_cast<std::size_t>(gainSelector(side, channel))];
    return name.trimmed().isEmpty() ? token(channel) : name;
}

// Each name on one line of the sheet, whatever a hand-edited file holds.
QString esc(QString text) {
    // Control characters, tabs and line breaks among them, become spaces before HTML escaping, so
    // a name stays on one line of the sheet.
    for (QChar& c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    return text.toHtmlEscaped();
}

QString gainText(const PatchSheet& sheet, Side side, int channel) {
    const int entry = sheet.preset.gains[static_cast<std::size_t>(gainSelector(side, channel))];
    // A preset line with no gain recalls as 0.
    const int shown = isGainEntry(entry) ? entry : NeutralGainEntry;
    return QString::fromStdString(gainEntryText(shown)) + QStringLiteral(" dB");
}

bool routed(const PatchSheet& sheet, int input, int output) {
    // Any nonzero crosspoint counts as routed.
    return sheet.preset.crosspoints[static_cast<std::size_t>(crosspointIndex(input, output))] != 0;
}

bool isProtected(const PatchSheet& sheet, int output) {
    // Outputs are numbered from 1, so output 1 reads protectedOutputs[0].
    return sheet.protectedOutputs[static_cast<std::size_t>(output - 1)];
}

QString header(const PatchSheet& sheet) {
    // A blank host prints as "none". The title and address are escaped, and the print time is the
    // sheet's printed field, shown to the minute.
    const QString address =
        sheet.preset.host.trimmed().isEmpty() ? QStringLiteral("none") : sheet.preset.host;
    // A page never loaded from nor saved to a file has no file to name.
    const QString title = sheet.fileName.isEmpty()
                              ? QStringLiteral("Patch sheet")
                              : QStringLiteral("Patch sheet: ") + esc(sheet.fileName);
    return QStringLiteral("<h2>%1</h2><p>Address: %2 &nbsp;&nbsp; Printed: %3</p>")
        .arg(title, esc(address), sheet.printed.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
}

QString grid(const PatchSheet& sheet) {
    // Inputs across by their short labels (their names are in the channel
    // table), outputs down by label and name.
    QString html = QStringLiteral(
        "<h3>Routing</h3><table border=\"1\" cellspacing=\"0\" cellpadding=\"1\" width=\"100%\">"
        "<tr><th align=\"left\">Output \\ Input</th>");
    // One heading column per input follows the label column, which is the width the 7.5-point font
    // is chosen for.
    for (int in = 1; in <= ChannelsPerSide; ++in)
        html += QStringLiteral("<th>%1</th>").arg(token(in));
    html += QStringLiteral("</tr>");
    for (int out = 1; out <= ChannelsPerSide; ++out) {
        html += QStringLiteral("<tr><td nowrap>%1 %2%3</td>")
                    .arg(token(out), esc(nameOf(sheet, Side::Output, out)),
                         isProtected(sheet, out) ? QStringLiteral(" (protected)") : QString());
        for (int in = 1; in <= ChannelsPerSide; ++in)
            html += routed(sheet, in, out) ? QStringLiteral("<td align=\"center\"><b>X</b></td>")
                                           : QStringLiteral("<td></td>");
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

QString routeList(const PatchSheet& sheet) {
    // The route list starts a new page. Each line is escaped whole, because routeLine returns
    // plain text.
    QString html = QStringLiteral("<h3 style=\"page-break-before: always\">Routes by output</h3>");
    for (int out = 1; out <= ChannelsPerSide; ++out)
        html += QStringLiteral("<p style=\"margin-top:0; margin-bottom:3px\">%1</p>")
                    .arg(esc(routeLine(sheet, out)));
    return html;
}

QString channelTable(const PatchSheet& sheet) {
    QString html = QStringLiteral(
        "<h3 style=\"page-break-before: always\">Channels</h3>"
        "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" width=\"100%\">"
        "<tr><th>Input</th><th align=\"left\">Name</th><th>Gain</th>"
        "<th>Output</th><th align=\"left\">Name</th><th>Gain</th><th>Protected</th></tr>");
    for (int ch = 1; ch <= ChannelsPerSide; ++ch) {
        const auto& names = sheet.preset.names;
        // Each row's label fills both the input and output cells (%1 twice). Names here are
        // printed as stored, so a blank one prints empty rather than as the label, unlike nameOf.
        html +=
            QStringLiteral("<tr><td>%1</td><td>%2</td><td align=\"right\">%3</td>"
                           "<td>%1</td><td>%4</td><td align=\"right\">%5</td><td>%6</td></tr>")
                .arg(token(ch), esc(names[static_cast<std::size_t>(gainSelector(Side::Input, ch))]),
                     gainText(sheet, Side::Input, ch),
                     esc(names[static_cast<std::size_t>(gainSelector(Side::Output, ch))]),
                     gainText(sheet, Side::Output, ch),
                     isProtected(sheet, ch) ? QStringLiteral("yes") : QString());
    }
    return html + QStringLiteral("</table>");
}

} // namespace

// Returns plain, unescaped text. An output fed by two inputs reads "Output <name> ← Input <a>,
// Input <b>", and one fed by none reads "Output <name> ← nothing".
QString routeLine(const PatchSheet& sheet, int output) {
    QStringList inputs;
    for (int in = 1; in <= ChannelsPerSide; ++in)
        if (routed(sheet, in, output))
            inputs << QStringLiteral("Input ") + nameOf(sheet, Side::Input, in);
    return QStringLiteral("Output %1%2 ← %3")
        .arg(nameOf(sheet, Side::Output, output),
             isProtected(sheet, output) ? QStringLiteral(" (protected)") : QString(),
             inputs.isEmpty() ? QStringLiteral("nothing") : inputs.join(QStringLiteral(", ")));
}

QString patchSheetHtml(const PatchSheet& sheet) {
    return QStringLiteral("<html><body>") + header(sheet) + grid(sheet) + routeList(sheet) +
           channelTable(sheet) + QStringLiteral("</body></html>");
}

void paintPatchSheet(const PatchSheet& sheet, QPagedPaintDevice& device) {
    // Set on the device before printing, so QTextDocument::print lays out landscape pages inside
    // 10 mm margins.
    device.setPageOrientation(QPageLayout::Landscape);
    device.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    QTextDocument document;
    // When Liberation Sans is not installed, Qt picks another family, and the point size still
    // applies.
    QFont font(QStringLiteral("Liberation Sans"));
    // Small enough for 25 columns across a landscape page, large enough to read.
    font.setPointSizeF(7.5);
    document.setDefaultFont(font);
    document.setHtml(patchSheetHtml(sheet));
    document.print(&device);
}

bool writePatchSheetPdf(const PatchSheet& sheet, const QString& path, QPageSize::PageSizeId size,
                        QString* error) {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure
    // leaves any earlier file at that path as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    {
        // The writer sits in its own scope, so it is destroyed, and done writing into the file,
        // before commit runs.
        QPdfWriter writer(&file);
        writer.setPageSize(QPageSize(size));
        writer.setTitle(QStringLiteral("Patch sheet: ") + sheet.fileName);
        writer.setCreator(QStringLiteral("VESKAR24"));
        paintPatchSheet(sheet, writer);
    }
    // error is optional. On either failure it receives QSaveFile's message, and the function
    // returns false.
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace veskar
