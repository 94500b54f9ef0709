#include "ctl/ctl_batch.h"

#include "ctl/batch_line.h"
#include "ctl/ctl_client.h"
#include "ctl/ctl_commands.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

namespace veskar::ctl {

namespace {

// No command needs more; a longer line is a mistake, not something to hold.
constexpr int MaxLineBytes = 16 * 1024;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

struct ReadLine {
    QString text;
    bool tooLong = false;
};

// Reads with stdio so that a line from a pipe is handed on as soon as its
// line end comes, never held for a fuller buffer.
std::optional<ReadLine> readLine(std::FILE* file) {
    QByteArray bytes;
    ReadLine line;
    int c = std::getc(file);
    if (c == EOF)
        return std::nullopt;
    for (; c != EOF && c != '\n'; c = std::getc(file)) {
        if (bytes.size() < MaxLineBytes)
            bytes += static_cast<char>(c);
        else
            line.tooLong = true; // the rest of it is read, never taken as more lines
    }
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    if (!line.tooLong)
        line.text = QString::fromUtf8(bytes);
    return line;
}

class BatchRun {
public:
    explicit BatchRun(const CtlOptions& batch) : m_batch(batch) {}
    ~BatchRun() {
        if (m_open)
            m_client.close();
    }

    int line(const ReadLine& line, CtlStreams& streams) {
        if (line.tooLong)
            return usage(streams,
                         QStringLiteral("the line is longer than %1 bytes").arg(MaxLineBytes));
        const BatchLine split = splitBatchLine(line.text);
        if (!split.error.isEmpty())
            return usage(streams, split.error);
        if (split.words.isEmpty())
            return ExitDone; // blank or a comment
        const CtlParse parse = parseBatchLine(split.words, m_batch);
        if (parse.outcome != CtlParse::Outcome::Run)
            return usage(streams, parse.error);
        const auto files = readCtlFiles(parse.options, streams);
        if (!files)
            return ExitFile;
        if (!m_open) {
            if (!m_client.open(m_batch.host, m_batch.port)) {
                streams.err << streams.prefix << m_client.error() << Qt::endl;
                return ExitDevice;
            }
            m_open = true;
        }
        const int result = runOnClient(m_client, parse.options, *files, streams);
        if (result == ExitDiffers)
            streams.err << streams.prefix << "the device differs from " << parse.options.preset
                        << Qt::endl;
        return result;
    }

private:
    static int usage(CtlStreams& streams, const QString& problem) {
        streams.err << streams.prefix << problem << Qt::endl;
        return ExitUsage;
    }

    const CtlOptions& m_batch;
    CtlClient m_client;
    bool m_open = false;
};

} // namespace

int runBatch(const CtlOptions& batch, QTextStream& out, QTextStream& err) {
    const bool fromStdin = batch.batchFile.isEmpty() || batch.batchFile == QLatin1String("-");
    const QString name = fromStdin ? QStringLiteral("standard input") : batch.batchFile;
    std::unique_ptr<std::FILE, FileCloser> opened;
    std::FILE* file = stdin;
    if (!fromStdin) {
        opened.reset(std::fopen(QFile::encodeName(batch.batchFile).constData(), "rb"));
        if (!opened) {
            err << "veskar24ctl: cannot read " << name << ": " << std::strerror(errno) << Qt::endl;
            return ExitFile;
        }
        file = opened.get();
    }

    BatchRun run(batch);
    int first = ExitDone;
    int number = 0;
    while (const auto line = readLine(file)) {
        ++number;
        CtlStreams streams{out, err, QStringLiteral("veskar24ctl: line %1: ").arg(number)};
        const int result = run.line(*line, streams);
        if (result == ExitDone)
            continue;
        if (first == ExitDone)
            first = result;
        if (result == ExitDevice) {
            if (batch.keepGoing)
                err << "veskar24ctl: the batch ends at line " << number
                    << ": the link to the device is lost" << Qt::endl;
            return first;
        }
        if (!batch.keepGoing)
            return first;
    }
    if (std::ferror(file)) {
        err << "veskar24ctl: cannot read " << name << " after line " << number << ": "
            << std::strerror(errno) << Qt::endl;
        return first == ExitDone ? ExitFile : first;
    }
    return first;
}

} // namespace veskar::ctl
