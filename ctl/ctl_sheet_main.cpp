// veskar24ctl-sheet: the patch sheet of veskar24ctl, which runs this
// program in its place for "veskar24ctl sheet": Qt Gui is loaded here alone.
#include "ctl/ctl_arguments.h"
#include "ctl/ctl_commands.h"
#include "ctl/ctl_sheet.h"

#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const auto parse =
        veskar::ctl::parseCtlArguments(arguments, qEnvironmentVariable("VESKAR24_HOST"));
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
