// Loading a full preset (every crosspoint on, every gain changed: 627
// commands) against the simulator, beside a plain blocking client doing the
// same round trips on a raw socket. The load's final two-second pause is left
// out: the clock stops when "status" goes out.
#include "bench_common.h"
#include "bench_panel.h"
#include "presets/load_preset.h"
#include "protocol/commands.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <vector>

namespace {

// The window's link, with the clock stopped at "status" and no final pause.
class TimedChannel : public veskar::DeviceChannel {
public:
    // The wrapped link must outlive this object. Every call except send and Pause passes straight
    // through to it.
    explicit TimedChannel(veskar::DeviceChannel& link) : m_link(link) {}
    bool isConnected() const override { return m_link.isConnected(); }
    // The time is taken before the status command goes out, so the figure covers every earlier
    // command but not the status round trip.
    bool send(std::string_view command) override {
        if (command == veskar::StatusCommand)
            statusAtNs = clock.nsecsElapsed();
        return m_link.send(command);
    }
    void startWatchdog() override { m_link.startWatchdog(); }
    QCoro::Task<bool> AckWait() override { return m_link.AckWait(); }
    // Each pause the load asks for ends at once with true, so no pause adds to the time.
    QCoro::Task<bool> Pause(double) override { co_return true; }
    const veskar::LinkTimings& timings() const override { return m_link.timings(); }
    QCoro::Task<bool> ReportWait() override { return m_link.ReportWait(); }

    // The caller starts the clock before the load. statusAtNs stays 0 if no status command is
    // sent.
    QElapsedTimer clock;
    qint64 statusAtNs = 0;

private:
    veskar::DeviceChannel& m_link;
};

// Builds the preset text with CRLF line ends: a host line, the default channel names, every
// crosspoint " 1", then every gain " 0".
QByteArray fullPreset() {
    QByteArray bytes = "127.0.0.1\r\n";
    for (int n = 0; n < veskar::NameCount; ++n)
        bytes += QByteArray::fromStdString(veskar::defaultChannelName(n)) + "\r\n";
    for (int k = 0; k < veskar::CrosspointCount; ++k)
        bytes += " 1\r\n";
    for (int g = 0; g < veskar::GainCount; ++g)
        bytes += " 0\r\n";
    return bytes;
}

// The same 627 commands, each written and its answer read before the next.
double rawClientMs(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    // Gives -1 when the connection does not open within 3 s.
    if (!socket.waitForConnected(3000))
        return -1;
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // The list is all-off, all-zero, then each crosspoint on and each gain at "+12", one round
    // trip apiece.
    std::vector<std::string> commands{std::string(veskar::AllOffCommand),
                                      std::string(veskar::AllZeroCommand)};
    for (int k = 0; k < veskar::CrosspointCount; ++k)
        commands.push_back(veskar::CrosspointCommand(k, 1));
    for (int g = 0; g < veskar::GainCount; ++g)
        commands.push_back(veskar::GainCommand(g, "+12"));
    QElapsedTimer clock;
    clock.start();
    for (const std::string& command : commands) {
        socket.write(command.data(), static_cast<qint64>(command.size()));
        QByteArray answer;
        // An answer counts as in once at least 4 bytes have arrived. A second without data moves
        // on to the next command.
        while (answer.size() < 4 && socket.waitForReadyRead(1000))
            answer += socket.readAll();
    }
    // The clock stops before status, as the panel's clock does.
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    // Status is still sent and its report read up to "OK\r\n", but that time is not counted.
    socket.write(veskar::StatusCommand.data(), static_cast<qint64>(veskar::StatusCommand.size()));
    QByteArray report;
    while (!report.endsWith("OK\r\n") && socket.waitForReadyRead(1000))
        report += socket.readAll();
    return ms;
}

} // namespace

int main(int argc, char* argv[]) {
    const auto app = veskar::bench::offscreenApplication(argc, argv);

    QProcess device;
    const quint16 port = veskar::bench::startSimulatorProcess(device);
    if (port == 0)
        return 1;

    veskar::bench::BenchPanel f;
    if (!f.connectAndLoad(port, 5000))
        return 1;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("full.vsk"));
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(fullPreset());
    }
    std::vector<double> panelMs, rawMs;
    for (int round = 0; round < 5; ++round) {
        // A new channel each round resets statusAtNs to 0 while wrapping the same window link.
        TimedChannel channel(f.window->controller().link());
        // The path is queued for the file prompt that the load raises.
        f.prompts.answers << path;
        channel.clock.start();
        // As the window runs it: the load's own changes are no steps to undo.
        const veskar::DeviceLink::ProcedureScope procedure(f.window->controller().link());
        QCoro::waitFor(
            veskar::LoadPreset(f.window->page(), channel, f.window->controller().presetSlot()));
        // Nanoseconds become milliseconds: 1234000000 ns gives 1234 ms.
        panelMs.push_back(static_cast<double>(channel.statusAtNs) / 1e6);
        QTest::qWait(300); // let the report in
        // The raw client opens its own connection to the same simulator after each panel round, so
        // the two kinds of run alternate.
        rawMs.push_back(rawClientMs(port));
    }
    device.kill();
    device.waitForFinished();
    // With 5 rounds each, the median is the third value once sorted.
    const double p = veskar::bench::median(panelMs), r = veskar::bench::median(rawMs);
    using veskar::bench::result;
    result(QStringLiteral("preset.full_load_627_commands"), p, QStringLiteral("ms"),
           QStringLiteral("<= 1.3x raw client"),
           QStringLiteral("%1 ms raw client").arg(r, 0, 'f', 1));
    // A panel time of 130 ms against 100 ms raw gives 1.3, the edge of the target.
    result(QStringLiteral("preset.ratio_to_raw_client"), p / r, QStringLiteral("x"),
           QStringLiteral("<= 1.3"));
    // The run fails if the scripted prompts recorded any message during the rounds.
    return f.prompts.messages.isEmpty() ? 0 : 1;
}
