// veskar24-sim: a stand-in device for trying the panel without hardware.
#include "sim/device_simulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>

using veskar::sim::DeviceSimulator;
using veskar::sim::Faults;

// Parses the options into Faults, sets up one simulator and runs the event loop. Bad arguments
// exit with 2, a failed listen with 1.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("veskar24-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VESKAR_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated 24x24 audio matrix for the panel."));
    parser.addHelpOption();
    // Not addVersionOption(): its -v is taken by --verbose.
    const QCommandLineOption version(QStringLiteral("version"),
                                     QStringLiteral("Show the version and exit."));
    // The port and bind address have defaults, so value() returns them even when the options are
    // not given.
    const QCommandLineOption port({QStringLiteral("p"), QStringLiteral("port")},
                                  QStringLiteral("TCP port (default 10001)."),
                                  QStringLiteral("port"), QStringLiteral("10001"));
    const QCommandLineOption bind({QStringLiteral("b"), QStringLiteral("bind")},
                                  QStringLiteral("Address to listen on (default 127.0.0.1)."),
                                  QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    // Without this flag, a non-loopback --bind is refused below.
    const QCommandLineOption anyAddress(
        QStringLiteral("allow-non-loopback"),
        QStringLiteral("Allow --bind to name an address other than loopback."));
    const QCommandLineOption verbose({QStringLiteral("v"), QStringLiteral("verbose")},
                                     QStringLiteral("Print every line received and sent."));
    const QCommandLineOption neverAck(QStringLiteral("never-ack"),
                                      QStringLiteral("Never acknowledge a command."));
    const QCommandLineOption ackDelay(QStringLiteral("ack-delay"),
                                      QStringLiteral("Acknowledge after this many milliseconds."),
                                      QStringLiteral("ms"));
    // Given in seconds and converted to milliseconds below, as --restart-after is.
    const QCommandLineOption acceptAfter(
        QStringLiteral("accept-after"),
        QStringLiteral("Take connections only after this many seconds."), QStringLiteral("s"));
    const QCommandLineOption closeAfter(QStringLiteral("close-after"),
                                        QStringLiteral("Drop the link on the Nth command."),
                                        QStringLiteral("n"));
    const QCommandLineOption singleBytes(QStringLiteral("single-byte-acks"),
                                         QStringLiteral("Send each answer a byte at a time."));
    const QCommandLineOption pairedAcks(
        QStringLiteral("paired-acks"), QStringLiteral("Send answers two at a time, as one piece."));
    const QCommandLineOption joinReplies(
        QStringLiteral("join-replies"),
        QStringLiteral("Hold each reply back and send it with the next, as one piece."));
    // Only takes effect when --report-pieces is below 2, because sendReport prefers the piece
    // count.
    const QCommandLineOption splitReports(
        QStringLiteral("split-reports"),
        QStringLiteral("Send each status report in two pieces, this many milliseconds apart."),
        QStringLiteral("ms"));
    const QCommandLineOption reportDelay(
        QStringLiteral("report-delay"),
        QStringLiteral("Send each status report this many milliseconds after \"status\"."),
        QStringLiteral("ms"));
    const QCommandLineOption reportPieces(
        QStringLiteral("report-pieces"),
        QStringLiteral("Send each status report in this many pieces, --report-gap apart."),
        QStringLiteral("n"));
    // Its default matches Faults::reportPieceGapMs, so leaving it out changes nothing.
    const QCommandLineOption reportGap(
        QStringLiteral("report-gap"),
        QStringLiteral("Milliseconds between the pieces of a report (default 150)."),
        QStringLiteral("ms"), QStringLiteral("150"));
    const QCommandLineOption answerTwice(
        QStringLiteral("answer-twice"),
        QStringLiteral("Answer every command twice, as one piece."));
    const QCommandLineOption answerTwiceApart(
        QStringLiteral("answer-twice-apart"),
        QStringLiteral("Answer every command twice, the second answer on its own just before the "
                       "next reply."));
    const QCommandLineOption answerTwiceReport(
        QStringLiteral("answer-twice-report"),
        QStringLiteral("End each status report with \"OK\" twice; with --answer-twice, every "
                       "\"OK\" comes twice."));
    const QCommandLineOption silentFrom(
        QStringLiteral("silent-from"),
        QStringLiteral("Apply the Nth command and every one after it, but answer none of them, "
                       "\"status\" included."),
        QStringLiteral("n"));
    const QCommandLineOption restartAfter(
        QStringLiteral("restart-after"),
        QStringLiteral("Restart this many seconds after listening starts, and as long after each "
                       "restart: close every link, idle or not, take no connection for "
                       "--restart-for, then listen again with a fresh state."),
        QStringLiteral("s"));
    const QCommandLineOption restartFor(
        QStringLiteral("restart-for"),
        QStringLiteral("Milliseconds each restart stays away (default 1000)."),
        QStringLiteral("ms"), QStringLiteral("1000"));
    const QCommandLineOption reportFile(QStringLiteral("report-file"),
                                        QStringLiteral("Answer \"status\" with this file's bytes."),
                                        QStringLiteral("file"));
    const QCommandLineOption demo(
        QStringLiteral("demo"), QStringLiteral("Start with a sample routing and a few gains set."));
    parser.addOptions({port,
                       bind,
                       anyAddress,
                       verbose,
                       neverAck,
                       ackDelay,
                       acceptAfter,
                       closeAfter,
                       singleBytes,
                       pairedAcks,
                       joinReplies,
                       splitReports,
                       reportDelay,
                       reportPieces,
                       reportGap,
                       answerTwice,
                       answerTwiceApart,
                       answerTwiceReport,
                       silentFrom,
                       restartAfter,
                       restartFor,
                       reportFile,
                       demo,
                       version});
    // process() handles --help and unknown options itself and exits on them.
    parser.process(app);
    if (parser.isSet(version)) {
        std::printf("veskar24-sim %s\n", VESKAR_VERSION);
        return 0;
    }

    QTextStream err(stderr);
    QHostAddress address;
    // Only a numeric address is taken; the text is not looked up as a host name.
    if (!address.setAddress(parser.value(bind))) {
        err << "veskar24-sim: not an address: " << parser.value(bind) << Qt::endl;
        return 2;
    }
    if (!address.isLoopback() && !parser.isSet(anyAddress)) {
        err << "veskar24-sim: " << parser.value(bind)
            << " is not a loopback address; pass --allow-non-loopback to listen there" << Qt::endl;
        return 2;
    }
    bool ok = false;
    // Values that are not numbers or exceed 65535 are rejected; 0 is allowed, and the simulator
    // then picks a free port.
    const ushort portNumber = parser.value(port).toUShort(&ok);
    if (!ok) {
        err << "veskar24-sim: not a port: " << parser.value(port) << Qt::endl;
        return 2;
    }

    Faults faults;
    faults.neverAcknowledge = parser.isSet(neverAck);
    faults.acknowledgeDelayMs = parser.value(ackDelay).toInt();
    faults.acceptAfterMs = static_cast<int>(parser.value(acceptAfter).toDouble() * 1000);
    faults.closeAfterCommands = parser.value(closeAfter).toInt();
    faults.singleByteAcknowledgements = parser.isSet(singleBytes);
    faults.pairedAcknowledgements = parser.isSet(pairedAcks);
    faults.joinReplies = parser.isSet(joinReplies);
    faults.reportSplitDelayMs = parser.value(splitReports).toInt();
    faults.answerTwice = parser.isSet(answerTwice);
    faults.answerTwiceApart = parser.isSet(answerTwiceApart);
    faults.reportAnswerTwice = parser.isSet(answerTwiceReport);
    faults.reportDelayMs = parser.value(reportDelay).toInt();
    faults.reportPieces = parser.value(reportPieces).toInt();
    // --report-gap and --restart-for have defaults, so these two fields get 150 and 1000 unless
    // the options are given.
    faults.reportPieceGapMs = parser.value(reportGap).toInt();
    faults.silentFromCommand = parser.value(silentFrom).toInt();
    faults.restartAfterMs = static_cast<int>(parser.value(restartAfter).toDouble() * 1000);
    faults.restartDownMs = parser.value(restartFor).toInt();
    // The file is sent as it is, line ends included, instead of the generated report.
    if (parser.isSet(reportFile)) {
        QFile file(parser.value(reportFile));
        if (!file.open(QIODevice::ReadOnly)) {
            err << "veskar24-sim: cannot read " << parser.value(reportFile) << Qt::endl;
            return 2;
        }
        faults.reportText = file.readAll().toStdString();
    }

    // Faults are set before listen() because listen() reads acceptAfterMs and restartAfterMs.
    DeviceSimulator simulator;
    simulator.setFaults(faults);
    if (parser.isSet(demo)) {
        veskar::sim::loadDemoSetting(simulator.state());
        // The sample is what the device starts with, after a restart too.
        QObject::connect(&simulator, &DeviceSimulator::restarted, &simulator,
                         [&simulator] { veskar::sim::loadDemoSetting(simulator.state()); });
    }
    // Problem lines are printed whether or not -v is given; traffic is printed only with it.
    const bool chatty = parser.isSet(verbose);
    simulator.setLogger([chatty](veskar::sim::LogLevel level, const QString& line) {
        if (chatty || level == veskar::sim::LogLevel::Problem)
            std::fprintf(stderr, "%s\n", qPrintable(line));
    });
    if (!simulator.listen(address, portNumber)) {
        err << "veskar24-sim: cannot listen on " << address.toString() << ":" << portNumber
            << Qt::endl;
        return 1;
    }
    // Prints the port actually in use, which differs from the requested one when 0 was given.
    err << "veskar24-sim: listening on " << address.toString() << ":" << simulator.port()
        << Qt::endl;
    // Runs until the process is ended; everything else happens in the simulator's signal and timer
    // handlers.
    return QCoreApplication::exec();
}
