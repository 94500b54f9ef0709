/*
 * Renders a PresetSetting for the status command as a fixed-width text grid or as an indented JSON
 * document. Both read names and gains through gainSelector(side, channel), so a channel's name and
 * gain share one index, and both count only a crosspoint value of exactly 1 as routed; an unknown
 * gain shows as "?" in text and null in JSON.
 */
#include "ctl/status_output.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace veskar::ctl {

namespace {

// Width of the row-label column; labels are cut to one less, so at least one space always
// separates a label from the grid.
constexpr int LabelWidth = 20;

QString shortName(int channel) {
    return QString::fromStdString(channelText(channel, ChannelStyle::Label));
}

const QString& nameOf(const PresetSetting& setting, Side side, int channel) {
    return setting.names[static_cast<std::size_t>(gainSelector(side, channel))];
}

QString gainCell(int entry) {
    return isGainEntry(entry) ? QString::fromStdString(gainEntryText(entry)) : QStringLiteral("?");
}

QJsonValue gainValue(int entry) {
    // Entries run opposite to dB: an entry equal to NeutralGainEntry gives 0, and one entry above
    // it gives -1.
    return isGainEntry(entry) ? QJsonValue(NeutralGainEntry - entry) : QJsonValue(QJsonValue::Null);
}

QJsonArray channels(const PresetSetting& setting, Side side) {
    QJsonArray list;
    for (int c = 1; c <= ChannelsPerSide; ++c)
        list.append(QJsonObject{
            {QStringLiteral("channel"), c},
            {QStringLiteral("token"), channelArgumentToken(c)},
            {QStringLiteral("name"), nameOf(setting, side, c)},
            {QStringLiteral("gain"),
             gainValue(setting.gains[static_cast<std::size_t>(gainSelector(side, c))])}});
    return list;
}

} // namespace

QString channelArgumentToken(int channel) {
    // The token uses the report style of channelText, while the table's column heads use the label
    // style.
    return QString::fromStdString(channelText(channel, ChannelStyle::Report));
}

QString statusTable(const PresetSetting& setting) {
    QString text = QStringLiteral("Output \\ Input").leftJustified(LabelWidth);
    for (int input = 1; input <= ChannelsPerSide; ++input)
        text += shortName(input).rightJustified(4);
    // Six characters wide, matching the width each output's gain cell is padded to below.
    text += QStringLiteral("  Gain\n");
    for (int output = 1; output <= ChannelsPerSide; ++output) {
        const QString label =
            QStringLiteral("%1 %2").arg(shortName(output), nameOf(setting, Side::Output, output));
        text += label.left(LabelWidth - 1).leftJustified(LabelWidth);
        for (int input = 1; input <= ChannelsPerSide; ++input) {
            // Any value other than 1 shows as ".".
            const bool on =
                setting.crosspoints[static_cast<std::size_t>(crosspointIndex(input, output))] == 1;
            text += QString(on ? QStringLiteral("X") : QStringLiteral(".")).rightJustified(4);
        }
        text +=
            gainCell(setting.gains[static_cast<std::size_t>(gainSelector(Side::Output, output))])
                .rightJustified(6);
        text += u'\n';
    }
    text += QStringLiteral("Input gain").leftJustified(LabelWidth);
    // Input gains use the same 4-wide columns as the grid, so each one lines up under its input's
    // heading.
    for (int input = 1; input <= ChannelsPerSide; ++input)
        text += gainCell(setting.gains[static_cast<std::size_t>(gainSelector(Side::Input, input))])
                    .rightJustified(4);
    text += QStringLiteral("\n\nInputs:\n");
    for (int input = 1; input <= ChannelsPerSide; ++input)
        text += QStringLiteral("  %1  %2\n")
                    .arg(shortName(input).leftJustified(3), nameOf(setting, Side::Input, input));
    return text;
}

QByteArray statusJson(const PresetSetting& setting) {
    QJsonArray routes;
    // Routes are listed in crosspoint index order, and only those whose value is exactly 1.
    for (int k = 0; k < CrosspointCount; ++k)
        if (setting.crosspoints[static_cast<std::size_t>(k)] == 1)
            routes.append(QJsonObject{{QStringLiteral("input"), crosspointInput(k)},
                                      {QStringLiteral("output"), crosspointOutput(k)}});
    const QJsonObject root{{QStringLiteral("format"), QStringLiteral("veskar24-status")},
                           {QStringLiteral("version"), 1},
                           {QStringLiteral("inputs"), channels(setting, Side::Input)},
                           {QStringLiteral("outputs"), channels(setting, Side::Output)},
                           {QStringLiteral("routes"), routes}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

} // namespace veskar::ctl
