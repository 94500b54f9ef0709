/*
 * Turns the program's arguments into a CommandLine in one pass, then checks how they combine:
 * --full-load needs a preset, a preset allows one host at most, and the hosts are checked either
 * as a device list or as one address. Any fault returns at once, with only outcome and error set.
 * --help and --version stop the scan where they appear, so later arguments are never read. A named
 * preset file or scene folder is checked separately, by presetArgumentProblem and
 * scenesArgumentProblem, which look at the file system.
 */
#include "app/command_line.h"
#include "presets/load_preset.h"
#include "presets/preset_reader.h"

#include <QFileInfo>

namespace veskar {

namespace {

// QApplication's own options, which it takes out of the arguments itself.
bool isQtOption(const QString& argument, bool& takesValue) {
    // Options whose next argument is their value, so the caller skips that argument rather than
    // taking it as the preset path.
    static const QStringList withValue{
        QStringLiteral("-platform"),        QStringLiteral("-platformpluginpath"),
        QStringLiteral("-platformtheme"),   QStringLiteral("-plugin"),
        QStringLiteral("-qwindowgeometry"), QStringLiteral("-qwindowicon"),
        QStringLiteral("-qwindowtitle"),    QStringLiteral("-display"),
        QStringLiteral("-style"),           QStringLiteral("-stylesheet"),
        QStringLiteral("-session"),         QStringLiteral("-name")};
    static const QStringList flags{QStringLiteral("-reverse"), QStringLiteral("-nograb"),
                                   QStringLiteral("-dograb"), QStringLiteral("-sync"),
                                   QStringLiteral("-widgetcount")};
    // Written for every argument, so takesValue is false for flags and for anything unrecognised.
    takesValue = withValue.contains(argument);
    return takesValue || flags.contains(argument);
}

// Every other field keeps its default, so nothing but outcome and error of a failed parse means
// anything.
CommandLine failure(const QString& text) {
    CommandLine line;
    line.outcome = CommandLine::Outcome::Error;
    line.error = text;
    return line;
}

} // namespace

CommandLine parseCommandLine(const QStringList& arguments) {
    CommandLine line;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        bool takesValue = false;
        // Anything not starting with '-', a lone "-", and everything after "--" is the preset
        // path; e.g. "-- -x.vsk" takes "-x.vsk" as the preset.
        if (optionsEnded || !argument.startsWith(u'-') || argument == QLatin1String("-")) {
            // A second positional argument is refused rather than replacing the first.
            if (!line.presetPath.isEmpty())
                return failure(QStringLiteral("only one preset file can be given"));
            if (argument.isEmpty())
                return failure(QStringLiteral("the preset path is empty"));
            line.presetPath = argument;
        } else if (argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            line.outcome = CommandLine::Outcome::Help;
            return line;
        } else if (argument == QLatin1String("--version")) {
            line.outcome = CommandLine::Outcome::Version;
            return line;
        } else if (argument == QLatin1String("--host")) {
            // The value must exist, be non-empty and not start with '-', so "--host --connect"
            // fails instead of taking "--connect" as an address.
            if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty() ||
                arguments[i + 1].startsWith(u'-'))
                return failure(QStringLiteral("--host needs an address"));
            const QString& value = arguments[++i];
            const qsizetype equals = value.indexOf(u'=');
            if (equals == 0)
                return failure(QStringLiteral("--host needs a name before ="));
            if (equals < 0)
                line.hosts.push_back({value, {}});
            else
                line.hosts.push_back({value.mid(equals + 1), value.left(equals)});
        } else if (argument == QLatin1String("--follow") ||
                   argument.startsWith(QLatin1String("--follow="))) {
            line.follow = true;
            // "--follow" is 8 characters, so only "--follow=..." reads a value, from index 9.
            // "--follow=5" gives 5 seconds, while "--follow=" leaves an empty string that fails
            // toInt and is refused.
            if (argument.size() > 8) {
                bool number = false;
                const int seconds = argument.mid(9).toInt(&number);
                if (!number || seconds < 1 || seconds > 60)
                    return failure(QStringLiteral("--follow takes 1 to 60 seconds"));
                line.followSeconds = seconds;
            }
        } else if (argument == QLatin1String("--reconnect")) {
            line.reconnect = true;
        } else if (argument == QLatin1String("--connect")) {
            line.connect = true;
        } else if (argument == QLatin1String("--full-load")) {
            line.fullLoad = true;
        } else if (argument == QLatin1String("--remote-control") ||
                   argument.startsWith(QLatin1String("--remote-control="))) {
            line.remoteControl = true;
            // "--remote-control" is 16 characters: "--remote-control=9000" sets port 9000, and the
            // bare option keeps DefaultPort.
            if (argument.size() > 16) {
                bool number = false;
                const int port = argument.mid(17).toInt(&number);
                if (!number || port < 1 || port > 65535)
                    return failure(QStringLiteral("--remote-control takes a port from 1 to 65535"));
                // The 1 to 65535 check above keeps this cast from wrapping.
                line.remotePort = static_cast<quint16>(port);
            }
        } else if (argument == QLatin1String("--scenes")) {
            if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty() ||
                arguments[i + 1].startsWith(u'-'))
                return failure(QStringLiteral("--scenes needs a folder"));
            line.scenesFolder = arguments[++i];
        } else if (isQtOption(argument, takesValue)) {
            if (takesValue)
                ++i;
        } else {
            return failure(QStringLiteral("unknown option %1").arg(argument));
        }
    }
    // Checked after the loop, so the preset may come before or after --full-load.
    if (line.fullLoad && line.presetPath.isEmpty())
        return failure(QStringLiteral("--full-load needs a preset file"));
    // Named hosts, or several, are checked as a whole device list; a lone unnamed host is checked
    // only as an address.
    if (!devicesForRun(line).empty()) {
        if (const QString fault = deviceListFault(line.hosts); !fault.isEmpty())
            return failure(QStringLiteral("--host: %1").arg(fault));
    } else if (!line.hosts.empty()) {
        if (const QString fault = deviceAddressFault(line.hosts.front().address); !fault.isEmpty())
            return failure(QStringLiteral("--host: %1").arg(fault));
    }
    // As the connection reaches it: "127.1" is the device at 127.0.0.1.
    line.hosts = keptDevices(std::move(line.hosts));
    // Counted after keptDevices has rewritten the list, so it is the kept devices that a preset
    // limits to one.
    if (line.hosts.size() > 1 && !line.presetPath.isEmpty())
        return failure(QStringLiteral("a preset file takes one --host at most"));
    return line;
}

// A single host with no name is the address box's content rather than a device list, so nothing
// comes back for it; otherwise the hosts are returned as parsed.
std::vector<DeviceEntry> devicesForRun(const CommandLine& line) {
    if (line.hosts.size() == 1 && line.hosts.front().name.isEmpty())
        return {};
    return line.hosts;
}

// A missing file is reported by its path. Otherwise the whole file is read and readPresetFile's
// problem text is returned, empty when the preset is usable; the parsed preset itself is
// discarded.
QString presetArgumentProblem(const QString& path) {
    if (!presetFileExists(path))
        return QStringLiteral("no such preset file: %1").arg(path);
    QString problem;
    readPresetFile(path, problem);
    return problem;
}

// Empty only when the path is an existing directory; a plain file or a missing path gets the
// message.
QString scenesArgumentProblem(const QString& folder) {
    return QFileInfo(folder).isDir() ? QString()
                                     : QStringLiteral("no such scene folder: %1").arg(folder);
}

// The %1 is filled from RemoteControl::DefaultPort, so the text follows that constant.
QString commandLineUsage() {
    return QStringLiteral(
               "Usage: veskar24 [--host [NAME=]ADDRESS]... [--connect] [--scenes FOLDER]\n"
               "                [[--full-load] PRESET]\n"
               "\n"
               "Operator panel for the VESKAR24 24 x 24 audio matrix.\n"
               "\n"
               "  --host ADDRESS  put ADDRESS in the address box\n"
               "  --host NAME=ADDRESS\n"
               "                  given once per device (a name each when more than one):\n"
               "                  the panel's devices for this run, the list kept left\n"
               "                  as it is\n"
               "  --connect       press Connect on every device once the window shows\n"
               "  --follow[=SECONDS]\n"
               "                  Device > Follow Device for this run: ask for the status\n"
               "                  report every SECONDS (1 to 60, default the setting, 2)\n"
               "  --reconnect     Device > Reconnect Automatically for this run\n"
               "  PRESET          connect to the preset's address (or --host) and, once the\n"
               "                  device has reported, send only what differs from the\n"
               "                  preset, as File > Recall Changes Only does: nothing goes\n"
               "                  silent (with --host, the preset's address is not used)\n"
               "  --full-load     load PRESET as File > Load Preset with IP addr does,\n"
               "                  starting with \"All Off\"\n"
               "  --remote-control[=PORT]\n"
               "                  listen for remote control (OSC over UDP) on 127.0.0.1,\n"
               "                  port PORT (default %1), for this run only\n"
               "  --scenes FOLDER open the scene list (View > Scenes) on FOLDER for this\n"
               "                  run; the folder kept in the settings stays as it is\n"
               "  --help          show this text\n"
               "  --version       show the version\n")
        .arg(remote::RemoteControl::DefaultPort);
}

} // namespace veskar
