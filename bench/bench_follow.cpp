// CPU the panel uses while it follows an idle device (a "status" every two
// seconds), beside the same panel connected and idle, in one run. The device
// runs in a process of its own, so only the panel is counted.
#include "bench_common.h"
#include "bench_panel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace {

// The panel's share of a core over `ms` of its own event loop.
double cpuShareOver(int ms) {
    QElapsedTimer clock;
    clock.start();
    const double cpu = veskar::bench::cpuSeconds();
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return (veskar::bench::cpuSeconds() - cpu) / (static_cast<double>(clock.elapsed()) / 1000.0);
}

} // namespace

int main(int argc, char* argv[]) {
    const auto app = veskar::bench::offscreenApplication(argc, argv);
    using veskar::bench::result;
    QProcess device;
    const quint16 port = veskar::bench::startSimulatorProcess(device);
    if (port == 0)
        qFatal("the simulator did not start");
    veskar::bench::BenchPanel f;
    f.window->setFollowDevice(false);
    if (!f.connectAndLoad(port, 5000))
        qFatal("the panel did not connect");

    constexpr int MeasureMs = 5000;
    const double idle = cpuShareOver(MeasureMs);
    f.window->setFollowDevice(true);
    const auto polled = [&] {
        return f.window->eventLog().lines().filter(QStringLiteral("sent status,")).size();
    };
    const auto before = polled();
    const double following = cpuShareOver(MeasureMs);
    const auto polls = polled() - before;
    f.window->setFollowDevice(false);

    result(QStringLiteral("follow.idle_panel_cpu"), idle * 100.0, QStringLiteral("%core"),
           QStringLiteral("-"));
    result(QStringLiteral("follow.following_cpu"), following * 100.0, QStringLiteral("%core"),
           QStringLiteral("< 1"),
           QStringLiteral("idle panel %1 %core").arg(idle * 100.0, 0, 'f', 3));
    result(QStringLiteral("follow.status_polls"), static_cast<double>(polls),
           QStringLiteral("polls"), QStringLiteral("3 in 5 s"));
    if (!f.window->controller().link().isConnected() || !f.prompts.messages.isEmpty())
        qFatal("the link was lost while following");
    device.kill();
    device.waitForFinished();
    return 0;
}
