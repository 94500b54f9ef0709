#include "support/panel_fixture.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace veskar::test {

QList<QWidget*> expectedTabOrder(VESKAR24form& w) {
    QList<QWidget*> expected{w.txtHost, w.txtPort, w.cmdConnect};
    for (int c = 0; c < ChannelsPerSide; ++c)
        expected << w.controls().name(c);
    for (int c = 0; c < ChannelsPerSide; ++c)
        expected << w.controls().gain(c);
    for (int r = ChannelsPerSide; r < NameCount; ++r)
        expected << w.controls().name(r) << w.controls().gain(r);
    expected << w.controls().box(0);
    return expected;
}

PanelFixture::PanelFixture(const sim::Faults& faults, const LinkTimings& timings)
    : timings(timings) {
    device.setFaults(faults);
    if (!device.listen(QHostAddress(QHostAddress::LocalHost), 0))
        qFatal("simulator cannot listen on 127.0.0.1");
    reopenWindow();
    aimAtSimulator();
}

void PanelFixture::reopenWindow() {
    window.reset();
    window = std::make_unique<VESKAR24form>(prompts);
    window->link().setTimings(timings);
}

void PanelFixture::aimAtSimulator() {
    window->txtHost->setText(QStringLiteral("127.0.0.1"));
    window->txtPort->setText(QString::number(device.port()));
}

bool PanelFixture::connectAndLoad() {
    return connectAndLoad(device.port(), 3000);
}

bool PanelFixture::connectAndLoad(quint16 port, int timeoutMs) {
    window->txtHost->setText(QStringLiteral("127.0.0.1"));
    window->txtPort->setText(QString::number(port));
    window->cmdConnect->click();
    return QTest::qWaitFor([this] { return window->controller().reported(); }, timeoutMs);
}

bool PanelFixture::waitForLines(int n, int timeoutMs) {
    return QTest::qWaitFor([this, n] { return device.received().size() >= n; }, timeoutMs);
}

} // namespace veskar::test
