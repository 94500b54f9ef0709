// Time from process start to the first painted main window, and peak memory,
// for the panel beside a bare Qt window with the same controls as plain
// widgets (576 check boxes, 48 gain lists, 48 name boxes), in turn.
#include "bench_common.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <vector>

namespace {
struct Run {
    double ms = 0;
    long peakKb = 0;
    int widgets = 0;
};

Run runProbe(const QString& probe, const QStringList& args) {
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // The platform the caller chose (bench-summary.sh picks a 1920 x 1080
    // offscreen screen); the bare offscreen screen is too small for the panel,
    // which would then scroll.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
    }
    QElapsedTimer clock;
    clock.start();
    process.start(probe, args);
    Run run;
    while (process.waitForReadyRead(10000)) {
        while (process.canReadLine()) {
            const QByteArray line = process.readLine().trimmed();
            if (line.startsWith("WIDGETS "))
                run.widgets = line.mid(8).toInt();
            if (line.startsWith("SHOWN ")) {
                run.ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
                run.peakKb = line.mid(6).toLong();
            }
        }
        if (run.peakKb > 0)
            break;
    }
    process.waitForFinished(5000);
    return run;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QString probe = QCoreApplication::applicationDirPath() + QStringLiteral("/startup_probe");
    // Two cores shared with whatever else runs: a spread of several
    // milliseconds a run, so many rounds, after one of each to warm the caches.
    const int rounds = 21;
    runProbe(probe, {QStringLiteral("panel")});
    runProbe(probe, {QStringLiteral("bare")});
    std::vector<double> panelMs, bareMs;
    long panelKb = 0, bareKb = 0;
    int widgets = 0;
    int bareWidgets = 0;
    for (int i = 0; i < rounds; ++i) {
        const Run panel = runProbe(probe, {QStringLiteral("panel")});
        widgets = panel.widgets > 0 ? panel.widgets : widgets;
        const Run bare = runProbe(probe, {QStringLiteral("bare")});
        bareWidgets = bare.widgets;
        panelMs.push_back(panel.ms);
        bareMs.push_back(bare.ms);
        panelKb = std::max(panelKb, panel.peakKb);
        bareKb = std::max(bareKb, bare.peakKb);
    }
    const double p = veskar::bench::median(panelMs), b = veskar::bench::median(bareMs);
    using veskar::bench::result;
    result(QStringLiteral("startup.time_to_first_window"), p, QStringLiteral("ms"),
           QStringLiteral("<= 1.0x bare"),
           QStringLiteral("%1 ms bare (panel %2 widgets, bare %3)")
               .arg(b, 0, 'f', 1)
               .arg(widgets)
               .arg(bareWidgets));
    result(QStringLiteral("startup.ratio_to_bare"), p / b, QStringLiteral("x"),
           QStringLiteral("<= 1.0"));
    result(QStringLiteral("startup.peak_resident"), static_cast<double>(panelKb) / 1024.0,
           QStringLiteral("MB"), QStringLiteral("<= bare"),
           QStringLiteral("%1 MB bare").arg(static_cast<double>(bareKb) / 1024.0, 0, 'f', 1));
    result(QStringLiteral("startup.peak_ratio_to_bare"),
           static_cast<double>(panelKb) / static_cast<double>(bareKb), QStringLiteral("x"),
           QStringLiteral("<= 1.0"));
    return 0;
}
