// Several devices at once: a full load (627 commands, its closing pause left
// out) on one device alone, then on each of two devices at once, each on a
// stack of its own, against two veskar24-sim processes on 127.0.0.1 and
// 127.0.0.2: first with each answer 1 ms late, as a device across a network
// answers, then answered at once, where the two loads share one thread's
// time and the figure shows the panel's own cost. Then the memory each
// further device takes below the window (its controller, link, connection
// and a load's stack).
#include "bench_common.h"
#include "control/device_controller.h"
#include "link/procedure_stacks.h"
#include "presets/load_preset.h"
#include "settings/panel_settings.h"
#include "support/linked_panel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <utility>
#include <vector>

namespace {

using namespace veskar;

constexpr LinkTimings NoClosingPause{.connectWaitMs = 200, .loadPauseMs = 0};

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
    bool load(const QString& path) {
        const DeviceLink::ProcedureScope procedure(control.link());
        return LoadPresetFile(panel, control.link(), control.presetSlot(), path,
                              PresetAddress::Keep);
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
        finished = stage.load(path) && finished;
        aloneMs.push_back(msSince(clock));
        clock.start();
        for (const ProcedureEnd& end :
             ProcedureStacks::runAtOnce({[&] { finished = stage.load(path) && finished; },
                                         [&] { finished = foh.load(path) && finished; }}))
            finished = !end.threw && finished;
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

    // Four more devices on the second simulator, each connected and loaded
    // once (all at once), beside the two already there.
    constexpr int Added = 4;
    const long before = bench::residentKb();
    std::vector<std::unique_ptr<Device>> more;
    std::vector<ProcedureStacks::Procedure> loads;
    for (int i = 0; i < Added; ++i) {
        more.push_back(
            std::make_unique<Device>(QStringLiteral("127.0.0.2"), pair.secondPort, log, settings));
        finished = more.back()->connect() && finished;
        loads.push_back([&finished, &path, device = more.back().get()] {
            finished = device->load(path) && finished;
        });
    }
    ProcedureStacks::runAtOnce(loads);
    const long after = bench::residentKb();
    bench::result(QStringLiteral("devices.memory_per_added_device"),
                  static_cast<double>(after - before) / Added, QStringLiteral("kB"),
                  QStringLiteral("-"), QStringLiteral("%1 kB resident with two").arg(before));
    for (auto& device : more)
        device->control.closing();
    return finished ? 0 : 1;
}
