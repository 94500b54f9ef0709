/*
 * Turns the veskar24ctl command line into a CtlParse holding either a runnable CtlOptions, a help
 * or version request, or an error text. parseCtlArguments walks the arguments once. Option values
 * go straight into the options, flags are collected, the first bare word picks the command, and
 * later bare words become positionals. Once the loop ends, the word count is checked against
 * Shapes, the flags against allowed(), and readPositionals fills the command's fields. A device
 * command also needs an address that readDeviceAddress does not refuse. parseBatchLine reuses the
 * same parser for one batch line, with the batch's host, port and protection override.
 */
#include "ctl/ctl_arguments.h"

#include "protocol/device_address.h"

#include <QRegularExpression>

namespace veskar::ctl {

namespace {

using Command = CtlOptions::Command;

// A command accepts between positionals - optional and positionals words; batch's {1, 1} takes 0
// or 1, and route's {3} takes exactly 3.
struct CommandShape {
    const char* name;
    Command command;
    int positionals;
    int optional = 0; // positionals that may be left out
};

// Each Command appears once, so the loop after the argument walk finds a single shape for the
// chosen command.
constexpr CommandShape Shapes[] = {
    {"status", Command::Status, 0},  {"route", Command::Route, 3}, {"gain", Command::Gain, 3},
    {"recall", Command::Recall, 1},  {"diff", Command::Diff, 1},   {"save", Command::Save, 1},
    {"batch", Command::Batch, 1, 1}, {"names", Command::Names, 1}, {"sheet", Command::Sheet, 1},
};

// Only the error text is set; every other field keeps CtlParse's defaults.
CtlParse failure(const QString& text) {
    CtlParse parse;
    parse.error = text;
    return parse;
}

// Flags a command may take; anything unlisted is refused. --host and --port never reach this
// check, since they are not collected as flags and hold for every command.
bool allowed(Command command, const QString& flag) {
    if (flag == QLatin1String("--json"))
        return command == Command::Status;
    if (flag == QLatin1String("--names"))
        return command == Command::Status || command == Command::Save;
    if (flag == QLatin1String("--changes-only") || flag == QLatin1String("--full-load"))
        return command == Command::Recall;
    if (flag == QLatin1String("--keep-going"))
        return command == Command::Batch;
    if (flag == QLatin1String("--against"))
        return command == Command::Diff;
    if (flag == QLatin1String("--set"))
        return command == Command::Names;
    if (flag == QLatin1String("--output"))
        return command == Command::Names || command == Command::Sheet;
    if (flag == QLatin1String("--paper"))
        return command == Command::Sheet;
    if (flag == QLatin1String("--ignore-protection"))
        return command == Command::Route || command == Command::Gain ||
               command == Command::Recall || command == Command::Batch;
    return false;
}

// Fills the command's own fields from its positional arguments.
std::optional<QString> readPositionals(CtlOptions& options, const QStringList& words) {
    // Called only after the word count matched the command's shape, so words[0] to
    // words[positionals - 1] are in range; only batch may arrive with no word at all.
    switch (options.command) {
    case Command::Status:
        return std::nullopt;
    case Command::Route: {
        // Both channels are parsed before either is reported, and the input is reported first, so
        // "route x y on" names x.
        const auto input = parseChannel(words[0]);
        const auto output = parseChannel(words[1]);
        if (!input)
            return QStringLiteral("not an input channel: %1").arg(words[0]);
        if (!output)
            return QStringLiteral("not an output channel: %1").arg(words[1]);
        // Only lower-case on and off are accepted.
        if (words[2] != QLatin1String("on") && words[2] != QLatin1String("off"))
            return QStringLiteral("route takes on or off, not %1").arg(words[2]);
        options.input = *input;
        options.output = *output;
        options.on = words[2] == QLatin1String("on");
        return std::nullopt;
    }
    case Command::Gain: {
        if (words[0] != QLatin1String("in") && words[0] != QLatin1String("out"))
            return QStringLiteral("gain takes in or out, not %1").arg(words[0]);
        const auto channel = parseChannel(words[1]);
        if (!channel)
            return QStringLiteral("not a channel: %1").arg(words[1]);
        const auto entry = parseGainValue(words[2]);
        if (!entry)
            return QStringLiteral("not a gain from -12 to +12: %1").arg(words[2]);
        const Side side = words[0] == QLatin1String("in") ? Side::Input : Side::Output;
        options.gainSelector = gainSelector(side, *channel);
        options.gainEntry = *entry;
        return std::nullopt;
    }
    case Command::Recall:
    case Command::Diff:
    case Command::Save:
    case Command::Names:
    case Command::Sheet:
        // A word can still be empty, for instance a quoted "" in a batch line or '' from a shell.
        if (words[0].isEmpty())
            return QStringLiteral("the preset path is empty");
        options.preset = words[0];
        return std::nullopt;
    case Command::Batch:
        if (!words.isEmpty() && words[0].isEmpty())
            return QStringLiteral("the batch file path is empty");
        // value(0) gives an empty string when no path was given, and "-" is stored as it stands.
        options.batchFile = words.value(0);
        return std::nullopt;
    }
    // Reached only for a command value outside the listed enumerators.
    return std::nullopt;
}

} // namespace

// These commands read only files: names, sheet, and diff with --against. A plain diff compares a
// preset with the device, so it is not offline.
bool isOffline(const CtlOptions& options) {
    return options.command == Command::Names || options.command == Command::Sheet ||
           (options.command == Command::Diff && !options.against.isEmpty());
}

std::optional<int> parseChannel(const QString& text) {
    // An optional D or A, then one or two digits; read by hand, as a regular
    // expression cost more than the rest of a batch's line.
    QStringView rest(text);
    // kind stays 0 when there is no prefix, and the number then counts across all channels of a
    // side.
    char16_t kind = 0;
    if (!rest.isEmpty() && QStringView(u"dDaA").contains(rest.front())) {
        // Lower-cased so that "D3" and "d3" read alike.
        kind = rest.front().toLower().unicode();
        rest = rest.sliced(1);
    }
    // One or two digits must follow: "d" alone and "d123" are refused, and a leading zero is
    // allowed, so "d01" reads as 1.
    if (rest.isEmpty() || rest.size() > 2)
        return std::nullopt;
    int number = 0;
    for (const QChar c : rest) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        number = number * 10 + (c.unicode() - u'0');
    }
    // With DigitalChannels 16 and ChannelsPerSide 24 (as the usage text lists), "17" gives 17,
    // "d16" gives 16, "a3" gives 16 + 3 = 19, and "a9" is refused.
    if (kind == 0)
        return number >= 1 && number <= ChannelsPerSide ? std::optional(number) : std::nullopt;
    if (kind == u'd')
        return number >= 1 && number <= DigitalChannels ? std::optional(number) : std::nullopt;
    const int analogue = ChannelsPerSide - DigitalChannels;
    return number >= 1 && number <= analogue ? std::optional(DigitalChannels + number)
                                             : std::nullopt;
}

std::optional<int> parseGainValue(const QString& text) {
    // Built once for all calls; the limit of two digits keeps toInt far from overflow.
    static const QRegularExpression value(QStringLiteral("^[+-]?[0-9]{1,2}$"));
    if (!value.match(text).hasMatch())
        return std::nullopt;
    const int decibels = text.toInt();
    if (decibels < -NeutralGainEntry || decibels > NeutralGainEntry)
        return std::nullopt;
    // The entry counts down from the neutral one. If NeutralGainEntry is 12, "+12" gives 0, "0"
    // gives 12 and "-12" gives 24.
    return NeutralGainEntry - decibels;
}

// The environment's host is the default; --host replaces it, and hostGiven lets the address error
// name the source that supplied it.
CtlParse parseCtlArguments(const QStringList& arguments, const QString& environmentHost) {
    CtlOptions options;
    options.host = environmentHost;
    bool hostGiven = false;
    std::optional<Command> command;
    QStringList words;
    QStringList flags;
    // Options may come before or after the command and its words, since flags are checked only
    // once the loop ends.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // The system would take a path only up to the NUL: another file.
        if (argument.contains(QChar(u'\0')))
            return failure(QStringLiteral("an argument holds a NUL character"));
        // Consumes the next argument by advancing i, so the loop skips an option's value. It
        // yields nullopt when the option is last.
        const auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= arguments.size())
                return std::nullopt;
            return arguments[++i];
        };
        // Help and version return at once; arguments after them are not looked at, but a fault
        // found earlier has already returned.
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            CtlParse parse;
            parse.outcome = CtlParse::Outcome::Help;
            return parse;
        }
        if (argument == QLatin1String("--version")) {
            CtlParse parse;
            parse.outcome = CtlParse::Outcome::Version;
            return parse;
        }
        if (argument == QLatin1String("--host")) {
            const auto host = value();
            // A value starting with '-' is taken as a missing address, as in "--host --port
            // 10001".
            if (!host || host->isEmpty() || host->startsWith(u'-'))
                return failure(QStringLiteral("--host needs an address"));
            options.host = *host;
            hostGiven = true;
        } else if (argument == QLatin1String("--port")) {
            const auto port = value();
            bool ok = false;
            // A missing value leaves ok false; "0" and "70000" fail the range check.
            const uint number = port ? port->toUInt(&ok) : 0;
            if (!ok || number < 1 || number > 65535)
                return failure(QStringLiteral("--port needs a number from 1 to 65535"));
            options.port = static_cast<quint16>(number);
        } else if (argument == QLatin1String("--names")) {
            const auto path = value();
            if (!path || path->isEmpty())
                return failure(QStringLiteral("--names needs a preset file"));
            options.namesPreset = *path;
            // Recorded so that allowed() can judge it once the command is known.
            flags << argument;
        } else if (argument == QLatin1String("--against") || argument == QLatin1String("--set") ||
                   argument == QLatin1String("--output")) {
            const auto path = value();
            if (!path || path->isEmpty())
                return failure(QStringLiteral("%1 needs a file").arg(argument));
            (argument == QLatin1String("--against") ? options.against
             : argument == QLatin1String("--set")   ? options.namesCsv
                                                    : options.outputFile) = *path;
            flags << argument;
        } else if (argument == QLatin1String("--paper")) {
            const auto paper = value();
            if (!paper || (*paper != QLatin1String("a4") && *paper != QLatin1String("letter")))
                return failure(QStringLiteral("--paper takes a4 or letter"));
            options.letter = *paper == QLatin1String("letter");
            flags << argument;
        } else if (argument == QLatin1String("--json") ||
                   argument == QLatin1String("--changes-only") ||
                   argument == QLatin1String("--full-load") ||
                   argument == QLatin1String("--keep-going") ||
                   argument == QLatin1String("--ignore-protection")) {
            flags << argument;
        } else if (argument == QLatin1String("-") && command == Command::Batch) {
            words << argument; // the batch comes from stdin
        } else if (argument.startsWith(QLatin1String("--")) ||
                   (argument.startsWith(u'-') && !(argument.size() > 1 && argument[1].isDigit()))) {
            return failure(QStringLiteral("unknown option %1").arg(argument));
        } else if (!command) {
            // Only the first bare word names the command; every later one is a positional.
            for (const CommandShape& shape : Shapes)
                if (argument == QLatin1String(shape.name))
                    command = shape.command;
            if (!command)
                return failure(QStringLiteral("unknown command %1").arg(argument));
        } else {
            words << argument;
        }
    }
    if (!command)
        return failure(QStringLiteral("no command given"));
    options.command = *command;
    for (const CommandShape& shape : Shapes) {
        if (shape.command != *command)
            continue;
        // For example, "batch a b" fails with "batch takes at most 1 argument", and "route 1 2"
        // with "route takes 3 arguments".
        if (words.size() > shape.positionals || words.size() < shape.positionals - shape.optional)
            return failure(QStringLiteral("%1 takes %2%3 argument%4")
                               .arg(QLatin1String(shape.name))
                               .arg(shape.optional > 0 ? QStringLiteral("at most ") : QString())
                               .arg(shape.positionals)
                               .arg(shape.positionals == 1 ? QString() : QStringLiteral("s")));
        // A flag the command does not take is reported before any positional is checked.
        for (const QString& flag : flags)
            if (!allowed(*command, flag))
                return failure(
                    QStringLiteral("%1 does not take %2").arg(QLatin1String(shape.name), flag));
    }
    if (const auto problem = readPositionals(options, words))
        return failure(*problem);
    options.json = flags.contains(QStringLiteral("--json"));
    // The changes only are the default: a script's bare recall never silences the show.
    options.fullLoad = flags.contains(QStringLiteral("--full-load"));
    // Both flags together are refused, although --changes-only itself sets nothing.
    if (options.fullLoad && flags.contains(QStringLiteral("--changes-only")))
        return failure(QStringLiteral("recall takes --changes-only or --full-load, not both"));
    options.keepGoing = flags.contains(QStringLiteral("--keep-going"));
    options.ignoreProtection = flags.contains(QStringLiteral("--ignore-protection"));
    // names either prints (neither flag) or writes a renamed copy (both flags); one without the
    // other is refused.
    if (options.command == Command::Names &&
        options.namesCsv.isEmpty() != options.outputFile.isEmpty())
        return failure(QStringLiteral("names takes --set FILE.csv and --output NEW.vsk together"));
    if (options.command == Command::Sheet && options.outputFile.isEmpty())
        return failure(QStringLiteral("sheet needs --output FILE.pdf"));
    // Offline commands skip both the host check and the address check below.
    if (isOffline(options)) {
        // Files alone: no device, so no address is needed.
        CtlParse parse;
        parse.outcome = CtlParse::Outcome::Run;
        parse.options = options;
        return parse;
    }
    if (options.host.isEmpty())
        return failure(QStringLiteral("no device address: give --host or set VESKAR24_HOST"));
    // Refused here, before anything is looked up or read.
    if (const AddressReading reading = readDeviceAddress(options.host.toStdString());
        reading.kind == AddressReading::Kind::Refused)
        return failure(QStringLiteral("%1: %2").arg(hostGiven ? QStringLiteral("--host")
                                                              : QStringLiteral("VESKAR24_HOST"),
                                                    QString::fromStdString(reading.reason)));
    CtlParse parse;
    parse.outcome = CtlParse::Outcome::Run;
    parse.options = options;
    return parse;
}

// Any word equal to --host or --port fails the line, even one given as an option's value.
CtlParse parseBatchLine(const QStringList& words, const CtlOptions& batch) {
    for (const QString& word : words)
        if (word == QLatin1String("--host") || word == QLatin1String("--port"))
            return failure(
                QStringLiteral("%1 is not allowed in a batch line: the batch has one connection")
                    .arg(word));
    // The batch's address stands in for the environment's: no line can name another.
    CtlParse parse = parseCtlArguments(words, batch.host);
    // Help and version make no sense inside a batch, and errors pass through unchanged.
    switch (parse.outcome) {
    case CtlParse::Outcome::Help:
    case CtlParse::Outcome::Version:
        return failure(QStringLiteral("--help and --version are not commands for a batch"));
    case CtlParse::Outcome::Error:
        return parse;
    case CtlParse::Outcome::Run:
        break;
    }
    if (parse.options.command == Command::Batch)
        return failure(QStringLiteral("a batch cannot run another batch"));
    // A batch holds one device connection, so file-only commands are refused.
    if (isOffline(parse.options))
        return failure(QStringLiteral("a batch runs device commands: names, sheet and diff "
                                      "--against need no device"));
    // The port always comes from the batch. The protection override is ORed, so a line can add
    // --ignore-protection but cannot drop the batch's.
    parse.options.port = batch.port;
    parse.options.ignoreProtection = parse.options.ignoreProtection || batch.ignoreProtection;
    return parse;
}

// The help text shown for --help; it lists each command with its flags, the channel forms, the
// environment variable and the exit statuses.
QString ctlUsage() {
    return QStringLiteral(
        "Usage: veskar24ctl [--host ADDRESS] [--port N] COMMAND ...\n"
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
        "written, 5 a protected output refused the command.\n");
}

} // namespace veskar::ctl
