/*
 * Turns veskar24ctl's command-line words into CtlOptions. parseCtlArguments reads options, the
 * command name and positionals in one pass. It then checks the word count against the command's
 * entry in Shapes and each recorded flag against allowed, fills the command's fields through
 * readPositionals, and asks for a usable device address unless the command works on files alone.
 * parseBatchLine runs each batch line through the same parser, refuses per-line addresses and
 * nested batches, and imposes the batch's host, port and protection override. parseChannel and
 * parseGainValue turn channel and decibel text into the numbers the options carry.
 */
#include "ctl/core/ctl_arguments.h"

#include "protocol/device_address.h"

#include <algorithm>

namespace veskar::ctl {

namespace {

using Command = CtlOptions::Command;

// positionals is the most words a command takes, and positionals - optional is the fewest; batch's
// {1, 1} accepts zero or one word.
struct CommandShape {
    const char* name;
    Command command;
    int positionals;
    int optional = 0; // positionals that may be left out
};

// The parser compares the command word against each name exactly; a word matching none is an
// unknown command.
constexpr CommandShape Shapes[] = {
    {"status", Command::Status, 0},  {"route", Command::Route, 3}, {"gain", Command::Gain, 3},
    {"recall", Command::Recall, 1},  {"diff", Command::Diff, 1},   {"save", Command::Save, 1},
    {"batch", Command::Batch, 1, 1}, {"names", Command::Names, 1}, {"sheet", Command::Sheet, 1},
};

// The result carries only the error text; the outcome and options keep their defaults.
CtlParse failure(std::string text) {
    CtlParse parse;
    parse.error = std::move(text);
    return parse;
}

CtlParse outcome(CtlParse::Outcome kind, const CtlOptions& options = {}) {
    CtlParse parse;
    parse.outcome = kind;
    parse.options = options;
    return parse;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The flags allowed for each command. Options that take a value (--names, --against, --set,
// --output, --paper) are checked here too, because the parser records them in the same flags list.
bool allowed(Command command, std::string_view flag) {
    if (flag == "--json")
        return command == Command::Status;
    if (flag == "--names")
        return command == Command::Status || command == Command::Save;
    if (flag == "--changes-only" || flag == "--full-load")
        return command == Command::Recall;
    if (flag == "--keep-going")
        return command == Command::Batch;
    if (flag == "--against")
        return command == Command::Diff;
    if (flag == "--set")
        return command == Command::Names;
    if (flag == "--output")
        return command == Command::Names || command == Command::Sheet;
    if (flag == "--paper")
        return command == Command::Sheet;
    if (flag == "--ignore-protection")
        return command == Command::Route || command == Command::Gain ||
               command == Command::Recall || command == Command::Batch;
    return false;
}

// A port as the panel's number boxes read one: spaces around it and a plus
// sign allowed, decimal digits only.
std::optional<unsigned> readPort(std::string_view text) {
    // last is used only after first is checked, so an all-blank or empty text returns before
    // substr.
    const auto first = text.find_first_not_of(" \t\n\v\f\r");
    const auto last = text.find_last_not_of(" \t\n\v\f\r");
    if (first == std::string_view::npos)
        return std::nullopt;
    text = text.substr(first, last - first + 1);
    // A lone "+" leaves the text empty and is refused below.
    if (text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    unsigned number = 0;
    for (const char c : text) {
        if (!isDigit(c))
            return std::nullopt;
        // Held above any port once past one, however long it goes on.
        number = std::min(number * 10 + static_cast<unsigned>(c - '0'), 1000000U);
    }
    return number;
}

// Fills the command's own fields from its positional arguments.
std::optional<std::string> readPositionals(CtlOptions& options,
                                           const std::vector<std::string>& words) {
    // Returns the error text, or nullopt on success. The caller has already matched the word count
    // to the command's shape, so words[0] to words[2] exist wherever they are read.
    switch (options.command) {
    case Command::Status:
        return std::nullopt;
    case Command::Route: {
        const auto input = parseChannel(words[0]);
        const auto output = parseChannel(words[1]);
        if (!input)
            return "not an input channel: " + words[0];
        if (!output)
            return "not an output channel: " + words[1];
        if (words[2] != "on" && words[2] != "off")
            return "route takes on or off, not " + words[2];
        // The options are written only after all three words have been accepted, so a refusal
        // leaves them unchanged.
        options.input = *input;
        options.output = *output;
        options.on = words[2] == "on";
        return std::nullopt;
    }
    case Command::Gain: {
        if (words[0] != "in" && words[0] != "out")
            return "gain takes in or out, not " + words[0];
        const auto channel = parseChannel(words[1]);
        if (!channel)
            return "not a channel: " + words[1];
        const auto entry = parseGainValue(words[2]);
        if (!entry)
            return "not a gain from -12 to +12: " + words[2];
        // Any word other than in was refused above, so "out" is the only other word that reaches
        // here.
        const Side side = words[0] == "in" ? Side::Input : Side::Output;
        options.gainSelector = gainSelector(side, *channel);
        options.gainEntry = *entry;
        return std::nullopt;
    }
    case Command::Recall:
    case Command::Diff:
    case Command::Save:
    case Command::Names:
    case Command::Sheet:
        // A batch line can produce an empty path through a quoted "".
        if (words[0].empty())
            return std::string("the preset path is empty");
        options.preset = words[0];
        return std::nullopt;
    case Command::Batch:
        if (!words.empty() && words[0].empty())
            return std::string("the batch file path is empty");
        // A batch given no word leaves batchFile empty. The "-" for stdin arrives here as an
        // ordinary word.
        options.batchFile = words.empty() ? std::string() : words[0];
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

// These commands read and write files only. diff counts as offline only when --against names the
// second preset; otherwise it compares against the device.
bool isOffline(const CtlOptions& options) {
    return options.command == Command::Names || options.command == Command::Sheet ||
           (options.command == Command::Diff && !options.against.empty());
}

bool isRouteOrGain(const CtlOptions& options) {
    return options.command == Command::Route || options.command == Command::Gain;
}

// A bare number counts across all channels (1..ChannelsPerSide). A D number stays as it is, within
// DigitalChannels. An A number is placed after the digital channels, so a3 becomes DigitalChannels
// + 3.
std::optional<int> parseChannel(std::string_view text) {
    // An optional D or A, then one or two digits.
    char kind = 0;
    if (!text.empty() && std::string_view("dDaA").find(text.front()) != std::string_view::npos) {
        // OR-ing with 0x20 lowercases the ASCII letters D and A, so only 'd' and 'a' need testing
        // below.
        kind = static_cast<char>(text.front() | 0x20);
        text.remove_prefix(1);
    }
    // Three or more characters are refused even with leading zeros: "007" fails, while "07" reads
    // as 7.
    if (text.empty() || text.size() > 2)
        return std::nullopt;
    int number = 0;
    for (const char c : text) {
        if (!isDigit(c))
            return std::nullopt;
        number = number * 10 + (c - '0');
    }
    if (kind == 0)
        return number >= 1 && number <= ChannelsPerSide ? std::optional(number) : std::nullopt;
    if (kind == 'd')
        return number >= 1 && number <= DigitalChannels ? std::optional(number) : std::nullopt;
    const int analogue = ChannelsPerSide - DigitalChannels;
    return number >= 1 && number <= analogue ? std::optional(DigitalChannels + number)
                                             : std::nullopt;
}

// Returns a gain entry index, not decibels. The index is NeutralGainEntry - decibels, so a higher
// gain gives a lower index: "+3" gives NeutralGainEntry - 3, and "-0" or "0" gives
// NeutralGainEntry itself.
std::optional<int> parseGainValue(std::string_view text) {
    // An optional sign, then one or two digits.
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.size() > 2 || !std::all_of(text.begin(), text.end(), isDigit))
        return std::nullopt;
    int decibels = 0;
    for (const char c : text)
        decibels = decibels * 10 + (c - '0');
    if (negative)
        decibels = -decibels;
    if (decibels < -NeutralGainEntry || decibels > NeutralGainEntry)
        return std::nullopt;
    return NeutralGainEntry - decibels;
}

// environmentHost is the default address. --host replaces it, and hostGiven records which of the
// two a refusal should name.
CtlParse parseCtlArguments(const std::vector<std::string>& arguments,
                           const std::string& environmentHost) {
    CtlOptions options;
    options.host = environmentHost;
    bool hostGiven = false;
    std::optional<Command> command;
    std::vector<std::string> words;
    std::vector<std::string> flags;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // The system would take a path only up to the NUL: another file.
        if (argument.find('\0') != std::string::npos)
            return failure("an argument holds a NUL character");
        // value consumes the next argument by advancing i, so that argument is never read as a
        // command or an option. At the end of the list it returns nullopt.
        const auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= arguments.size())
                return std::nullopt;
            return arguments[++i];
        };
        // --help and --version return at once and skip every check on the arguments before or
        // after them.
        if (argument == "--help" || argument == "-h")
            return outcome(CtlParse::Outcome::Help);
        if (argument == "--version")
            return outcome(CtlParse::Outcome::Version);
        if (argument == "--host") {
            const auto host = value();
            // A host starting with '-' is refused, so "--host --port" does not take the next
            // option as the address.
            if (!host || host->empty() || host->front() == '-')
                return failure("--host needs an address");
            options.host = *host;
            hostGiven = true;
        } else if (argument == "--port") {
            const auto port = value();
            const auto number = port ? readPort(*port) : std::nullopt;
            if (!number || *number < 1 || *number > 65535)
                return failure("--port needs a number from 1 to 65535");
            options.port = static_cast<std::uint16_t>(*number);
        } else if (argument == "--names") {
            const auto path = value();
            if (!path || path->empty())
                return failure("--names needs a preset file");
            options.namesPreset = *path;
            // Only the option name goes into flags; its value was consumed above and is not seen
            // again.
            flags.push_back(argument);
        } else if (argument == "--against" || argument == "--set" || argument == "--output") {
            const auto path = value();
            if (!path || path->empty())
                return failure(argument + " needs a file");
            (argument == "--against" ? options.against
             : argument == "--set"   ? options.namesCsv
                                     : options.outputFile) = *path;
            flags.push_back(argument);
        } else if (argument == "--paper") {
            const auto paper = value();
            // Only the exact lowercase words are accepted; "A4" is refused.
            if (!paper || (*paper != "a4" && *paper != "letter"))
                return failure("--paper takes a4 or letter");
            options.letter = *paper == "letter";
            flags.push_back(argument);
        } else if (argument == "--json" || argument == "--changes-only" ||
                   argument == "--full-load" || argument == "--keep-going" ||
                   argument == "--ignore-protection") {
            flags.push_back(argument);
        } else if (argument == "-" && command == Command::Batch) {
            words.push_back(argument); // the batch comes from stdin
        } else if (argument.rfind("--", 0) == 0 ||
                   (!argument.empty() && argument.front() == '-' &&
                    !(argument.size() > 1 && isDigit(argument[1])))) {
            return failure("unknown option " + argument);
        } else if (!command) {
            for (const CommandShape& shape : Shapes)
                if (argument == shape.name)
                    command = shape.command;
            if (!command)
                return failure("unknown command " + argument);
        } else {
            words.push_back(argument);
        }
    }
    if (!command)
        return failure("no command given");
    options.command = *command;
    const auto flagged = [&flags](std::string_view flag) {
        return std::find(flags.begin(), flags.end(), flag) != flags.end();
    };
    // Only the entry for the chosen command is checked. For example, route with two words fails
    // with "route takes 3 arguments", and batch with two words fails with "batch takes at most 1
    // argument".
    for (const CommandShape& shape : Shapes) {
        if (shape.command != *command)
            continue;
        const auto count = static_cast<int>(words.size());
        if (count > shape.positionals || count < shape.positionals - shape.optional)
            return failure(std::string(shape.name) + " takes " +
                           (shape.optional > 0 ? "at most " : "") +
                           std::to_string(shape.positionals) + " argument" +
                           (shape.positionals == 1 ? "" : "s"));
        for (const std::string& flag : flags)
            if (!allowed(*command, flag))
                return failure(std::string(shape.name) + " does not take " + flag);
    }
    // Runs only after the count check, which readPositionals depends on when it indexes words.
    if (const auto problem = readPositionals(options, words))
        return failure(*problem);
    // A flag given twice is simply true; repeats are not refused.
    options.json = flagged("--json");
    // The changes only are the default: a script's bare recall never silences the show.
    options.fullLoad = flagged("--full-load");
    // The conflict is checked here because each flag on its own already passed allowed for recall.
    if (options.fullLoad && flagged("--changes-only"))
        return failure("recall takes --changes-only or --full-load, not both");
    options.keepGoing = flagged("--keep-going");
    options.ignoreProtection = flagged("--ignore-protection");
    // names with neither --set nor --output is the plain CSV listing; with only one of them the
    // command is refused.
    if (options.command == Command::Names && options.namesCsv.empty() != options.outputFile.empty())
        return failure("names takes --set FILE.csv and --output NEW.vsk together");
    if (options.command == Command::Sheet && options.outputFile.empty())
        return failure("sheet needs --output FILE.pdf");
    // Offline commands return before the address checks, so they run even with no host set.
    if (isOffline(options))
        return outcome(CtlParse::Outcome::Run, options); // files alone: no address needed
    if (options.host.empty())
        return failure("no device address: give --host or set VESKAR24_HOST");
    // Refused here, before anything is looked up or read.
    if (const AddressReading reading = readDeviceAddress(options.host);
        reading.kind == AddressReading::Kind::Refused)
        return failure(std::string(hostGiven ? "--host" : "VESKAR24_HOST") + ": " + reading.reason);
    return outcome(CtlParse::Outcome::Run, options);
}

// Parses one batch line's words as a full command under the batch's connection settings. The
// result is refused if the line would name another device, run offline, or start a batch of its
// own.
CtlParse parseBatchLine(const std::vector<std::string>& words, const CtlOptions& batch) {
    // Every word is scanned, including positionals, so a quoted "--host" used as a path is also
    // refused.
    for (const std::string& word : words)
        if (word == "--host" || word == "--port")
            return failure(word + " is not allowed in a batch line: the batch has one connection");
    // The batch's address stands in for the environment's: no line can name another.
    CtlParse parse = parseCtlArguments(words, batch.host);
    switch (parse.outcome) {
    case CtlParse::Outcome::Help:
    case CtlParse::Outcome::Version:
        return failure("--help and --version are not commands for a batch");
    case CtlParse::Outcome::Error:
        return parse;
    case CtlParse::Outcome::Run:
        break;
    }
    if (parse.options.command == Command::Batch)
        return failure("a batch cannot run another batch");
    if (isOffline(parse.options))
        return failure("a batch runs device commands: names, sheet and diff "
                       "--against need no device");
    // The port was never parsed from the line, so it is copied from the batch here.
    parse.options.port = batch.port;
    // Protection is ignored if either the batch or the line asks for it; a line cannot turn the
    // batch's override back on.
    parse.options.ignoreProtection = parse.options.ignoreProtection || batch.ignoreProtection;
    return parse;
}

// The help text; its channel ranges, default port and exit statuses describe behaviour implemented
// elsewhere.
const char* ctlUsage() {
    return "Usage: veskar24ctl [--host ADDRESS] [--port N] COMMAND ...\n"
           "\n"
           "Commands:\n"
           "  status [--json] [--names PRESET]   show the routing and gains\n"
           "  route INPUT OUTPUT on|off          switch one crosspoint\n"
           "  gain in|out CHANNEL VALUE          set a gain, VALUE from -12 to +12\n"
           "  recall PRESET [--full-load]        bring the device to a preset: only what\n"
           "                                     differs, or with --full-load all of it\n"
           "                                     after \"All Off\" and \"All Zero\"\n"
           "  diff PRESET                        list what differs from a preset\n"
           "  diff PRESET --against OTHER        list what differs between two presets\n"
           "                                     (names, routes, gains), no device\n"
           "  names PRESET                       print the channel names as CSV\n"
           "  names PRESET --set FILE.csv --output NEW.vsk\n"
           "                                     write a copy with the names of FILE.csv\n"
           "  sheet PRESET --output FILE.pdf [--paper a4|letter]\n"
           "                                     write the patch sheet as PDF\n"
           "  save PRESET [--names PRESET]       write the device's state as a preset\n"
           "  batch [FILE|-] [--keep-going]      run the commands in FILE (or stdin), one\n"
           "                                     a line, over one connection\n"
           "\n"
           "A batch line holds a command as above without --host or --port; words\n"
           "with spaces go in double quotes; lines starting with # and blank lines\n"
           "are skipped. The batch stops at the first line that fails and names it;\n"
           "with --keep-going it runs every line and exits with the first failure's\n"
           "status, but a device that stops answering or drops the link ends it.\n"
           "\n"
           "Outputs the panel protects at the device's address are honoured: a route\n"
           "or gain that would change one is refused (status 5), a recall skips and\n"
           "counts their differences; --ignore-protection (route, gain, recall,\n"
           "batch) sends them all the same.\n"
           "\n"
           "Channels are d1..d16, a1..a8 or 1..24. The address may also come from\n"
           "VESKAR24_HOST; the port is 10001 unless --port says otherwise.\n"
           "\n"
           "Exit status: 0 done (diff: no differences), 1 diff found differences or a\n"
           "recall left the device different, 2 bad arguments, 3 the device did not\n"
           "answer, refused or dropped the connection, 4 a file could not be read or\n"
           "written, 5 a protected output refused the command.\n";
}

} // namespace veskar::ctl
