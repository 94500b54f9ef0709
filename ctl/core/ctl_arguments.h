#pragma once

#include "protocol/channels.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veskar::ctl {

inline constexpr std::uint16_t DefaultPort = 10001;

// What one run of the client is asked to do, fully checked. Paths are as
// the system gave them, in its own bytes.
struct CtlOptions {
    enum class Command { Status, Route, Gain, Recall, Diff, Save, Batch, Names, Sheet };
    Command command = Command::Status;
    std::string host;
    std::uint16_t port = DefaultPort;
    bool json = false;       // status
    std::string namesPreset; // status, save: where the channel names come from
    int input = 0;           // route: 1..24
    int output = 0;          // route: 1..24
    bool on = false;         // route
    int gainSelector = 0;    // gain: 0..47
    int gainEntry = 0;       // gain: the list entry, 12 is "0"
    std::string preset;      // recall, diff, save
    bool fullLoad = false;   // recall: "All Off", "All Zero" and everything, not the changes
    std::string batchFile;   // batch: empty or "-" for stdin
    bool keepGoing = false;  // batch
    // route, gain, recall, batch: send to protected outputs too
    bool ignoreProtection = false;
    std::string against;    // diff: a second preset in place of the device
    std::string namesCsv;   // names: the names to set, as CSV
    std::string outputFile; // names with --set, sheet: the file written
    bool letter = false;    // sheet: Letter paper, not A4
};

// Whether the command works on files alone and contacts no device.
bool isOffline(const CtlOptions& options);
// Whether it is a route or a gain: all the client does without Qt.
bool isRouteOrGain(const CtlOptions& options);

struct CtlParse {
    enum class Outcome { Run, Help, Version, Error };
    Outcome outcome = Outcome::Error;
    CtlOptions options;
    std::string error; // for Error: one line saying what is wrong
};

// The arguments after the program's name. The address comes from --host, else
// from `environmentHost` (VESKAR24_HOST); there is no default device.
CtlParse parseCtlArguments(const std::vector<std::string>& arguments,
                           const std::string& environmentHost);

// One line of a batch, split into words (see splitBatchLine), checked as a
// command line would be. The line runs on the batch's connection, so it may
// not name its own address or port, nor start another batch.
CtlParse parseBatchLine(const std::vector<std::string>& words, const CtlOptions& batch);

const char* ctlUsage();

// "d1".."d16", "a1".."a8" (either case) or "1".."24".
std::optional<int> parseChannel(std::string_view text);
// "-12".."+12" as the gain lists offer it ("5" is "+5"): the list entry.
std::optional<int> parseGainValue(std::string_view text);

} // namespace veskar::ctl
