// veskar24ctl-presets: the commands of veskar24ctl that read or write
// presets (status, recall, diff, save, names, and a batch holding one),
// which veskar24ctl runs in its place: Qt Core is loaded here alone.
#include "ctl/core/ctl_arguments.h"
#include "ctl/ctl_commands.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    using namespace veskar::ctl;
    // The client blocks on its socket and never runs an event loop: the plain
    // dispatcher spares the glib one's start-up and its two wake-ups a command.
    qputenv("QT_NO_GLIB", "1");
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const CtlParse parse =
        parseCtlArguments(arguments, qEnvironmentVariable("VESKAR24_HOST").toStdString());
    const QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("veskar24ctl"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (parse.outcome != CtlParse::Outcome::Run ||
        parse.options.command == CtlOptions::Command::Sheet) {
        err << "veskar24ctl-presets: run by veskar24ctl for its commands on presets" << Qt::endl;
        return ExitUsage;
    }
    return runCtl(parse.options, out, err);
}
