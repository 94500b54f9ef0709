#pragma once

#include "ctl/core/ctl_arguments.h"
#include "ctl/core/ctl_output.h"
#include "protocol/device_address.h"

#include <string>
#include <string_view>
#include <vector>

namespace veskar::ctl {

class CtlClient;

// A batch as read, before any line is checked: at most one line past the
// limit, and no further than a line too long to hold (the rest may never
// end). Nothing is said while it is read.
struct BatchInput {
    struct Line {
        std::size_t start = 0; // in `bytes`
        std::size_t size = 0;  // without its line end
        bool tooLong = false;
    };
    std::string name; // "standard input", or the file
    // Every byte read, as it came: what another program running the batch
    // is given in place of standard input.
    std::string bytes;
    std::vector<Line> lines;
    // It could not be opened: why, and nothing was read.
    std::string openProblem;
    // Reading stopped on an error after the lines kept: why.
    std::string readProblem;

    // A line's text, without its CR or a byte order mark before it.
    std::string_view text(const Line& line) const;
};
BatchInput readBatch(const CtlOptions& batch);

// Where veskar24ctl says why reading a batch from standard input stopped,
// for the program it hands the batch on to.
inline constexpr const char* BatchReadProblemVariable = "VESKAR24CTL_BATCH_READ_PROBLEM";

// Whether a line of the batch runs a command beyond a route or a gain.
bool needsMoreThanRoutes(const BatchInput& input, const CtlOptions& batch);

// What a batch line runs beyond a route or a gain: a recall, a diff, a save,
// a status. The program that reads presets gives it.
class BatchCommands {
public:
    virtual ~BatchCommands() = default;
    // Before anything is sent: the files the line reads, checked.
    virtual int check(const CtlOptions& options, std::string_view prefix) = 0;
    // As its line comes, before the connection opens: read again.
    virtual int read(const CtlOptions& options, std::string_view prefix) = 0;
    // Over the batch's connection, with what read() found.
    virtual int run(CtlClient& client, const CtlOptions& options, std::string_view prefix) = 0;
};

// Runs the commands of a batch over one connection. The whole batch (at
// most 10000 lines) is read and every line checked, with the preset files it
// names, before anything is sent: a batch with a bad line sends nothing, and
// each bad line is named. It then stops at the first line that fails, or
// with keepGoing runs the rest and returns the first failure's status; a
// device failure always ends it, since an answer that did not come may still
// come as the next command's. `device` is the batch's, looked up once: every
// line acts on it. Without `more`, only routes and gains can run.
int runBatch(const CtlOptions& batch, const DeviceIdentity& device, const BatchInput& input,
             CtlOutput& output, BatchCommands* more);

} // namespace veskar::ctl
