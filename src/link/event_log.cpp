#include "link/event_log.h"

#include <QDir>
#include <QStandardPaths>
#include <QStringBuilder>

#include <algorithm>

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

QString answerTime(std::int64_t ns) {
    // Whole numbers: a double's formatting cost more than the rest of the line.
    const std::int64_t tenths = (std::max<std::int64_t>(ns, 0) + 50'000) / 100'000;
    return QString::number(tenths / 10) % QLatin1Char('.') % QLatin1Char(char('0' + tenths % 10)) %
           QStringLiteral(" ms");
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
    write(originWord(origin) % QStringLiteral(": ") % text);
}

void EventLog::write(const QString& text) {
    runBeforeLine();
    writeAt(now(), text);
}

void EventLog::write(Origin origin, const QStringList& texts) {
    if (texts.isEmpty())
        return;
    runBeforeLine();
    const QDateTime when = now();
    for (const QString& text : texts)
        writeAt(when, originWord(origin) % QStringLiteral(": ") % text);
}

void EventLog::runBeforeLine() {
    if (beforeLine && !m_beforeRunning) {
        m_beforeRunning = true;
        beforeLine();
        m_beforeRunning = false;
    }
}

QString EventLog::stamp(const QDateTime& when) {
    // A full load logs hundreds of lines a second: the date and time are
    // written out once a second, the milliseconds for each line. Read as the
    // stamp shows them (its own date and time of day): turning a local time
    // into milliseconds since the epoch costs a look-up of the time zone.
    const QDate date = when.date();
    const int ms = when.time().msecsSinceStartOfDay();
    const qint64 second = date.toJulianDay() * 86400 + ms / 1000;
    if (second != m_stampSecond || m_stampText.isEmpty()) {
        m_stampSecond = second;
        m_stampText = when.addMSecs(-(ms % 1000)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss."));
    }
    const int milli = ms % 1000;
    QString text;
    text.reserve(m_stampText.size() + 3);
    text += m_stampText;
    text += QLatin1Char(char('0' + milli / 100));
    text += QLatin1Char(char('0' + milli / 10 % 10));
    text += QLatin1Char(char('0' + milli % 10));
    return text;
}

namespace {
// A control character from outside, shown rather than obeyed.
bool isControl(QChar c) {
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7F && u <= 0x9F);
}
} // namespace

void EventLog::writeAt(const QDateTime& when, const QString& text) {
    if (m_panel) {
        m_panel->writeAt(
            when, m_device.isEmpty() ? text : QString(m_device % QStringLiteral(": ") % text));
        return;
    }
    const QString stamped = stamp(when);
    QString line;
    line.reserve(stamped.size() + 1 + text.size());
    line += stamped;
    line += QLatin1Char(' ');
    // One event, one line: a name or a reply may hold a line break. Other
    // control characters from outside (an escape sequence in an OSC address)
    // are shown, not obeyed by the terminal that reads the log. Most lines
    // hold none and are taken whole.
    if (std::none_of(text.begin(), text.end(), isControl)) {
        line += text;
    } else {
        for (QChar c : text) {
            const char16_t u = c.unicode();
            if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
                line += QLatin1Char(' ');
            else if (isControl(c))
                line += QStringLiteral("\\x") +
                        QString::number(u, 16).rightJustified(2, u'0').toUpper();
            else
                line += c;
        }
    }
    // Up to MemoryLines of these stay in memory: keep each at its own size.
    line.squeeze();
    m_lines << line;
    if (m_lines.size() > MemoryLines)
        m_lines.remove(0, m_lines.size() - MemoryLines);
    QByteArray bytes = line.toUtf8();
    bytes += '\n';
    append(bytes);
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
        m_linesSinceSize = SizeReadEvery;
    }
    if (m_linesSinceSize >= SizeReadEvery || m_fileSize + line.size() > FileLimit) {
        m_fileSize = m_file.size();
        m_linesSinceSize = 0;
    }
    if (m_fileSize > 0 && m_fileSize + line.size() > FileLimit) {
        rotate();
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            return;
        m_fileSize = m_file.size();
    }
    if (const qint64 written = m_file.write(line); written > 0)
        m_fileSize += written;
    ++m_linesSinceSize;
}

void EventLog::rotate() {
    m_file.close();
    QFile::remove(rotatedPath(FileCount - 1));
    for (int n = FileCount - 2; n >= 0; --n)
        QFile::rename(rotatedPath(n), rotatedPath(n + 1));
}

} // namespace veskar
