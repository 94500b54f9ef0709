#include "support/panel_fixture.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace veskar::test {

PanelFixture::PanelFixture(const sim::Faults& faults) {
    device.setFaults(faults);
    if (!device.listen(QHostAddress(QHostAddress::LocalHost), 0))
        qFatal("simulator cannot listen on 127.0.0.1");
    window = std::make_unique<VESKAR24form>(prompts);
    aimAtSimulator();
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
    return QTest::qWaitFor([this] { return window->Open->isEnabled(); }, timeoutMs);
}

bool PanelFixture::waitForLines(int n, int timeoutMs) {
    return QTest::qWaitFor([this, n] { return device.received().size() >= n; }, timeoutMs);
}

} // namespace veskar::test
