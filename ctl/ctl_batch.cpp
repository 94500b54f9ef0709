#include "ctl/ctl_batch.h"

#include "ctl/batch_line.h"
#include "ctl/ctl_client.h"
#include "ctl/ctl_commands.h"
#include "presets/preset_reader.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace veskar::ctl {

namespace {

// No command needs more; a longer line is a mistake, not something to hold.
constexpr int MaxLineBytes = 16 * 1024;
// A batch is read whole before anything is sent: this many lines at most.
constexpr int MaxBatchLines = 10000;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

struct ReadLine {
    QString text;
    bool tooLong = false;
};

// One line, without its line end; a line longer than MaxLineBytes is read
// no further (it fails the batch, and /dev/zero has no line end).
std::optional<ReadLine> readLine(std::FILE* file) {
    QByteArray bytes;
    ReadLine line;
    int c = std::getc(file);
    if (c == EOF)
        return std::nullopt;
    for (; c != EOF && c != '\n'; c = std::getc(file)) {
        if (bytes.size() == MaxLineBytes) {
            line.tooLong = true;
            return line;
        }
        bytes += static_cast<char>(c);
    }
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    line.text = QString::fromUtf8(bytes);
    return line;
}

QString linePrefix(int number) {
    return QStringLiteral("veskar24ctl: line %1: ").arg(number);
}

// A line of the batch, checked: its command, or why it cannot run.
struct CheckedLine {
    int number = 0;
    CtlOptions options;
};

QString absolute(const QString& path) {
    return QFileInfo(path).absoluteFilePath();
}

// Checks one line as the command line would be checked, with the preset
// files it names read and checked too, unless an earlier line saves them.
// ExitDone with nothing to run for a blank line or a comment.
// `protectionsGood`: an earlier line read the device's protections and found
// them good; a line that reads nothing else needs them read no more here
// (each line reads them again as it runs).
int check(const ReadLine& line, const CtlOptions& batch, const DeviceIdentity& device,
          CtlStreams& streams, std::optional<CtlOptions>& command, QSet<QString>& saved,
          bool& protectionsGood) {
    const auto usage = [&](const QString& problem) {
        streams.err << streams.prefix << problem << Qt::endl;
        return ExitUsage;
    };
    if (line.tooLong)
        return usage(QStringLiteral("the line is longer than %1 bytes").arg(MaxLineBytes));
    const BatchLine split = splitBatchLine(line.text);
    if (!split.error.isEmpty())
        return usage(split.error);
    if (split.words.isEmpty())
        return ExitDone;
    const CtlParse parse = parseBatchLine(split.words, batch);
    if (parse.outcome != CtlParse::Outcome::Run)
        return usage(parse.error);
    const CtlOptions& options = parse.options;
    const bool savedEarlier =
        (!options.preset.isEmpty() && options.command != CtlOptions::Command::Save &&
         saved.contains(absolute(options.preset))) ||
        (!options.namesPreset.isEmpty() && saved.contains(absolute(options.namesPreset)));
    const bool protectionsAlone = (options.command == CtlOptions::Command::Route ||
                                   options.command == CtlOptions::Command::Gain) &&
                                  options.namesPreset.isEmpty();
    if (!savedEarlier && !(protectionsAlone && protectionsGood)) {
        if (!readCtlFiles(options, device, streams))
            return ExitFile;
        protectionsGood = protectionsGood || (protectionsAlone && !options.ignoreProtection);
    }
    if (options.command == CtlOptions::Command::Save)
        saved.insert(absolute(options.preset));
    command = options;
    return ExitDone;
}

class BatchRun {
public:
    BatchRun(const CtlOptions& batch, const DeviceIdentity& device)
        : m_batch(batch), m_device(device) {}
    ~BatchRun() {
        if (m_open)
            m_client.close();
    }

    int line(const CtlOptions& options, CtlStreams& streams) {
        // Read again: the check kept no file, only that it was good.
        const auto files = readCtlFiles(options, m_device, streams);
        if (!files)
            return ExitFile;
        if (!m_open) {
            if (!m_client.open(m_device)) {
                streams.err << streams.prefix << m_client.error() << Qt::endl;
                return ExitDevice;
            }
            m_open = true;
        }
        const int result = runOnClient(m_client, options, *files, streams);
        if (result == ExitDiffers)
            streams.err << streams.prefix << "the device differs from " << options.preset
                        << Qt::endl;
        return result;
    }

private:
    const CtlOptions& m_batch;
    const DeviceIdentity& m_device;
    CtlClient m_client;
    bool m_open = false;
};

} // namespace

int runBatch(const CtlOptions& batch, const DeviceIdentity& device, QTextStream& out,
             QTextStream& err) {
    const bool fromStdin = batch.batchFile.isEmpty() || batch.batchFile == QLatin1String("-");
    const QString name = fromStdin ? QStringLiteral("standard input") : batch.batchFile;
    std::unique_ptr<std::FILE, FileCloser> opened;
    std::FILE* file = stdin;
    if (!fromStdin) {
        if (const auto why = notARegularFile(batch.batchFile, false)) {
            err << "veskar24ctl: cannot read " << name << ": " << *why << Qt::endl;
            return ExitFile;
        }
        opened.reset(std::fopen(QFile::encodeName(batch.batchFile).constData(), "rb"));
        if (!opened) {
            err << "veskar24ctl: cannot read " << name << ": " << std::strerror(errno) << Qt::endl;
            return ExitFile;
        }
        file = opened.get();
    }

    // Every line is checked before any is sent: a typo in line 3 must not
    // leave a cue half done.
    std::vector<CheckedLine> commands;
    QSet<QString> saved; // presets an earlier line writes: read when their line runs
    bool protectionsGood = false;
    int first = ExitDone;
    int number = 0;
    while (const auto line = readLine(file)) {
        if (++number > MaxBatchLines) {
            err << "veskar24ctl: " << name << " has more than " << MaxBatchLines
                << " lines; nothing was sent" << Qt::endl;
            return ExitUsage;
        }
        CtlStreams streams{out, err, linePrefix(number)};
        std::optional<CtlOptions> command;
        const int result = check(*line, batch, device, streams, command, saved, protectionsGood);
        if (first == ExitDone)
            first = result;
        if (command)
            commands.push_back({number, *command});
        if (line->tooLong)
            return first; // the rest of it may never end: read no further
    }
    if (std::ferror(file)) {
        err << "veskar24ctl: cannot read " << name << " after line " << number << ": "
            << std::strerror(errno) << Qt::endl;
        return first == ExitDone ? ExitFile : first;
    }
    if (first != ExitDone)
        return first;

    BatchRun run(batch, device);
    for (const CheckedLine& command : commands) {
        CtlStreams streams{out, err, linePrefix(command.number)};
        const int result = run.line(command.options, streams);
        if (result == ExitDone)
            continue;
        if (first == ExitDone)
            first = result;
        if (result == ExitDevice) {
            if (batch.keepGoing)
                err << "veskar24ctl: the batch ends at line " << command.number
                    << ": the link to the device is lost" << Qt::endl;
            return first;
        }
        if (!batch.keepGoing)
            return first;
    }
    return first;
}

} // namespace veskar::ctl
