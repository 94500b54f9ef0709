// A changes-only recall of a preset that differs from the device in 10
// crosspoints and 2 gains, beside the full load of the same preset (627
// commands and its two-second pause) in the same run, against veskar24-sim in
// its own process. The recall's clock runs from choosing the file to the
// message that the device matches. Last, undo and redo of the whole load
// (every route and gain differs) through the panel's one way of sending a
// difference, beside a raw client doing the same round trips.
#include "bench_common.h"
#include "bench_panel.h"
#include "presets/load_preset.h"
#include "presets/preset_file.h"
#include "presets/recall.h"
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

#include <vector>

namespace {

int linesReceived(QProcess& device) {
    device.waitForReadyRead(50);
    return static_cast<int>(device.readAll().count("<- "));
}

// The same commands, each written and its answer read before the next, with
// a report read before and after, as the panel's undo does.
double rawClientMs(quint16 port, const std::vector<std::string>& commands) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    if (!socket.waitForConnected(3000))
        return -1;
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    const auto report = [&] {
        socket.write(veskar::StatusCommand.data(),
                     static_cast<qint64>(veskar::StatusCommand.size()));
        QByteArray text;
        while (!text.endsWith("\nOK\r\n") && socket.waitForReadyRead(1000))
            text += socket.readAll();
    };
    QElapsedTimer clock;
    clock.start();
    report();
    for (const std::string& command : commands) {
        socket.write(command.data(), static_cast<qint64>(command.size()));
        QByteArray answer;
        while (answer.size() < 4 && socket.waitForReadyRead(1000))
            answer += socket.readAll();
    }
    report();
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char* argv[]) {
    const auto app = veskar::bench::offscreenApplication(argc, argv);

    QProcess device;
    const quint16 port =
        veskar::bench::startSimulatorProcess(device, {QStringLiteral("--verbose")});
    if (port == 0)
        return 1;

    veskar::bench::BenchPanel f;
    if (!f.connectAndLoad(port, 5000))
        return 1;

    veskar::PresetSetting preset;
    preset.host = QStringLiteral("127.0.0.1");
    for (int n = 0; n < veskar::NameCount; ++n)
        preset.names[static_cast<std::size_t>(n)] =
            QString::fromStdString(veskar::defaultChannelName(n));
    preset.crosspoints.fill(1);
    preset.gains.fill(0);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("scene.vsk"));
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(veskar::encodePreset(preset));
    }

    QElapsedTimer clock;
    f.prompts.answers << path;
    linesReceived(device);
    clock.start();
    {
        // As the window runs them: a procedure's changes are no steps to undo.
        const veskar::DeviceLink::ProcedureScope procedure(f.window->controller().link());
        QCoro::waitFor(veskar::LoadPreset(f.window->page(), f.window->controller().link(),
                                          f.window->controller().presetSlot()));
    }
    const double fullMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    const int fullCommands = linesReceived(device);

    std::vector<double> recallMs;
    int commands = 0;
    bool matched = true;
    for (int round = 0; round < 5; ++round) {
        // The device drifts from the scene: 10 routes and 2 gains.
        for (int i = 0; i < 10; ++i)
            f.window->page().setCrosspointValue(37 * i + round, 0);
        f.window->page().setGainEntry(3, 12);
        f.window->page().setGainEntry(40, 12);
        if (!QTest::qWaitFor([&] { return !f.window->controller().link().pending().anyPending(); },
                             2000))
            return 1;
        linesReceived(device);
        f.prompts.messages.clear();
        f.prompts.answers << path;
        clock.start();
        {
            const veskar::DeviceLink::ProcedureScope procedure(f.window->controller().link());
            QCoro::waitFor(veskar::RecallChangesOnly(f.window->page(),
                                                     f.window->controller().link(),
                                                     f.window->controller().presetSlot()));
        }
        recallMs.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        commands = linesReceived(device);
        // The outcome is a note on the page; no box.
        matched = matched && f.prompts.messages.isEmpty() &&
                  f.window->page().lastNote().endsWith(QStringLiteral("the device matches"));
    }

    // Undo of the whole load: 576 routes and 48 gains. The panel takes the
    // device from the scene to an empty setting, the raw client takes it back
    // with the same number of round trips, in turn.
    const veskar::MatrixSetting empty;
    const std::vector<std::string> back =
        veskar::recallCommands(veskar::comparePreset(preset, veskar::withMatrix(preset, empty)));
    std::vector<double> undoMs, rawMs;
    std::size_t undoSent = 0;
    for (int round = 0; round < 3; ++round) {
        clock.start();
        const veskar::DeviceLink::ProcedureScope procedure(f.window->controller().link());
        const auto outcome = QCoro::waitFor(
            veskar::sendDifference(f.window->page(), f.window->controller().link(), empty));
        undoMs.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        undoSent = outcome.sent;
        matched = matched && outcome.finished && outcome.left.empty();
        rawMs.push_back(rawClientMs(port, back));
    }
    device.kill();
    device.waitForFinished();

    const double recall = veskar::bench::median(recallMs);
    using veskar::bench::result;
    // Two of them are "status": the fresh read and the check.
    result(QStringLiteral("recall.commands_10_routes_2_gains"), commands, QStringLiteral("count"),
           QStringLiteral("<=_13_+_status_(14)"),
           QStringLiteral("%1 commands full load").arg(fullCommands));
    result(QStringLiteral("recall.time_to_device_matches"), recall, QStringLiteral("ms"),
           QStringLiteral("<_5%_of_full_load"),
           QStringLiteral("%1 ms full load (627 commands + 2 s pause)").arg(fullMs, 0, 'f', 0));
    result(QStringLiteral("recall.share_of_full_load"), 100.0 * recall / fullMs,
           QStringLiteral("%"), QStringLiteral("<_5"));
    const double undo = veskar::bench::median(undoMs), raw = veskar::bench::median(rawMs);
    result(QStringLiteral("undo.full_load_commands"), static_cast<double>(undoSent),
           QStringLiteral("count"), QStringLiteral("the_differences_(624)"),
           QStringLiteral("+ 2 status reads"));
    result(QStringLiteral("undo.full_load_time"), undo, QStringLiteral("ms"),
           QStringLiteral("<=_1.5x_raw_client"),
           QStringLiteral("%1 ms raw client").arg(raw, 0, 'f', 1));
    result(QStringLiteral("undo.ratio_to_raw_client"), undo / raw, QStringLiteral("x"),
           QStringLiteral("<=_1.5"));
    return matched ? 0 : 1;
}
