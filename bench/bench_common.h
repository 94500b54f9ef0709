#pragma once

#include <QString>

namespace veskar::bench {

// One line a benchmark figure, read by scripts/bench-summary.sh:
// RESULT <name> <value> <unit> <target> <baseline or ->
void result(const QString& name, double value, const QString& unit, const QString& target,
            const QString& baseline = QStringLiteral("-"));

// Resident and peak resident memory of this process, in kB.
long residentKb();
long peakResidentKb();
// CPU time (user and system) this process has used, in seconds.
double cpuSeconds();

} // namespace veskar::bench
