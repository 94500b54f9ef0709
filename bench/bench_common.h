#pragma once

#include <QString>

#include <vector>

namespace veskar::bench {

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

} // namespace veskar::bench
