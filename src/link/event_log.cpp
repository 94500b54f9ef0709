#include "link/event_log.h"

#include <QDir>
#include <QStandardPaths>

namespace veskar {

QString originWord(Origin origin) {
    switch (origin) {
    case Origin::Window:
        return QStringLiteral("window");
    case Origin::CommandLine:
        return QStringLiteral("command line");
    case Origin::Remote:
        return QStringLiteral("remote");
    case Origin::Device:
        return QStringLiteral("device");
    case Origin::Panel:
        return QStringLiteral("panel");
    }
    return {};
}

EventLog::EventLog(const QString& folder, QObject* parent) : QObject(parent), m_folder(folder) {}

EventLog::EventLog(EventLog& panel, const QString& device) : m_panel(&panel), m_device(device) {
    // The panel's clock, which tests may set after the devices exist.
    now = [&panel] { return panel.now(); };
}

QString EventLog::defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
           QStringLiteral("/log");
}

QString EventLog::filePath() const {
    return rotatedPath(0);
}

QString EventLog::rotatedPath(int n) const {
    if (folder().isEmpty())
        return {};
    const QString base = folder() + QLatin1Char('/') + QLatin1String(FileName);
    return n == 0 ? base : base + QLatin1Char('.') + QString::number(n);
}

void EventLog::write(Origin origin, const QString& text) {
    write(originWord(origin) + QStringLiteral(": ") + text);
}

void EventLog::write(Origin origin, const QString& text, const QDateTime& when) {
    writeAt(when, originWord(origin) + QStringLiteral(": ") + text);
}

void EventLog::write(const QString& text) {
    writeAt(now(), text);
}

QString EventLog::stamp(const QDateTime& when) {
    // A full load logs hundreds of lines a second: the date and time are
    // written out once a second, the milliseconds for each line.
    const qint64 ms = when.toMSecsSinceEpoch();
    const qint64 second = ms - ms % 1000;
    if (second != m_stampSecond || m_stampText.isEmpty()) {
        m_stampSecond = second;
        m_stampText = when.addMSecs(second - ms).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss."));
    }
    const int milli = int(ms - second);
    QString text = m_stampText;
    text += QLatin1Char(char('0' + milli / 100));
    text += QLatin1Char(char('0' + milli / 10 % 10));
    text += QLatin1Char(char('0' + milli % 10));
    return text;
}

void EventLog::writeAt(const QDateTime& when, const QString& text) {
    if (m_panel) {
        m_panel->writeAt(when, m_device.isEmpty() ? text : m_device + QStringLiteral(": ") + text);
        return;
    }
    QString line = stamp(when) + QLatin1Char(' ');
    line.reserve(line.size() + text.size());
    // One event, one line: a name or a reply may hold a line break. Other
    // control characters from outside (an escape sequence in an OSC address)
    // are shown, not obeyed by the terminal that reads the log.
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            line += QLatin1Char(' ');
        else if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            line +=
                QStringLiteral("\\x") + QString::number(u, 16).rightJustified(2, u'0').toUpper();
        else
            line += c;
    }
    // Up to MemoryLines of these stay in memory: keep each at its own size.
    line.squeeze();
    m_lines << line;
    if (m_lines.size() > MemoryLines)
        m_lines.remove(0, m_lines.size() - MemoryLines);
    append(line.toUtf8() + '\n');
    Q_EMIT lineAdded(line);
}

void EventLog::append(const QByteArray& line) {
    if (m_folder.isEmpty())
        return;
    if (!m_file.isOpen()) {
        QDir().mkpath(m_folder);
        m_file.setFileName(filePath());
        // A log that cannot be written must never stop the panel.
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            return;
    }
    if (m_file.size() > 0 && m_file.size() + line.size() > FileLimit) {
        rotate();
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            return;
    }
    m_file.write(line);
}

void EventLog::rotate() {
    m_file.close();
    QFile::remove(rotatedPath(FileCount - 1));
    for (int n = FileCount - 2; n >= 0; --n)
        QFile::rename(rotatedPath(n), rotatedPath(n + 1));
}

} // namespace veskar
