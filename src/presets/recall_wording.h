#pragma once

#include "presets/recall_pipeline.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <limits>

namespace veskar {

// How a recall reports, in the window and in scripts alike.

// "1 difference", "8 differences": a count with its noun, singular for one.
QString counted(std::size_t count, const QString& one, const QString& many);

// "Preset recalled: no changes", "... 1 change", "... 3 changes": how a
// recall's report begins.
QString recalledText(std::size_t changes);

// "1 difference on protected outputs was skipped.", or empty for none.
QString skippedText(std::size_t skipped);

// Why a full load ran as the changes only.
QString protectedLoadText();

// The window lists this many differences and counts the rest; a script
// gets every one.
inline constexpr std::size_t ListedInWindow = 12;
inline constexpr std::size_t ListedAll = std::numeric_limits<std::size_t>::max();

// "<headline>, the device matches", or "<headline>, but the device still
// differs:" and a line for each difference (at most `listed`, then "and 3
// more"); then the differences a protected output kept, if any.
QStringList outcomeLines(const QString& headline, const DifferenceOutcome& outcome,
                         std::size_t listed);

} // namespace veskar
