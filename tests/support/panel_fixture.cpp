/*
 * Builds the window-level test bench: a simulator listening on a free loopback port, a window
 * sharing the fixture's scripted prompts, and helpers that press Connect and poll with
 * QTest::qWaitFor until the link or the simulator reaches a state. The constructor's order
 * matters: the simulator must listen before aimAtSimulator() reads its port, and reopenWindow()
 * must build the window before it is aimed.
 */
#include "support/panel_fixture.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace veskar::test {

// Address, port and Connect come first, then the names of the first ChannelsPerSide channels, then
// their gains, then each remaining channel as name followed by gain, and the grid last.
QList<QWidget*> expectedTabOrder(VESKAR24form& w) {
    QList<QWidget*> expected{w.page().txtHost, w.page().txtPort, w.page().cmdConnect};
    for (int c = 0; c < ChannelsPerSide; ++c)
        expected << w.page().controls().name(c);
    for (int c = 0; c < ChannelsPerSide; ++c)
        expected << w.page().controls().gain(c);
    for (int r = ChannelsPerSide; r < NameCount; ++r)
        expected << w.page().controls().name(r) << w.page().controls().gain(r);
    expected << w.page().controls().grid();
    return expected;
}

QList<QWidget*> tabWalk(VESKAR24form& w) {
    // The walk starts at the address box and stops when Tab comes back to it; the 200 presses
    // bound the loop if the order never returns there.
    w.page().txtHost->setFocus();
    QList<QWidget*> visited{QApplication::focusWidget()};
    for (int i = 0; i < 200; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (QApplication::focusWidget() == w.page().txtHost)
            break;
        visited << QApplication::focusWidget();
    }
    return visited;
}

PanelFixture::PanelFixture(const sim::Faults& faults, const LinkTimings& timings)
    : timings(timings) {
    device.setFaults(faults);
    // Port 0 lets the system choose a free port, which device.port() then reports.
    if (!device.listen(QHostAddress(QHostAddress::LocalHost), 0))
        qFatal("simulator cannot listen on 127.0.0.1");
    reopenWindow();
    aimAtSimulator();
}

void PanelFixture::reopenWindow() {
    window.reset();
    window = std::make_unique<VESKAR24form>(prompts);
    // Every device's: a restart may show another page than the first.
    for (int n = 0; n < window->deviceCount(); ++n)
        window->controller(n).link().setTimings(timings);
}

void PanelFixture::aimAtSimulator() {
    window->page().txtHost->setText(QStringLiteral("127.0.0.1"));
    window->page().txtPort->setText(QString::number(device.port()));
}

bool PanelFixture::pressConnectAndWait(int timeoutMs) {
    window->page().cmdConnect->click();
    const DeviceLink& link = window->controller().link();
    // The wait ends when the connect sequence ends, so true means it ended in time, not that the
    // link connected.
    return QTest::qWaitFor([&link] { return !link.connecting(); }, timeoutMs);
}

bool PanelFixture::connectAndLoad() {
    return connectAndLoad(device.port(), 3000);
}

bool PanelFixture::connectAndLoad(quint16 port, int timeoutMs) {
    window->page().txtHost->setText(QStringLiteral("127.0.0.1"));
    window->page().txtPort->setText(QString::number(port));
    window->page().cmdConnect->click();
    // The wait ends on the controller's reported() flag, so it also covers the time the first
    // status report takes to arrive.
    return QTest::qWaitFor([this] { return window->controller().reported(); }, timeoutMs);
}

bool PanelFixture::waitForLines(int n, int timeoutMs) {
    return QTest::qWaitFor([this, n] { return device.received().size() >= n; }, timeoutMs);
}

} // namespace veskar::test
