#include "ctl/ctl_commands.h"

#include "ctl/ctl_batch.h"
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
std::optional<PresetSetting> presetFromFile(const QString& path, CtlStreams& streams) {
    QString problem;
    auto setting = readPresetFile(path, problem);
    if (!setting)
        streams.err << streams.prefix << problem << Qt::endl;
    return setting;
}

int deviceFailure(const CtlClient& client, CtlStreams& streams) {
    streams.err << streams.prefix << client.error() << Qt::endl;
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

int recallFull(CtlClient& client, const PresetSetting& preset, CtlStreams& streams) {
    const auto commands = fullLoadCommands(preset);
    for (std::size_t i = 0; i + 1 < commands.size(); ++i)
        if (!client.command(commands[i]))
            return deviceFailure(client, streams);
    const auto report = client.statusAfterPause(LoadPauseMs);
    if (!report)
        return deviceFailure(client, streams);
    return reportEnd(QStringLiteral("Preset loaded"), preset,
                     settingFromReport(ParseStatusReport(*report)), streams.out);
}

int recallChanges(CtlClient& client, const PresetSetting& preset, CtlStreams& streams) {
    auto now = deviceSetting(client);
    if (!now)
        return deviceFailure(client, streams);
    const auto changes = recallOrder(comparePreset(preset, *now));
    if (changes.empty()) {
        streams.out << recalledText(0) << ", the device matches" << Qt::endl;
        return ExitDone;
    }
    for (const std::string& line : recallCommands(changes))
        if (!client.command(line))
            return deviceFailure(client, streams);
    now = deviceSetting(client);
    if (!now)
        return deviceFailure(client, streams);
    return reportEnd(recalledText(changes.size()), preset, *now, streams.out);
}

} // namespace

std::optional<CtlFiles> readCtlFiles(const CtlOptions& options, CtlStreams& streams) {
    CtlFiles files;
    if (options.command == Command::Recall || options.command == Command::Diff) {
        files.preset = presetFromFile(options.preset, streams);
        if (!files.preset)
            return std::nullopt;
    }
    // Only what the device's state is shown or saved with needs names.
    if (options.command == Command::Status || options.command == Command::Save)
        files.names = defaultNames();
    if (!options.namesPreset.isEmpty()) {
        const auto source = presetFromFile(options.namesPreset, streams);
        if (!source)
            return std::nullopt;
        files.names = source->names;
    }
    return files;
}

int runCtl(const CtlOptions& options, QTextStream& out, QTextStream& err) {
    if (options.command == Command::Batch)
        return runBatch(options, out, err);
    CtlStreams streams{out, err};
    const auto files = readCtlFiles(options, streams);
    if (!files)
        return ExitFile;
    CtlClient client;
    if (!client.open(options.host, options.port))
        return deviceFailure(client, streams);
    return runOnClient(client, options, *files, streams);
}

int runOnClient(CtlClient& client, const CtlOptions& options, const CtlFiles& files,
                CtlStreams& streams) {
    QTextStream& out = streams.out;
    switch (options.command) {
    case Command::Route: {
        const int k = crosspointIndex(options.input, options.output);
        return client.command(CrosspointCommand(k, options.on ? 1 : 0))
                   ? ExitDone
                   : deviceFailure(client, streams);
    }
    case Command::Gain:
        return client.command(GainCommand(options.gainSelector, gainEntryText(options.gainEntry)))
                   ? ExitDone
                   : deviceFailure(client, streams);
    case Command::Status:
    case Command::Save: {
        auto now = deviceSetting(client);
        if (!now)
            return deviceFailure(client, streams);
        now->names = files.names;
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
            streams.err << streams.prefix << "cannot write " << options.preset << ": "
                        << saved.reason << Qt::endl;
            return ExitFile;
        }
        return ExitDone;
    }
    case Command::Diff: {
        const auto now = deviceSetting(client);
        if (!now)
            return deviceFailure(client, streams);
        const int result = reportDifferences(*files.preset, *now, out);
        if (result == ExitDone)
            out << "No differences" << Qt::endl;
        return result;
    }
    case Command::Recall:
        return options.changesOnly ? recallChanges(client, *files.preset, streams)
                                   : recallFull(client, *files.preset, streams);
    case Command::Batch:
        break;
    }
    return ExitUsage;
}

} // namespace veskar::ctl
