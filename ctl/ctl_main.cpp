// veskar24ctl: the matrix from a script.
#include "ctl/ctl_arguments.h"
#include "ctl/ctl_commands.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Runs veskar24ctl-sheet in this process's place, with the same arguments:
// beside this program in a build, else where the package puts it, relative
// to this program's folder.
int runSheetProgram(char* argv[]) {
    const QString folder = QCoreApplication::applicationDirPath();
    const QString beside = folder + QStringLiteral("/veskar24ctl-sheet");
    const QString installed =
        QDir::cleanPath(folder + QStringLiteral("/" VESKAR_CTL_SHEET_PROGRAM));
    const QString program = QFile::exists(beside) ? beside : installed;
    ::execv(QFile::encodeName(program).constData(), argv);
    QTextStream(stderr) << "veskar24ctl: cannot run " << program << ": " << std::strerror(errno)
                        << Qt::endl;
    return veskar::ctl::ExitFile;
}

} // namespace

int main(int argc, char* argv[]) {
    // The client blocks on its socket and never runs an event loop: the plain
    // dispatcher spares the glib one's start-up and its two wake-ups a command.
    qputenv("QT_NO_GLIB", "1");
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const auto parse =
        veskar::ctl::parseCtlArguments(arguments, qEnvironmentVariable("VESKAR24_HOST"));
    const QCoreApplication app(argc, argv);
    // The patch sheet lays text out in fonts, which takes Qt Gui and some
    // forty libraries behind it: loading them took longer than a batch of a
    // hundred routes, so a program of its own writes the sheet.
    if (parse.outcome == veskar::ctl::CtlParse::Outcome::Run &&
        parse.options.command == veskar::ctl::CtlOptions::Command::Sheet)
        return runSheetProgram(argv);
    QCoreApplication::setApplicationName(QStringLiteral("veskar24ctl"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    switch (parse.outcome) {
    case veskar::ctl::CtlParse::Outcome::Help:
        out << veskar::ctl::ctlUsage();
        return veskar::ctl::ExitDone;
    case veskar::ctl::CtlParse::Outcome::Version:
        out << "veskar24ctl " << VESKAR_VERSION << Qt::endl;
        return veskar::ctl::ExitDone;
    case veskar::ctl::CtlParse::Outcome::Error:
        err << "veskar24ctl: " << parse.error << "\n\n" << veskar::ctl::ctlUsage();
        return veskar::ctl::ExitUsage;
    case veskar::ctl::CtlParse::Outcome::Run:
        break;
    }
    return veskar::ctl::runCtl(parse.options, out, err);
}
