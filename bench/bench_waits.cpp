// CPU the panel uses while it waits: the two-second connect wait and a
// two-second Pause. A polling loop would use a whole core.
#include "bench_common.h"
#include "bench_panel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>

#include <QCoro/QCoroTask>

int main(int argc, char* argv[]) {
    const auto app = veskar::bench::offscreenApplication(argc, argv);
    veskar::bench::BenchPanel f;
    using veskar::bench::cpuSeconds;
    using veskar::bench::result;

    // A port nothing answers on keeps the whole wait to itself.
    f.window->page().txtPort->setText(QStringLiteral("1"));
    QElapsedTimer clock;
    clock.start();
    double cpu = cpuSeconds();
    f.window->page().cmdConnect->click();
    // The click starts the connect and returns; its wait goes on in the loop.
    veskar::DeviceLink& link = f.window->controller().link();
    QCoro::waitFor(link.waits().until([&link] { return !link.connecting(); }));
    double share = (cpuSeconds() - cpu) / (static_cast<double>(clock.elapsed()) / 1000.0);
    result(QStringLiteral("waits.connect_wait_cpu"), share * 100.0, QStringLiteral("%core"),
           QStringLiteral("< 5"), QStringLiteral("100 for a polling loop"));

    clock.restart();
    cpu = cpuSeconds();
    QCoro::waitFor(link.Pause(2.0));
    share = (cpuSeconds() - cpu) / (static_cast<double>(clock.elapsed()) / 1000.0);
    result(QStringLiteral("waits.pause_cpu"), share * 100.0, QStringLiteral("%core"),
           QStringLiteral("< 5"), QStringLiteral("100 for a polling loop"));
    return 0;
}
