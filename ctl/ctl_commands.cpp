#include "ctl/ctl_commands.h"

#include "ctl/core/ctl_batch.h"
#include "ctl/core/ctl_client.h"
#include "ctl/core/ctl_device.h"
#include "ctl/core/ctl_protection.h"
#include "ctl/core/device_commands.h"
#include "ctl/ctl_offline.h"
#include "ctl/status_output.h"
#include "presets/load_commands.h"
#include "presets/preset_diff.h"
#include "presets/preset_reader.h"
#include "presets/preset_write.h"
#include "presets/recall_wording.h"
#include "presets/report_setting.h"
#include "protocol/commands.h"
#include "protocol/link_timings.h"

#include <QFileInfo>
#include <QSet>

#include <cstdlib>

namespace veskar::ctl {

namespace {

using Command = CtlOptions::Command;

// The device settles this long after a full load before anything else is sent.
constexpr int LoadPauseMs = LinkTimings{}.loadPauseMs;

// Holds a preset read from disk, or says on stderr why it could not be.
std::optional<PresetSetting> presetFromFile(const QString& path, CtlStreams& streams) {
    QString problem;
    auto setting = readPresetFile(path, problem);
    if (!setting)
        streams.err << streams.prefix << problem << Qt::endl;
    return setting;
}

int deviceFailure(const CtlClient& client, CtlStreams& streams) {
    StreamsOutput output(streams.out, streams.err);
    return veskar::ctl::deviceFailure(client, output, streams.prefix.toStdString());
}

std::optional<PresetSetting> deviceSetting(CtlClient& client) {
    const auto report = client.status();
    if (!report)
        return std::nullopt;
    return settingFromReport(ParseStatusReport(*report));
}

// Each line on `out`; whether the device matches.
// The recall's steps over the blocking socket: each has its answer when it
// returns, so its task is ready at once.
QCoro::Task<std::optional<PresetSetting>> readDevice(CtlClient& client,
                                                     const PresetSetting& preset) {
    auto now = deviceSetting(client);
    if (now)
        now->names = preset.names; // the operator reads the channels by the preset's names
    co_return now;
}

QCoro::Task<bool> sendChange(CtlClient& client, PresetDifference d) {
    co_return client.command(commandOf(d));
}

int say(const QStringList& lines, bool matches, QTextStream& out) {
    for (const QString& line : lines)
        out << line << '\n';
    out.flush();
    return matches ? ExitDone : ExitDiffers;
}

// What still differs from the preset, read by the preset's names.
DifferenceOutcome differences(const PresetSetting& preset, PresetSetting now) {
    now.names = preset.names;
    DifferenceOutcome outcome;
    outcome.left = deviceDifferences(comparePreset(preset, now));
    outcome.now = std::move(now);
    return outcome;
}

int recallFull(CtlClient& client, const PresetSetting& preset, CtlStreams& streams) {
    const auto commands = fullLoadCommands(preset);
    for (std::size_t i = 0; i + 1 < commands.size(); ++i)
        if (!client.command(commands[i]))
            return deviceFailure(client, streams);
    const auto report = client.statusAfterPause(LoadPauseMs);
    if (!report)
        return deviceFailure(client, streams);
    const auto end = differences(preset, settingFromReport(ParseStatusReport(*report)));
    return say(outcomeLines(QStringLiteral("Preset loaded"), end, ListedAll), end.left.empty(),
               streams.out);
}

// The window's recall, walked over the socket.
int recallChanges(CtlClient& client, const PresetSetting& preset,
                  const ProtectedOutputs& protection, CtlStreams& streams) {
    // The blocking socket answers before each step returns, so the walk has
    // ended when the call does.
    DeviceSteps device;
    device.read = [&client, &preset] { return readDevice(client, preset); };
    device.send = [&client](PresetDifference d) { return sendChange(client, std::move(d)); };
    const DifferenceOutcome outcome =
        readyResult(walkDifference(std::move(device), matrixOf(preset), protection));
    if (!outcome.finished)
        return deviceFailure(client, streams);
    return say(outcomeLines(recalledText(outcome.sent), outcome, ListedAll), outcome.left.empty(),
               streams.out);
}

// A batch's lines beyond routes and gains, with the presets they read. A
// preset an earlier line saves is read only when its own line runs.
class PresetBatchCommands : public BatchCommands {
public:
    PresetBatchCommands(const DeviceIdentity& device, QTextStream& out, QTextStream& err)
        : m_device(device), m_out(out), m_err(err) {}

    int check(const CtlOptions& options, std::string_view prefix) override {
        CtlStreams streams = streamsFor(prefix);
        const bool savedEarlier =
            (!options.preset.empty() && options.command != Command::Save &&
             m_saved.contains(absolute(options.preset))) ||
            (!options.namesPreset.empty() && m_saved.contains(absolute(options.namesPreset)));
        if (!savedEarlier && !readCtlFiles(options, m_device, streams))
            return ExitFile;
        if (options.command == Command::Save)
            m_saved.insert(absolute(options.preset));
        return ExitDone;
    }
    int read(const CtlOptions& options, std::string_view prefix) override {
        CtlStreams streams = streamsFor(prefix);
        m_files = readCtlFiles(options, m_device, streams);
        return m_files ? ExitDone : ExitFile;
    }
    int run(CtlClient& client, const CtlOptions& options, std::string_view prefix) override {
        CtlStreams streams = streamsFor(prefix);
        return runOnClient(client, options, *m_files, streams);
    }

private:
    CtlStreams streamsFor(std::string_view prefix) const {
        return {m_out, m_err,
                QString::fromUtf8(prefix.data(), static_cast<qsizetype>(prefix.size()))};
    }
    static QString absolute(const std::string& path) {
        return QFileInfo(fromSystem(path)).absoluteFilePath();
    }

    const DeviceIdentity& m_device;
    QTextStream& m_out;
    QTextStream& m_err;
    QSet<QString> m_saved; // presets an earlier line writes
    std::optional<CtlFiles> m_files;
};

} // namespace

std::optional<CtlFiles> readCtlFiles(const CtlOptions& options, const DeviceIdentity& device,
                                     CtlStreams& streams) {
    CtlFiles files;
    // Said before the device is asked anything: a save never replaces a
    // device or a FIFO.
    if (options.command == Command::Save) {
        if (const auto why = notARegularFile(fromSystem(options.preset), true)) {
            streams.err << streams.prefix << "cannot write " << fromSystem(options.preset) << ": "
                        << *why << Qt::endl;
            return std::nullopt;
        }
    }
    std::string problem;
    const auto protection = readProtection(options, device, problem);
    if (!protection) {
        streams.err << streams.prefix << QString::fromStdString(problem) << Qt::endl;
        return std::nullopt;
    }
    files.protection = *protection;
    if (options.command == Command::Recall || options.command == Command::Diff) {
        files.preset = presetFromFile(fromSystem(options.preset), streams);
        if (!files.preset)
            return std::nullopt;
    }
    // Only what the device's state is shown or saved with needs names.
    if (options.command == Command::Status || options.command == Command::Save)
        files.names = defaultNames();
    if (!options.namesPreset.empty()) {
        const auto source = presetFromFile(fromSystem(options.namesPreset), streams);
        if (!source)
            return std::nullopt;
        files.names = source->names;
    }
    return files;
}

int runCtl(const CtlOptions& options, QTextStream& out, QTextStream& err) {
    if (isOffline(options))
        return runOffline(options, out, err);
    StreamsOutput output(out, err);
    if (isRouteOrGain(options))
        return runRouteOrGainCommand(options, output);
    CtlStreams streams{out, err};
    // One device, looked up once: its protections and its connection.
    std::string problem;
    const auto device = lookUpDevice(options.host, options.port, problem);
    if (!device) {
        streams.err << streams.prefix << QString::fromStdString(problem) << Qt::endl;
        return ExitDevice;
    }
    if (options.command == Command::Batch) {
        BatchInput input = readBatch(options);
        // Handed on by veskar24ctl: the error its reading stopped on.
        const bool fromStdin = options.batchFile.empty() || options.batchFile == "-";
        if (const char* problem = std::getenv(BatchReadProblemVariable); problem && fromStdin)
            input.readProblem = problem;
        PresetBatchCommands more(*device, out, err);
        return runBatch(options, *device, input, output, &more);
    }
    const auto files = readCtlFiles(options, *device, streams);
    if (!files)
        return ExitFile;
    CtlClient client;
    if (!client.open(*device))
        return deviceFailure(client, streams);
    return runOnClient(client, options, *files, streams);
}

int runOnClient(CtlClient& client, const CtlOptions& options, const CtlFiles& files,
                CtlStreams& streams) {
    if (isRouteOrGain(options)) {
        StreamsOutput output(streams.out, streams.err);
        return runRouteOrGain(client, options, files.protection, output,
                              streams.prefix.toStdString());
    }
    QTextStream& out = streams.out;
    client.setGate(ProtectionGate(files.protection));
    switch (options.command) {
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
        now->host = QString::fromStdString(options.host);
        if (const SaveResult saved =
                writePresetFile(fromSystem(options.preset), encodePreset(*now));
            !saved.ok) {
            streams.err << streams.prefix << "cannot write " << fromSystem(options.preset) << ": "
                        << saved.reason << Qt::endl;
            return ExitFile;
        }
        return ExitDone;
    }
    case Command::Diff: {
        const auto now = deviceSetting(client);
        if (!now)
            return deviceFailure(client, streams);
        const auto found = differences(*files.preset, *now);
        QStringList lines;
        for (const PresetDifference& d : found.left)
            lines << describe(d, found.now);
        return say(found.left.empty() ? QStringList{QStringLiteral("No differences")} : lines,
                   found.left.empty(), out);
    }
    case Command::Recall:
        // A full load starts with "All Off": with any output protected it
        // runs as the changes only, as the window's does.
        if (options.fullLoad && files.protection.any())
            out << protectedLoadText() << Qt::endl;
        return options.fullLoad && !files.protection.any()
                   ? recallFull(client, *files.preset, streams)
                   : recallChanges(client, *files.preset, files.protection, streams);
    case Command::Route:
    case Command::Gain:
    case Command::Batch:
    case Command::Names:
    case Command::Sheet:
        break;
    }
    return ExitUsage;
}

} // namespace veskar::ctl
