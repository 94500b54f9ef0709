#pragma once

// veskar24ctl run as a script runs it, against a simulator on 127.0.0.1
// that this thread serves meanwhile.
#include "sim/device_simulator.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTimer>

#include <memory>

namespace veskar::test {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
    qint64 ms = 0;
};

// Runs the client as a script would, while this thread serves the simulator;
// `input` is its whole stdin.
inline Run ctl(const QStringList& arguments, const QByteArray& input = {},
               const QString& inputFile = {},
               const QString& program = QStringLiteral(VESKAR24CTL)) {
    QProcess process;
    if (!inputFile.isEmpty())
        process.setStandardInputFile(inputFile);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("VESKAR24_HOST"));
    process.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    if (inputFile.isEmpty()) {
        process.write(input);
        process.closeWriteChannel();
    }
    // Served by an event loop that wakes for each line: waiting in slices
    // would cost every command the slice.
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    Run run;
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.ms = clock.elapsed();
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// A device with the given faults, listening on 127.0.0.1.
inline std::unique_ptr<sim::DeviceSimulator> startDevice(const sim::Faults& faults = {}) {
    auto device = sim::DeviceSimulator::onLoopback(faults);
    if (!device)
        qFatal("simulator cannot listen on 127.0.0.1");
    return device;
}

inline QStringList at(const sim::DeviceSimulator& device, QStringList arguments) {
    return QStringList{QStringLiteral("--host"), QStringLiteral("127.0.0.1"),
                       QStringLiteral("--port"), QString::number(device.port())} +
           arguments;
}

} // namespace veskar::test
