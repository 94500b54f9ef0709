/*
 * Builds the texts a recall reports with; outcomeLines puts them together from a
 * DifferenceOutcome, listing at most `listed` remaining differences and counting the rest.
 */
#include "presets/recall_wording.h"

namespace veskar {

QString counted(std::size_t count, const QString& one, const QString& many) {
    // Only exactly 1 takes the singular, so 0 gives "0 changes".
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? one : many);
}

QString recalledText(std::size_t changes) {
    if (changes == 0)
        return QStringLiteral("Preset recalled: no changes");
    return QStringLiteral("Preset recalled: ") +
           counted(changes, QStringLiteral("change"), QStringLiteral("changes"));
}

QString skippedText(std::size_t skipped) {
    if (skipped == 0)
        return {};
    return skipped == 1
               ? QStringLiteral("1 difference on protected outputs was skipped.")
               : QStringLiteral("%1 differences on protected outputs were skipped.").arg(skipped);
}

QString protectedLoadText() {
    return QStringLiteral(
        "Outputs are protected, so the preset was recalled as changes only, without \"All Off\".");
}

QStringList outcomeLines(const QString& headline, const DifferenceOutcome& outcome,
                         std::size_t listed) {
    QStringList lines;
    if (outcome.left.empty()) {
        lines << headline + QStringLiteral(", the device matches");
    } else {
        lines << headline + QStringLiteral(", but the device still differs:");
        // With listed at 12 and 15 left, twelve lines follow the headline and then "and 3 more";
        // ListedAll lists every one.
        for (std::size_t i = 0; i < outcome.left.size() && i < listed; ++i)
            lines << describe(outcome.left[i], outcome.now);
        if (outcome.left.size() > listed)
            lines << QStringLiteral("and %1 more").arg(outcome.left.size() - listed);
    }
    // The check keeps skippedText's empty string for zero out of the lines.
    if (outcome.skipped > 0)
        lines << skippedText(outcome.skipped);
    return lines;
}

} // namespace veskar
