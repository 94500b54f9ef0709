// veskar24ctl: the matrix from a script. Routes and gains, alone or in a
// batch, run here in plain C++: loading Qt Core alone took longer than a
// batch of a hundred routes. Every other command runs a program of its own in
// this one's place, with the same arguments: the presets' commands on Qt
// Core, the patch sheet on Qt Gui.
#include "ctl/core/ctl_arguments.h"
#include "ctl/core/ctl_batch.h"
#include "ctl/core/ctl_device.h"
#include "ctl/core/ctl_output.h"
#include "ctl/core/device_commands.h"

#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace veskar::ctl;

// The folder this program lies in; nothing when the system does not say.
// Never the working folder: a program there is anyone's.
std::optional<std::string> programFolder() {
    std::array<char, 4096> path{};
    const ssize_t size = ::readlink("/proc/self/exe", path.data(), path.size());
    if (size <= 0 || static_cast<std::size_t>(size) >= path.size() || path[0] != '/')
        return std::nullopt;
    std::string folder(path.data(), static_cast<std::size_t>(size));
    return folder.substr(0, folder.rfind('/'));
}

// `relative` (as "../libexec/veskar24") from `folder`.
std::string joined(std::string folder, std::string_view relative) {
    while (relative.substr(0, 3) == "../" && folder.rfind('/') != std::string::npos) {
        folder.erase(folder.rfind('/'));
        relative.remove_prefix(3);
    }
    return folder + "/" + std::string(relative);
}

// Runs `name` in this process's place, with the same arguments: beside this
// program in a build, else where the package puts it, relative to this
// program's folder.
int runInstead(char* argv[], const char* name, CtlOutput& output) {
    const auto folder = programFolder();
    if (!folder) {
        output.problem(ProgramPrefix,
                       std::string("cannot find the folder veskar24ctl lies in, to run ") + name);
        return ExitFile;
    }
    const std::string beside = *folder + "/" + name;
    const std::string program = ::access(beside.c_str(), F_OK) == 0
                                    ? beside
                                    : joined(*folder, VESKAR_CTL_PROGRAMS) + "/" + name;
    ::execv(program.c_str(), argv);
    output.problem(ProgramPrefix, "cannot run " + program + ": " + std::strerror(errno));
    return ExitFile;
}

// A file of `bytes` to read from the start: in memory, else an unnamed
// temporary file where memory files are not allowed.
int fileOf(const std::string& bytes) {
    int fd = ::memfd_create("veskar24ctl-batch", MFD_CLOEXEC);
    if (fd < 0) {
        std::FILE* temporary = std::tmpfile();
        fd = temporary ? ::dup(::fileno(temporary)) : -1;
        if (temporary)
            std::fclose(temporary);
    }
    std::size_t written = 0;
    while (fd >= 0 && written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += static_cast<std::size_t>(n);
    }
    if (fd >= 0 && (written < bytes.size() || ::lseek(fd, 0, SEEK_SET) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Hands on the batch read from standard input as the next program's, with
// the error that ended its reading: it is gone from the pipe it came through.
bool handOnStandardInput(const BatchInput& input, CtlOutput& output) {
    const int fd = fileOf(input.bytes);
    if (fd < 0 || ::dup2(fd, STDIN_FILENO) < 0) {
        output.problem(ProgramPrefix,
                       std::string("cannot hand on the batch: ") + std::strerror(errno));
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    ::close(fd);
    if (!input.readProblem.empty())
        ::setenv(BatchReadProblemVariable, input.readProblem.c_str(), 1);
    return true;
}

int runBatchHere(char* argv[], const CtlOptions& options, CtlOutput& output) {
    // One device, looked up once: its protections and its connection. Looked
    // up first, as a script's pipe may be slow to close.
    std::string problem;
    const auto device = lookUpDevice(options.host, options.port, problem);
    if (!device) {
        output.problem(ProgramPrefix, problem);
        return ExitDevice;
    }
    const BatchInput input = readBatch(options);
    if (needsMoreThanRoutes(input, options)) {
        const bool fromStdin = options.batchFile.empty() || options.batchFile == "-";
        if (fromStdin && !handOnStandardInput(input, output))
            return ExitFile;
        return runInstead(argv, "veskar24ctl-presets", output);
    }
    return runBatch(options, *device, input, output, nullptr);
}

} // namespace

int main(int argc, char* argv[]) {
    // The system's messages in the operator's language, as Qt's programs have them.
    std::setlocale(LC_ALL, "");
    // Only this program says how a batch it hands on ended.
    ::unsetenv(BatchReadProblemVariable);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const char* host = std::getenv("VESKAR24_HOST");
    const CtlParse parse = parseCtlArguments(arguments, host ? host : "");
    StandardOutput output;
    switch (parse.outcome) {
    case CtlParse::Outcome::Help:
        output.out(ctlUsage());
        return ExitDone;
    case CtlParse::Outcome::Version:
        output.out("veskar24ctl " VESKAR_VERSION "\n");
        return ExitDone;
    case CtlParse::Outcome::Error:
        output.err(std::string(ProgramPrefix) + parse.error + "\n\n" + ctlUsage());
        return ExitUsage;
    case CtlParse::Outcome::Run:
        break;
    }
    const CtlOptions& options = parse.options;
    if (isRouteOrGain(options))
        return runRouteOrGainCommand(options, output);
    if (options.command == CtlOptions::Command::Batch)
        return runBatchHere(argv, options, output);
    if (options.command == CtlOptions::Command::Sheet)
        return runInstead(argv, "veskar24ctl-sheet", output);
    return runInstead(argv, "veskar24ctl-presets", output);
}
