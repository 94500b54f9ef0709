/*
 * Reads a yes/no setting strictly: a bool stored in this run, or the exact text "true", turns it
 * on. Any other text is off and logged once per key and value, through a set kept for the whole
 * run.
 */
#include "app/setting_flag.h"

#include "link/event_log.h"

#include <QSet>
#include <QSettings>

namespace veskar {

bool settingFlag(const QSettings& settings, const QString& key, EventLog* log) {
    const QVariant value = settings.value(key);
    if (!value.isValid())
        return false;
    // Set in this run, before the file was read back.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // A value holding commas comes back from QSettings as a string list, so it is joined again to
    // compare and report the text as written.
    const QString text =
        value.typeId() == QMetaType::QString ? value.toString() : value.toStringList().join(u',');
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    static QSet<QString> told;
    const QString said = key + QLatin1Char('=') + text;
    if (log && !told.contains(said)) {
        told.insert(said);
        log->write(Origin::Panel, QStringLiteral("Setting %1 is \u201c%2\u201d, neither true nor "
                                                 "false: taken as false")
                                      .arg(key, text.left(80)));
    }
    return false;
}

} // namespace veskar
