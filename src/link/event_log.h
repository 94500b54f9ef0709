#pragma once

#include <QDateTime>
#include <QFile>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace veskar {

// Who made a change the log tells of.
enum class Origin { Window, CommandLine, Remote, Device, Panel };
QString originWord(Origin origin);
// How long an answer took, as the log words it: "2.1 ms", to the nearest
// tenth, a half up.
QString answerTime(std::int64_t ns);

// Time-stamped lines of what happened on the link and who did it: kept in
// memory for the log window, and appended to a file in the user's data folder
// that rotates at FileLimit bytes, never more than FileCount files.
//
// A device's log writes into the panel's: its lines go to the panel's memory,
// file and window, each naming the device after its stamp ("Stage: window:
// ...") once the device has a name, so a panel of one unnamed device writes
// the lines it always has.
class EventLog : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 FileLimit = 1024 * 1024;
    static constexpr int FileCount = 5;
    // The log window shows this many lines at most, the latest ones.
    static constexpr int MemoryLines = 20000;
    // The file's size is read again after this many lines: another panel
    // appending to the same file may take it past FileLimit by no more than
    // this many of this panel's lines before this one rotates it.
    static constexpr int SizeReadEvery = 64;
    static constexpr const char* FileName = "events.log";

    // An empty folder keeps the lines in memory only.
    explicit EventLog(const QString& folder = {}, QObject* parent = nullptr);
    // A device's log, which the panel's must outlive.
    EventLog(EventLog& panel, const QString& device);

    // The name its lines carry; empty for none.
    void setDevice(const QString& name) { m_device = name; }
    const QString& device() const { return m_device; }

    // "<data folder>/log", the folder the panel writes to.
    static QString defaultFolder();

    QString folder() const { return m_panel ? m_panel->folder() : m_folder; }
    QString filePath() const;
    // Where line `n` (0 = the current file) of the rotation lives.
    QString rotatedPath(int n) const;

    // One line, stamped "yyyy-MM-dd HH:mm:ss.zzz" as it is written: the
    // lines of the file and of the window are in the order of their stamps.
    // A line that tells of something earlier says when in its text ("sent
    // D 1>D 1On, answered in 2.1 ms").
    void write(const QString& text);
    void write(Origin origin, const QString& text);
    // Lines of one moment under one stamp, the clock read once: a load's
    // settled commands come hundreds at a time.
    void write(Origin origin, const QStringList& texts);
    // Runs before each line of this log is written, so that what its writer
    // holds back (the link's settled commands) comes first.
    std::function<void()> beforeLine;

    // The panel's lines, a device's among them.
    const QStringList& lines() const { return m_panel ? m_panel->lines() : m_lines; }

    // Tests give the clock.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

Q_SIGNALS:
    void lineAdded(const QString& line);

private:
    void runBeforeLine();
    void writeAt(const QDateTime& when, const QString& text);
    QString stamp(const QDateTime& when);
    void append(const QByteArray& line);
    void rotate();

    EventLog* m_panel = nullptr;
    QString m_device;
    bool m_beforeRunning = false;
    QString m_folder;
    // The file's size as last read, and the lines appended since: read
    // again now and then (another panel may append to it too), not for
    // every line of a load.
    qint64 m_fileSize = 0;
    int m_linesSinceSize = 0;
    QStringList m_lines;
    QFile m_file;
    qint64 m_stampSecond = 0;
    QString m_stampText;
};

} // namespace veskar
