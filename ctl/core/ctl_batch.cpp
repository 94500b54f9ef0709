#include "ctl/core/ctl_batch.h"

#include "ctl/core/batch_line.h"
#include "ctl/core/ctl_client.h"
#include "ctl/core/ctl_protection.h"
#include "ctl/core/device_commands.h"
#include "protocol/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

namespace veskar::ctl {

namespace {

// No command needs more; a longer line is a mistake, not something to hold.
constexpr std::size_t MaxLineBytes = 16 * 1024;
// A batch is read whole before anything is sent: this many lines at most.
constexpr std::size_t MaxBatchLines = 10000;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// One line into `input`; a line longer than MaxLineBytes is read no further
// (it fails the batch, and /dev/zero has no line end).
bool readLine(std::FILE* file, BatchInput& input) {
    int c = std::getc(file);
    if (c == EOF)
        return false;
    BatchInput::Line line;
    line.start = input.bytes.size();
    for (; c != EOF; c = std::getc(file)) {
        input.bytes += static_cast<char>(c);
        if (c == '\n')
            break;
        if (line.size == MaxLineBytes) {
            line.tooLong = true;
            break;
        }
        ++line.size;
    }
    input.lines.push_back(line);
    return true;
}

std::string linePrefix(std::size_t number) {
    return "veskar24ctl: line " + std::to_string(number) + ": ";
}

// A line of the batch, checked: its command, or why it cannot run.
struct CheckedLine {
    std::size_t number = 0;
    CtlOptions options;
};

std::optional<CtlParse> parsed(const BatchInput::Line& line, std::string_view text,
                               const CtlOptions& batch, std::string& problem) {
    if (line.tooLong) {
        problem = "the line is longer than " + std::to_string(MaxLineBytes) + " bytes";
        return std::nullopt;
    }
    BatchLine split = splitBatchLine(text);
    if (!split.error.empty()) {
        problem = split.error;
        return std::nullopt;
    }
    if (split.words.empty())
        return CtlParse{}; // nothing to run
    CtlParse parse = parseBatchLine(split.words, batch);
    if (parse.outcome != CtlParse::Outcome::Run) {
        problem = parse.error;
        return std::nullopt;
    }
    return parse;
}

class BatchRun {
public:
    BatchRun(const CtlOptions& batch, const DeviceIdentity& device, CtlOutput& output,
             BatchCommands* more)
        : m_batch(batch), m_device(device), m_output(output), m_more(more) {}
    ~BatchRun() {
        if (m_open)
            m_client.close();
    }

    // Checks one line as the command line would be checked, with the files
    // it names; ExitDone with nothing to run for a blank line or a comment.
    int check(const BatchInput::Line& line, std::string_view text, std::string_view prefix,
              std::optional<CtlOptions>& command) {
        std::string problem;
        const auto parse = parsed(line, text, m_batch, problem);
        if (!parse) {
            m_output.problem(prefix, problem);
            return ExitUsage;
        }
        if (parse->outcome != CtlParse::Outcome::Run)
            return ExitDone;
        const CtlOptions& options = parse->options;
        if (!isRouteOrGain(options)) {
            if (!m_more) {
                m_output.problem(prefix, "this program runs only routes and gains");
                return ExitUsage;
            }
            if (const int checked = m_more->check(options, prefix); checked != ExitDone)
                return checked;
        } else if (!m_protectionsGood) {
            // Once good, a route or gain needs them read no more here (each
            // line reads them again as it runs).
            if (!readProtection(options, m_device, problem)) {
                m_output.problem(prefix, problem);
                return ExitFile;
            }
            m_protectionsGood = !options.ignoreProtection;
        }
        command = options;
        return ExitDone;
    }

    int line(const CtlOptions& options, std::string_view prefix) {
        // Read again: the check kept no file, only that it was good.
        std::optional<ProtectedOutputs> protection;
        if (isRouteOrGain(options)) {
            std::string problem;
            protection = readProtection(options, m_device, problem);
            if (!protection) {
                m_output.problem(prefix, problem);
                return ExitFile;
            }
        } else if (const int read = m_more->read(options, prefix); read != ExitDone) {
            return read;
        }
        if (!m_open) {
            if (!m_client.open(m_device)) {
                m_output.problem(prefix, m_client.error());
                return ExitDevice;
            }
            m_open = true;
        }
        const int result = protection
                               ? runRouteOrGain(m_client, options, *protection, m_output, prefix)
                               : m_more->run(m_client, options, prefix);
        if (result == ExitDiffers)
            m_output.problem(prefix, "the device differs from " + options.preset);
        return result;
    }

private:
    const CtlOptions& m_batch;
    const DeviceIdentity& m_device;
    CtlOutput& m_output;
    BatchCommands* m_more;
    CtlClient m_client;
    bool m_open = false;
    // An earlier line read the device's protections and found them good.
    bool m_protectionsGood = false;
};

} // namespace

std::string_view BatchInput::text(const Line& line) const {
    std::string_view text(bytes.data() + line.start, line.size);
    if (!text.empty() && text.back() == '\r')
        text.remove_suffix(1);
    // As an editor may save it, at the start of the file or of a part
    // pasted in.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    return text;
}

BatchInput readBatch(const CtlOptions& batch) {
    BatchInput input;
    const bool fromStdin = batch.batchFile.empty() || batch.batchFile == "-";
    input.name = fromStdin ? std::string("standard input") : batch.batchFile;
    std::unique_ptr<std::FILE, FileCloser> opened;
    std::FILE* file = stdin;
    if (!fromStdin) {
        if (const auto why = notARegularFile(batch.batchFile, false)) {
            input.openProblem = *why;
            return input;
        }
        // Not blocking, and looked at again once open: a FIFO put in its
        // place meanwhile is refused rather than waited on.
        const int fd =
            ::open(batch.batchFile.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        struct stat info {};
        if (fd < 0 || ::fstat(fd, &info) != 0) {
            input.openProblem = std::strerror(errno);
            if (fd >= 0)
                ::close(fd);
            return input;
        }
        if (!S_ISREG(info.st_mode)) {
            input.openProblem = notRegularText(info.st_mode);
            ::close(fd);
            return input;
        }
        opened.reset(::fdopen(fd, "rb"));
        if (!opened) {
            input.openProblem = std::strerror(errno);
            ::close(fd);
            return input;
        }
        file = opened.get();
    }
    while (readLine(file, input)) {
        // Past the limit, or a line that may never end: read no further.
        if (input.lines.size() > MaxBatchLines || input.lines.back().tooLong)
            return input;
    }
    if (std::ferror(file))
        input.readProblem = std::strerror(errno);
    return input;
}

bool needsMoreThanRoutes(const BatchInput& input, const CtlOptions& batch) {
    for (const BatchInput::Line& line : input.lines) {
        std::string problem;
        const auto parse = parsed(line, input.text(line), batch, problem);
        if (parse && parse->outcome == CtlParse::Outcome::Run && !isRouteOrGain(parse->options))
            return true;
    }
    return false;
}

int runBatch(const CtlOptions& batch, const DeviceIdentity& device, const BatchInput& input,
             CtlOutput& output, BatchCommands* more) {
    if (!input.openProblem.empty()) {
        output.problem(ProgramPrefix, "cannot read " + input.name + ": " + input.openProblem);
        return ExitFile;
    }
    // Every line is checked before any is sent: a typo in line 3 must not
    // leave a cue half done.
    BatchRun run(batch, device, output, more);
    std::vector<CheckedLine> commands;
    int first = ExitDone;
    std::size_t number = 0;
    for (const BatchInput::Line& line : input.lines) {
        if (++number > MaxBatchLines) {
            output.problem(ProgramPrefix, input.name + " has more than " +
                                              std::to_string(MaxBatchLines) +
                                              " lines; nothing was sent");
            return ExitUsage;
        }
        std::optional<CtlOptions> command;
        const int result = run.check(line, input.text(line), linePrefix(number), command);
        if (first == ExitDone)
            first = result;
        if (command)
            commands.push_back({number, *command});
    }
    if (!input.readProblem.empty()) {
        output.problem(ProgramPrefix, "cannot read " + input.name + " after line " +
                                          std::to_string(number) + ": " + input.readProblem);
        return first == ExitDone ? ExitFile : first;
    }
    if (first != ExitDone)
        return first;

    for (const CheckedLine& command : commands) {
        const int result = run.line(command.options, linePrefix(command.number));
        if (result == ExitDone)
            continue;
        if (first == ExitDone)
            first = result;
        if (result == ExitDevice) {
            if (batch.keepGoing)
                output.problem(ProgramPrefix, "the batch ends at line " +
                                                  std::to_string(command.number) +
                                                  ": the link to the device is lost");
            return first;
        }
        if (!batch.keepGoing)
            return first;
    }
    return first;
}

} // namespace veskar::ctl
