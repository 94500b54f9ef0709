/*
 * Shared helpers for the benchmark programs. They set up an offscreen application, start the
 * simulator as a child process and read its port from its output, print RESULT lines, read memory
 * and CPU figures for this process, and pump events until a condition holds. The offscreen
 * application must be created before any window is built, and the simulator must be started before
 * a panel can connect to its port.
 */
#include "bench_common.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace veskar::bench {

std::unique_ptr<QApplication> offscreenApplication(int& argc, char** argv) {
    // Offscreen, on the screen the caller chose if any (bench-summary.sh
    // picks a 1920 x 1080 one).
    if (!qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(QStringLiteral("offscreen")))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The panel's settings, data and log stay out of the operator's folders.
    static QTemporaryDir home;
    // These are set before the QApplication is constructed, so settings and data used after this
    // point go under the temporary folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    return std::make_unique<QApplication>(argc, argv);
}

quint16 startSimulatorProcess(QProcess& device, const QStringList& extra) {
    device.setProcessChannelMode(QProcess::MergedChannels);
    device.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/veskar24-sim"),
                 QStringList{QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                             QStringLiteral("--port"), QStringLiteral("0")} +
                     extra);
    // "veskar24-sim: listening on 127.0.0.1:PORT"
    QByteArray text;
    // The loop ends after 5 s with no new output, or when the process has exited; either way the
    // result is 0.
    while (device.waitForReadyRead(5000)) {
        text += device.readAll();
        const qsizetype at = text.indexOf("listening");
        const qsizetype end = text.indexOf('\n', at);
        // Both "listening" and a newline after it must have arrived. A partial line waits for more
        // output.
        if (at < 0 || end < 0)
            continue;
        const qsizetype colon = text.lastIndexOf(':', end);
        return static_cast<quint16>(text.mid(colon + 1, end - colon - 1).trimmed().toUShort());
    }
    return 0;
}

void result(const QString& name, double value, const QString& unit, const QString& target,
            const QString& baseline) {
    // Spaces in target and baseline become underscores, so each stays one whitespace-separated
    // field for the reading script.
    std::printf("RESULT %s %.3f %s %s %s\n", qPrintable(name), value, qPrintable(unit),
                qPrintable(QString(target).replace(u' ', u'_')),
                qPrintable(QString(baseline).replace(u' ', u'_')));
    // Flushing puts each line on the pipe as soon as it is printed.
    std::fflush(stdout);
}

namespace {
// Gives the first number after the key, e.g. "VmRSS:   12345 kB" gives 12345. Gives -1 when the
// file cannot be opened or no line starts with the key.
long statusField(const char* key) {
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(static_cast<qsizetype>(qstrlen(key)))
                .trimmed()
                .split(' ')
                .first()
                .toLong();
    return -1;
}
} // namespace

long residentKb() {
    return statusField("VmRSS:");
}
long peakResidentKb() {
    return statusField("VmHWM:");
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // For an even count this takes the upper middle: {1,2,3,4} gives 3. An empty set gives 0.
    return values.empty() ? 0.0 : values[values.size() / 2];
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Seconds and microseconds are combined: 2 s and 500000 us give 2.5.
    const auto seconds = [](timeval t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void until(const std::function<bool()>& done) {
    // done is checked again only after events are handled, so a change that posts no event is not
    // seen until the next event arrives.
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace veskar::bench
