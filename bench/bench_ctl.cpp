// veskar24ctl route, from process start to exit, beside a bare socket client
// sending the same two commands to the same simulator in the same run.
#include "bench_common.h"

#include <QCoreApplication>
#include <QElapsedTimer>

using namespace veskar::bench;

namespace {
double runOnce(const QString& program, const QStringList& arguments) {
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        qFatal("%s failed", qPrintable(program));
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QProcess device;
    const quint16 port = startSimulatorProcess(device);
    if (port == 0)
        qFatal("simulator did not start");
    const QString folder = QCoreApplication::applicationDirPath();
    const QString ctl = folder + QStringLiteral("/../bin/veskar24ctl");
    const QString plain = folder + QStringLiteral("/plain_route_client");
    const QStringList ctlArguments{QStringLiteral("--host"), QStringLiteral("127.0.0.1"),
                                   QStringLiteral("--port"), QString::number(port),
                                   QStringLiteral("route"),  QStringLiteral("d1"),
                                   QStringLiteral("a3"),     QStringLiteral("on")};
    std::vector<double> ctlMs;
    std::vector<double> plainMs;
    std::vector<double> floorMs;
    const QString floor = folder + QStringLiteral("/qt_core_floor");
    runOnce(ctl, ctlArguments); // warm the page cache for both
    runOnce(plain, {QString::number(port)});
    for (int i = 0; i < 40; ++i) {
        ctlMs.push_back(runOnce(ctl, ctlArguments));
        plainMs.push_back(runOnce(plain, {QString::number(port)}));
        floorMs.push_back(runOnce(floor, {}));
    }
    const double c = median(ctlMs);
    const double p = median(plainMs);
    result(QStringLiteral("ctl.route_process"), c, QStringLiteral("ms"), QStringLiteral("-"),
           QStringLiteral("bare socket client %1 ms").arg(p, 0, 'f', 2));
    result(QStringLiteral("ctl.ratio_to_bare_client"), c / p, QStringLiteral("x"),
           QStringLiteral("<= 1.5"));
    // Loading Qt Core alone, before any byte is sent: what no Qt client can go under.
    result(QStringLiteral("ctl.qt_core_start_floor"), median(floorMs), QStringLiteral("ms"),
           QStringLiteral("-"));
    device.kill();
    device.waitForFinished();
    return 0;
}
