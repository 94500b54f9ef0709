// Several devices at once: a full load (627 commands, its closing pause left
// out) on one device alone, then on each of two devices at once, each a
// coroutine awaiting its own device, against two veskar24-sim processes on
// 127.0.0.1 and 127.0.0.2: first with each answer 1 ms late, as a device
// across a network answers, then answered at once, where the two loads share
// one thread's time and the figure shows the panel's own cost. Then the
// resident memory each further device takes in the real panel.
#include "bench_common.h"
#include "control/device_controller.h"
#include "presets/load_preset.h"
#include "settings/panel_settings.h"
#include "support/linked_panel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroTask>

#include <memory>
#include <utility>
#include <vector>

namespace {

using namespace veskar;

// The product's timings, but for the load's closing pause, which is left out.
constexpr LinkTimings NoClosingPause{.loadPauseMs = 0};

struct Device {
    Device(const QString& address, quint16 port, EventLog& log, PanelSettings& settings)
        : panel(port), control(panel, log, settings) {
        panel.host = address;
        panel.attach(control.link());
        control.link().setTimings(NoClosingPause);
    }
    bool connect() {
        control.connectToDevice();
        return QTest::qWaitFor([this] { return control.reported(); }, 10000);
    }
    // As the window runs it, the load's own changes no steps of their own.
    QCoro::Task<bool> load(QString path) {
        const DeviceLink::ProcedureScope procedure(control.link());
        const bool loaded = co_await LoadPresetFile(panel, control.link(), control.presetSlot(),
                                                    std::move(path), PresetAddress::Keep);
        co_return loaded;
    }
    test::LinkedPanel panel;
    DeviceController control;
};

QByteArray fullPreset() {
    QByteArray bytes = "127.0.0.1\r\n";
    for (int n = 0; n < NameCount; ++n)
        bytes += QByteArray::fromStdString(defaultChannelName(n)) + "\r\n";
    for (int k = 0; k < CrosspointCount; ++k)
        bytes += " 1\r\n";
    for (int g = 0; g < GainCount; ++g)
        bytes += " 0\r\n";
    return bytes;
}

// Awaits each load in turn (the others go on meanwhile): true when every one
// ran to its end.
bool allLoaded(std::vector<QCoro::Task<bool>>& loads) {
    bool all = true;
    for (QCoro::Task<bool>& load : loads) {
        try {
            all = QCoro::waitFor(load) && all;
        } catch (...) {
            all = false;
        }
    }
    return all;
}

double msSince(const QElapsedTimer& clock) {
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// Medians of one load alone and of two at once, rounds interleaved.
std::pair<double, double> loadTimes(Device& stage, Device& foh, const QString& path, int rounds,
                                    bool& finished) {
    std::vector<double> aloneMs, togetherMs;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        std::vector<QCoro::Task<bool>> alone;
        alone.push_back(stage.load(path));
        finished = allLoaded(alone) && finished;
        aloneMs.push_back(msSince(clock));
        clock.start();
        std::vector<QCoro::Task<bool>> together;
        together.push_back(stage.load(path));
        together.push_back(foh.load(path));
        finished = allLoaded(together) && finished;
        togetherMs.push_back(msSince(clock));
    }
    return {bench::median(aloneMs), bench::median(togetherMs)};
}

void report(const QString& name, std::pair<double, double> times, const QString& target) {
    const auto [alone, together] = times;
    bench::result(name + QStringLiteral("_two_at_once"), together, QStringLiteral("ms"),
                  target == QStringLiteral("-") ? target : target + QStringLiteral("x one alone"),
                  QStringLiteral("%1 ms one alone").arg(alone, 0, 'f', 1));
    bench::result(name + QStringLiteral("_ratio"), together / alone, QStringLiteral("x"), target);
}

// Two simulators, each answering `ackDelayMs` late, and a device on each.
struct Pair {
    Pair(const QString& ackDelayMs, EventLog& log, PanelSettings& settings) {
        const QStringList late{QStringLiteral("--ack-delay"), ackDelayMs};
        const quint16 firstPort = bench::startSimulatorProcess(first, late);
        secondPort = bench::startSimulatorProcess(
            second, late + QStringList{QStringLiteral("--bind"), QStringLiteral("127.0.0.2")});
        if (firstPort == 0 || secondPort == 0)
            return;
        stage = std::make_unique<Device>(QStringLiteral("127.0.0.1"), firstPort, log, settings);
        foh = std::make_unique<Device>(QStringLiteral("127.0.0.2"), secondPort, log, settings);
        up = stage->connect() && foh->connect();
    }
    ~Pair() {
        for (Device* device : {stage.get(), foh.get()})
            if (device)
                device->control.closing();
        for (QProcess* device : {&first, &second}) {
            device->kill();
            device->waitForFinished();
        }
    }
    QProcess first, second;
    quint16 secondPort = 0;
    std::unique_ptr<Device> stage, foh;
    bool up = false;
};

} // namespace

int main(int argc, char* argv[]) {
    const auto app = bench::offscreenApplication(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("full.vsk"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(fullPreset()) <= 0)
            return 1;
    }
    EventLog log(dir.path());
    PanelSettings settings;
    bool finished = true;
    {
        Pair late(QStringLiteral("1"), log, settings);
        if (!late.up)
            return 1;
        report(QStringLiteral("devices.full_load_answers_1ms_late"),
               loadTimes(*late.stage, *late.foh, path, 3, finished), QStringLiteral("<= 1.2"));
    }
    Pair pair(QStringLiteral("0"), log, settings);
    if (!pair.up)
        return 1;
    report(QStringLiteral("devices.full_load_answers_at_once"),
           loadTimes(*pair.stage, *pair.foh, path, 9, finished), QStringLiteral("-"));

    // What a device costs the panel: the real window's resident memory with
    // 1, 2 and 16 devices, each in a process of its own (a probe), each
    // device connected to a simulator of its own.
    const auto resident = [](int devices) {
        std::vector<double> kb;
        for (int round = 0; round < 3; ++round) {
            QProcess probe;
            probe.start(QCoreApplication::applicationDirPath() +
                            QStringLiteral("/panel_memory_probe"),
                        {QString::number(devices)});
            if (!probe.waitForFinished(60000) || probe.exitCode() != 0)
                qFatal("panel_memory_probe %d failed", devices);
            const QByteArray out = probe.readAllStandardOutput();
            const qsizetype at = out.indexOf("RESIDENT ");
            if (at >= 0)
                kb.push_back(out.mid(at + 9).split(' ').first().toDouble());
        }
        return bench::median(kb);
    };
    const double one = resident(1), two = resident(2), sixteen = resident(16);
    bench::result(QStringLiteral("devices.panel_resident_per_added_device"),
                  (sixteen - one) / 15 / 1024, QStringLiteral("MB"), QStringLiteral("<= 0.5"),
                  QStringLiteral("%1 / %2 / %3 MB with 1 / 2 / 16")
                      .arg(one / 1024, 0, 'f', 1)
                      .arg(two / 1024, 0, 'f', 1)
                      .arg(sixteen / 1024, 0, 'f', 1));
    return finished ? 0 : 1;
}
