#include "bench_panel.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace veskar::bench {

BenchPanel::BenchPanel(const sim::Faults& faults) {
    device.setFaults(faults);
    if (!device.listen(QHostAddress(QHostAddress::LocalHost), 0))
        qFatal("simulator cannot listen on 127.0.0.1");
    window = std::make_unique<VESKAR24form>(prompts);
    // The links start on the product's timings; set them all the same, so a
    // figure here never rests on another default.
    for (int n = 0; n < window->deviceCount(); ++n)
        window->controller(n).link().setTimings(LinkTimings{});
    // Never the default address: the simulator here until told otherwise.
    window->page().txtHost->setText(QStringLiteral("127.0.0.1"));
    window->page().txtPort->setText(QString::number(device.port()));
}

bool BenchPanel::connectAndLoad(int timeoutMs) {
    return connectAndLoad(device.port(), timeoutMs);
}

bool BenchPanel::connectAndLoad(quint16 port, int timeoutMs) {
    window->page().txtHost->setText(QStringLiteral("127.0.0.1"));
    window->page().txtPort->setText(QString::number(port));
    window->page().cmdConnect->click();
    return QTest::qWaitFor([this] { return window->controller().reported(); }, timeoutMs);
}

} // namespace veskar::bench
