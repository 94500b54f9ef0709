#pragma once

#include <QString>

namespace veskar {

// Two lines joined by a carriage return alone, as the panel has always shown
// it, then where the panel keeps the operator's settings and its log.
QString aboutText(const QString& settingsFile, const QString& logFolder);

} // namespace veskar
