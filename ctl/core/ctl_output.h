#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace veskar::ctl {

enum ExitCode : int {
    ExitDone = 0,
    ExitDiffers = 1, // diff found differences, or a recall left the device different
    ExitUsage = 2,
    ExitDevice = 3, // no answer, refused or dropped
    ExitFile = 4,
    ExitProtected = 5, // a route or gain to a protected output: nothing sent
};

// Where a command reports: its results, and each problem as one line after
// a prefix ("veskar24ctl: ", or in a batch the line's).
class CtlOutput {
public:
    virtual ~CtlOutput() = default;
    virtual void out(std::string_view text) = 0;
    virtual void err(std::string_view text) = 0;
    // One problem, as a line.
    void problem(std::string_view prefix, std::string_view text) {
        std::string line(prefix);
        line += text;
        line += '\n';
        err(line);
    }
};

// Standard output and error, written at once: what was said stays said if
// the program is ended.
class StandardOutput : public CtlOutput {
public:
    void out(std::string_view text) override { write(stdout, text); }
    void err(std::string_view text) override { write(stderr, text); }

private:
    static void write(std::FILE* file, std::string_view text) {
        std::fwrite(text.data(), 1, text.size(), file);
        std::fflush(file);
    }
};

inline constexpr std::string_view ProgramPrefix = "veskar24ctl: ";

} // namespace veskar::ctl
