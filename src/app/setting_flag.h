#pragma once

#include <QString>

class QSettings;

namespace veskar {

class EventLog;

// A yes/no setting is on only when it says "true", as the panel writes it:
// a hand edit ("yes", "1", "off", a stray space, a typo) leaves it off, the
// safe value, and the log says so once for each key and text.
bool settingFlag(const QSettings& settings, const QString& key, EventLog* log);

} // namespace veskar
