// Remote control: from an OSC route message leaving a controller's socket to
// the device receiving its command, through liblo, the checks, the control
// and the link, on loopback (1,000 messages, one at a time, each answered
// before the next). Beside it in the same run, the operator's own change of
// the same box, from the change to the device receiving its command.
#include "app/remote_bridge.h"
#include "bench_common.h"
#include "bench_panel.h"
#include "remote/osc_codec.h"
#include "remote/osc_dispatch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace {

using namespace veskar;

constexpr int Samples = 1000;

double percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    return values[at];
}

// Runs `change` (which makes the panel send one command) and waits until the
// device has it and the panel has its answer: the time to the device, in ms.
template <typename Change> double timeToDevice(bench::BenchPanel& f, const Change& change) {
    QElapsedTimer clock;
    double ms = -1;
    QEventLoop loop;
    const auto connection =
        QObject::connect(&f.device, &sim::DeviceSimulator::lineReceived, &loop, [&] {
            if (ms < 0)
                ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            loop.quit();
        });
    clock.start();
    change();
    if (ms < 0)
        loop.exec();
    QObject::disconnect(connection);
    while (f.window->controller().link().Timer1().isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return ms;
}

} // namespace

int main(int argc, char* argv[]) {
    const auto app = bench::offscreenApplication(argc, argv);
    bench::BenchPanel f;
    if (!f.connectAndLoad())
        return 1;
    if (!f.window->remote().apply({true, 0, false}).isEmpty())
        return 1;

    const int controller = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in panel{};
    panel.sin_family = AF_INET;
    panel.sin_port = htons(f.window->remote().port());
    panel.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::vector<std::vector<char>> messages;
    for (int on = 0; on < 2; ++on)
        messages.push_back(remote::encodeOsc(
            {"/veskar24/route",
             {remote::OscArgument::string("d12"), remote::OscArgument::string("a3"),
              remote::OscArgument::integer(1 - on)}}));

    std::vector<double> remoteMs;
    std::vector<double> clickMs;
    for (int n = 0; n < Samples; ++n) {
        const std::vector<char>& message = messages[static_cast<std::size_t>(n % 2)];
        remoteMs.push_back(timeToDevice(f, [&] {
            ::sendto(controller, message.data(), message.size(), 0,
                     reinterpret_cast<const sockaddr*>(&panel), sizeof panel);
        }));
        clickMs.push_back(
            timeToDevice(f, [&] { f.window->page().setCrosspointValue(0, 1 - n % 2); }));
    }
    ::close(controller);

    bench::result(QStringLiteral("remote.osc_to_command_median"), bench::median(remoteMs),
                  QStringLiteral("ms"), QStringLiteral("<_2_ms"),
                  QStringLiteral("operator_change_%1_ms").arg(bench::median(clickMs), 0, 'f', 3));
    bench::result(
        QStringLiteral("remote.osc_to_command_p99"), percentile(remoteMs, 0.99),
        QStringLiteral("ms"), QStringLiteral("-"),
        QStringLiteral("operator_change_%1_ms").arg(percentile(clickMs, 0.99), 0, 'f', 3));
    return 0;
}
