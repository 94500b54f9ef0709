#include "ctl/ctl_commands.h"

#include "ctl/ctl_client.h"
#include "ctl/status_output.h"
#include "presets/load_commands.h"
#include "presets/preset_diff.h"
#include "presets/preset_reader.h"
#include "presets/preset_write.h"
#include "presets/recall_wording.h"
#include "presets/report_setting.h"
#include "protocol/commands.h"

namespace veskar::ctl {

namespace {

using Command = CtlOptions::Command;

// The device settles this long after a full load before anything else is sent.
constexpr int LoadPauseMs = 2000;

// Holds a preset read from disk, or says on stderr why it could not be.
std::optional<PresetSetting> presetFromFile(const QString& path, QTextStream& err) {
    QString problem;
    auto setting = readPresetFile(path, problem);
    if (!setting)
        err << "veskar24ctl: " << problem << Qt::endl;
    return setting;
}

int deviceFailure(const CtlClient& client, QTextStream& err) {
    err << "veskar24ctl: " << client.error() << Qt::endl;
    return ExitDevice;
}

std::optional<PresetSetting> deviceSetting(CtlClient& client) {
    const auto report = client.status();
    if (!report)
        return std::nullopt;
    return settingFromReport(ParseStatusReport(*report));
}

// The routes and gains in which `now` still differs from the preset, one line each.
int reportDifferences(const PresetSetting& preset, PresetSetting now, QTextStream& out) {
    now.names = preset.names; // the operator reads the channels by the preset's names
    const auto left = deviceDifferences(comparePreset(preset, now));
    for (const PresetDifference& d : left)
        out << describe(d, now) << '\n';
    out.flush();
    return left.empty() ? ExitDone : ExitDiffers;
}

// How a load or recall ended: `what`, then whether the device now matches the
// preset or, if not, what still differs.
int reportEnd(const QString& what, const PresetSetting& preset, const PresetSetting& now,
              QTextStream& out) {
    if (deviceDifferences(comparePreset(preset, now)).empty()) {
        out << what << ", the device matches" << Qt::endl;
        return ExitDone;
    }
    out << what << ", but the device still differs:\n";
    return reportDifferences(preset, now, out);
}

int recallFull(CtlClient& client, const PresetSetting& preset, QTextStream& out, QTextStream& err) {
    const auto commands = fullLoadCommands(preset);
    for (std::size_t i = 0; i + 1 < commands.size(); ++i)
        if (!client.command(commands[i]))
            return deviceFailure(client, err);
    const auto report = client.statusAfterPause(LoadPauseMs);
    if (!report)
        return deviceFailure(client, err);
    return reportEnd(QStringLiteral("Preset loaded"), preset,
                     settingFromReport(ParseStatusReport(*report)), out);
}

int recallChanges(CtlClient& client, const PresetSetting& preset, QTextStream& out,
                  QTextStream& err) {
    auto now = deviceSetting(client);
    if (!now)
        return deviceFailure(client, err);
    const auto changes = recallOrder(comparePreset(preset, *now));
    if (changes.empty()) {
        out << recalledText(0) << ", the device matches" << Qt::endl;
        return ExitDone;
    }
    for (const std::string& line : recallCommands(changes))
        if (!client.command(line))
            return deviceFailure(client, err);
    now = deviceSetting(client);
    if (!now)
        return deviceFailure(client, err);
    return reportEnd(recalledText(changes.size()), preset, *now, out);
}

} // namespace

int runCtl(const CtlOptions& options, QTextStream& out, QTextStream& err) {
    std::optional<PresetSetting> preset;
    if (options.command == Command::Recall || options.command == Command::Diff) {
        preset = presetFromFile(options.preset, err);
        if (!preset)
            return ExitFile;
    }
    auto names = defaultNames();
    if (!options.namesPreset.isEmpty()) {
        const auto source = presetFromFile(options.namesPreset, err);
        if (!source)
            return ExitFile;
        names = source->names;
    }

    CtlClient client;
    if (!client.open(options.host, options.port))
        return deviceFailure(client, err);

    switch (options.command) {
    case Command::Route: {
        const int k = crosspointIndex(options.input, options.output);
        return client.command(CrosspointCommand(k, options.on ? 1 : 0))
                   ? ExitDone
                   : deviceFailure(client, err);
    }
    case Command::Gain:
        return client.command(GainCommand(options.gainSelector, gainEntryText(options.gainEntry)))
                   ? ExitDone
                   : deviceFailure(client, err);
    case Command::Status:
    case Command::Save: {
        auto now = deviceSetting(client);
        if (!now)
            return deviceFailure(client, err);
        now->names = names;
        if (options.command == Command::Status) {
            if (options.json)
                out << QString::fromUtf8(statusJson(*now));
            else
                out << statusTable(*now);
            out.flush();
            return ExitDone;
        }
        now->host = options.host;
        if (const SaveResult saved = writePresetFile(options.preset, encodePreset(*now));
            !saved.ok) {
            err << "veskar24ctl: cannot write " << options.preset << ": " << saved.reason
                << Qt::endl;
            return ExitFile;
        }
        return ExitDone;
    }
    case Command::Diff: {
        const auto now = deviceSetting(client);
        if (!now)
            return deviceFailure(client, err);
        const int result = reportDifferences(*preset, *now, out);
        if (result == ExitDone)
            out << "No differences" << Qt::endl;
        return result;
    }
    case Command::Recall:
        return options.changesOnly ? recallChanges(client, *preset, out, err)
                                   : recallFull(client, *preset, out, err);
    }
    return ExitUsage;
}

} // namespace veskar::ctl
