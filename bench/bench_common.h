#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QApplication;

namespace veskar::bench {

// The application of a benchmark that builds the window in this process, on
// the offscreen platform, so no screen is needed and none is drawn to.
std::unique_ptr<QApplication> offscreenApplication(int& argc, char** argv);

// Starts veskar24-sim on 127.0.0.1 in a process of its own, so neither side
// shares an event loop, with its output merged into one channel. Its port, or
// 0 when it did not start.
quint16 startSimulatorProcess(QProcess& device, const QStringList& extra = {});

// One line a benchmark figure, read by scripts/bench-summary.sh:
// RESULT <name> <value> <unit> <target> <baseline or ->
void result(const QString& name, double value, const QString& unit, const QString& target,
            const QString& baseline = QStringLiteral("-"));

// Resident and peak resident memory of this process, in kB.
long residentKb();
long peakResidentKb();
// The middle of a set of timings.
double median(std::vector<double> values);

// CPU time (user and system) this process has used, in seconds.
double cpuSeconds();

// Handles events until done() holds, testing it after each batch and
// sleeping while nothing happens.
void until(const std::function<bool()>& done);

} // namespace veskar::bench
