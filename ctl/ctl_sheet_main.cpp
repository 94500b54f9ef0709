// veskar24ctl-sheet: the patch sheet of veskar24ctl, which runs this
// program in its place for "veskar24ctl sheet": Qt Gui is loaded here alone.
#include "ctl/core/ctl_arguments.h"
#include "ctl/ctl_commands.h"
#include "ctl/ctl_sheet.h"

#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const auto parse = veskar::ctl::parseCtlArguments(
        arguments, qEnvironmentVariable("VESKAR24_HOST").toStdString());
    QTextStream err(stderr);
    if (parse.outcome != veskar::ctl::CtlParse::Outcome::Run ||
        parse.options.command != veskar::ctl::CtlOptions::Command::Sheet) {
        err << "veskar24ctl-sheet: run by veskar24ctl for its sheet command" << Qt::endl;
        return veskar::ctl::ExitUsage;
    }
    // Fonts, but no screen: no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("veskar24ctl"));
    return veskar::ctl::writeSheet(parse.options, err);
}
