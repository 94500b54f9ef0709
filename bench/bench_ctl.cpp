// veskar24ctl route, from process start to exit, beside a bare socket client
// sending the same two commands to the same simulator in the same run; then
// veskar24ctl batch of 100 routes beside the same client doing the same 100
// round trips.
#include "bench_common.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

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

    // A batch of 100 routes, d1 > a3 on and off in turn, over one connection;
    // a batch of one route beside it takes out the start-up.
    constexpr int Routes = 100;
    QTemporaryDir dir;
    const auto script = [&](const char* name, int routes) {
        const QString path = dir.filePath(QLatin1String(name));
        QFile file(path);
        if (!dir.isValid() || !file.open(QIODevice::WriteOnly))
            qFatal("cannot write the batch");
        for (int i = 0; i < routes; ++i)
            file.write(i % 2 == 0 ? "route d1 a3 on\n" : "route d1 a3 off\n");
        return path;
    };
    const QStringList address{QStringLiteral("--host"), QStringLiteral("127.0.0.1"),
                              QStringLiteral("--port"), QString::number(port),
                              QStringLiteral("batch")};
    const QStringList batchOne = address + QStringList{script("one.txt", 1)};
    const QStringList batchAll = address + QStringList{script("routes.txt", Routes)};
    const QStringList plainOne{QString::number(port), QStringLiteral("1")};
    const QStringList plainAll{QString::number(port), QString::number(Routes)};
    std::vector<double> batchOneMs;
    std::vector<double> batchAllMs;
    std::vector<double> plainOneMs;
    std::vector<double> plainAllMs;
    runOnce(ctl, batchAll);
    runOnce(plain, plainAll);
    for (int i = 0; i < 40; ++i) {
        batchAllMs.push_back(runOnce(ctl, batchAll));
        plainAllMs.push_back(runOnce(plain, plainAll));
        batchOneMs.push_back(runOnce(ctl, batchOne));
        plainOneMs.push_back(runOnce(plain, plainOne));
    }
    const double b = median(batchAllMs);
    const double pb = median(plainAllMs);
    result(QStringLiteral("ctl.batch_100_routes"), b, QStringLiteral("ms"),
           QStringLiteral("<= 1.5x bare client"),
           QStringLiteral("bare socket client %1 ms").arg(pb, 0, 'f', 2));
    result(QStringLiteral("ctl.batch_ratio_to_bare_client"), b / pb, QStringLiteral("x"),
           QStringLiteral("<= 1.5"));
    // What each further route costs once both programs are running.
    const double perRoute = (b - median(batchOneMs)) / (Routes - 1) * 1000;
    const double plainPerRoute = (pb - median(plainOneMs)) / (Routes - 1) * 1000;
    result(QStringLiteral("ctl.batch_per_route"), perRoute, QStringLiteral("us"),
           QStringLiteral("-"),
           QStringLiteral("bare socket client %1 us").arg(plainPerRoute, 0, 'f', 1));
    result(QStringLiteral("ctl.batch_per_route_ratio"), perRoute / plainPerRoute,
           QStringLiteral("x"), QStringLiteral("-"));
    device.kill();
    device.waitForFinished();
    return 0;
}
