// veskar24ctl: the matrix from a script.
#include "ctl/ctl_arguments.h"
#include "ctl/ctl_commands.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char* argv[]) {
    // The client blocks on its socket and never runs an event loop: the plain
    // dispatcher spares the glib one's start-up and its two wake-ups a command.
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("veskar24ctl"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    const auto parse = veskar::ctl::parseCtlArguments(QCoreApplication::arguments().mid(1),
                                                      qEnvironmentVariable("VESKAR24_HOST"));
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
