// The panel's resident memory with N devices: the real window, shown on the
// offscreen platform, each device connected to a veskar24-sim process of its
// own on 127.0.0.1 .. 127.0.0.N and past its first report. Prints
// "RESIDENT <VmRSS kB> <VmHWM kB>" and quits.
// Usage: panel_memory_probe N
#include "app/main_window.h"
#include "app/panel_fonts.h"
#include "bench_common.h"
#include "support/scripted_prompts.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <memory>
#include <vector>

int main(int argc, char* argv[]) {
    const auto app = veskar::bench::offscreenApplication(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 1;
    if (count < 1 || count > veskar::DeviceListLimit)
        return 2;
    std::vector<std::unique_ptr<QProcess>> devices;
    std::vector<quint16> ports;
    for (int n = 0; n < count; ++n) {
        devices.push_back(std::make_unique<QProcess>());
        const QString address = QStringLiteral("127.0.0.%1").arg(n + 1);
        ports.push_back(veskar::bench::startSimulatorProcess(*devices.back(),
                                                             {QStringLiteral("--bind"), address}));
        if (ports.back() == 0)
            qFatal("the simulator on %s did not start", qPrintable(address));
    }

    const veskar::FontWarmUp fonts; // as main() does
    veskar::test::ScriptedPrompts prompts;
    veskar::VESKAR24form window(prompts);
    window.page(0).txtHost->setText(QStringLiteral("127.0.0.1"));
    window.show();
    for (int n = 1; n < count; ++n) {
        const QString refused = window.addDevice(
            {QStringLiteral("127.0.0.%1").arg(n + 1), QStringLiteral("Device%1").arg(n + 1)},
            QStringLiteral("Device1"));
        if (!refused.isEmpty())
            qFatal("%s", qPrintable(refused));
    }
    for (int n = 0; n < count; ++n) {
        window.page(n).txtPort->setText(QString::number(ports[static_cast<std::size_t>(n)]));
        window.page(n).cmdConnect->click();
    }
    const bool up = QTest::qWaitFor(
        [&] {
            for (int n = 0; n < count; ++n)
                if (!window.controller(n).reported())
                    return false;
            return true;
        },
        20000);
    if (!up)
        qFatal("not every device connected");
    QTest::qWait(300); // what the first reports leave to paint and free
    std::printf("RESIDENT %ld %ld\n", veskar::bench::residentKb(), veskar::bench::peakResidentKb());
    std::fflush(stdout);
    for (auto& device : devices) {
        device->kill();
        device->waitForFinished();
    }
    return 0;
}
