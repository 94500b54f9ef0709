/*
 * Writes the channel names as CSV under a header line, one record per name: kind, channel number,
 * channel token and name. Reading checks the size, strips a UTF-8 byte order mark and decodes
 * strictly. It then splits records with CsvSplitter and validates the header and every record,
 * refusing at the first fault with its line. The result maps gain selectors to names, and channels
 * the file leaves out are simply absent from the map.
 */
#include "presets/names_csv.h"

#include <QStringDecoder>
#include <QStringList>

#include <string>
#include <vector>

namespace veskar {
namespace {

// The same token is written out and is compared case-insensitively on reading.
QString tokenOf(int channel) {
    return QString::fromStdString(channelText(channel, ChannelStyle::Report));
}

QByteArray field(const QString& text) {
    // Quoted where a reader could take it apart, or trim what a name keeps.
    const bool quote = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
                       text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) ||
                       text.startsWith(QLatin1Char(' ')) || text.endsWith(QLatin1Char(' '));
    if (!quote)
        return text.toUtf8();
    QString quoted = text;
    // Inner quotes are doubled, so a"b is written as "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return '"' + quoted.toUtf8() + '"';
}

// C0 controls, DEL and the C1 range; a name holding a tab or line break is refused even when
// quoted.
bool isControl(QChar c) {
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7F && u <= 0x9F);
}

struct Record {
    // The line on which the record starts, counting line breaks inside quoted fields.
    int line = 0;
    std::vector<QString> fields;
};

// Splits RFC 4180 records; LF alone also ends one. Fails with the line of a
// malformed quote.
class CsvSplitter {
public:
    // Holds a reference, so the text must outlive the splitter.
    explicit CsvSplitter(const QString& text) : m_text(text) {}

    // False at the end of the text or on a fault (problem() then says which).
    bool next(Record& record) {
        // Reset first so a failed call leaves no fields from the previous record.
        record = Record{};
        if (m_at >= m_text.size())
            return false;
        record.line = m_recordLine = m_line;
        QString current;
        bool quoted = false;
        bool wasQuoted = false;
        while (m_at < m_text.size()) {
            const QChar c = m_text.at(m_at++);
            if (quoted) {
                if (c == QLatin1Char('"')) {
                    // Inside quotes, a doubled quote is one literal quote, and a single quote
                    // closes the field.
                    if (m_at < m_text.size() && m_text.at(m_at) == QLatin1Char('"')) {
                        current += c;
                        ++m_at;
                    } else {
                        quoted = false;
                    }
                    continue;
                }
                // Line breaks inside quotes are counted so that later records report the line an
                // editor shows.
                if (c == QLatin1Char('\n'))
                    ++m_line;
                current += c;
                continue;
            }
            if (c == QLatin1Char('"')) {
                // A quote may only open an empty field, and a second quote after the closing one
                // is refused, so "a"b" fails.
                if (!current.isEmpty() || wasQuoted)
                    return fail(
                        QStringLiteral("a quote inside a field that does not start with one"));
                quoted = wasQuoted = true;
                continue;
            }
            if (c == QLatin1Char(',')) {
                record.fields.push_back(current);
                current.clear();
                wasQuoted = false;
                continue;
            }
            // A lone CR not followed by LF falls through and becomes text of the field.
            if (c == QLatin1Char('\r') && m_at < m_text.size() &&
                m_text.at(m_at) == QLatin1Char('\n'))
                continue; // CR LF: the LF ends it
            if (c == QLatin1Char('\n')) {
                ++m_line;
                record.fields.push_back(current);
                return true;
            }
            // After a closing quote, only a comma or a line end may follow.
            if (wasQuoted)
                return fail(QStringLiteral("text after a quoted field's closing quote"));
            current += c;
        }
        if (quoted)
            return fail(QStringLiteral("a quoted field is not closed"));
        // A last record with no trailing line break is still returned; a trailing break ends the
        // text instead, so no empty record follows it.
        record.fields.push_back(current);
        return true;
    }
    const QString& problem() const { return m_problem; }
    int problemLine() const { return m_problemLine; }

private:
    bool fail(const QString& problem) {
        m_problem = problem;
        m_problemLine = m_recordLine; // where the record starts, as an editor shows it
        // Moving to the end makes the next call return false, so the caller's loop stops and reads
        // problem().
        m_at = m_text.size();
        return false;
    }

    const QString& m_text;
    qsizetype m_at = 0;
    int m_line = 1;
    int m_recordLine = 1;
    QString m_problem;
    int m_problemLine = 0;
};

NamesCsvRead refused(int line, const QString& problem) {
    NamesCsvRead read;
    read.line = line;
    read.problem = problem;
    return read;
}

// A record is blank when it is one field of only whitespace; ", " is two fields and so is not
// blank.
bool blank(const Record& record) {
    return record.fields.size() == 1 && record.fields.front().trimmed().isEmpty();
}

} // namespace

QByteArray namesToCsv(const std::array<QString, NameCount>& names) {
    QByteArray csv = QByteArray(NamesCsvHeader) + "\r\n";
    for (int n = 0; n < NameCount; ++n) {
        const int channel = gainChannel(n);
        // Written in selector order, each line ending in CR LF.
        csv += gainSide(n) == Side::Input ? "input," : "output,";
        csv += QByteArray::number(channel) + ',' + tokenOf(channel).toUtf8() + ',';
        csv += field(names[static_cast<std::size_t>(n)]) + "\r\n";
    }
    return csv;
}

NamesCsvRead readNamesCsv(const QByteArray& bytes) {
    // The size is checked before any decoding is done.
    if (bytes.size() > NamesCsvByteLimit)
        return refused(
            0, QStringLiteral("the file is larger than %1 KiB").arg(NamesCsvByteLimit / 1024));
    QByteArray body = bytes;
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(body);
    // Invalid UTF-8 is refused rather than replaced.
    if (decoder.hasError())
        return refused(0, QStringLiteral("the file is not UTF-8 text"));

    CsvSplitter splitter(text);
    Record record;
    bool headerSeen = false;
    std::map<int, QString> names;
    std::map<int, int> lineOf;
    while (splitter.next(record)) {
        // Blank lines are skipped anywhere, including before the header.
        if (blank(record))
            continue;
        if (!headerSeen) {
            QStringList header;
            for (const QString& f : record.fields)
                header << f.trimmed().toLower();
            if (header.join(QLatin1Char(',')) != QLatin1String(NamesCsvHeader))
                return refused(record.line,
                               QStringLiteral("the first line must be \"%1\"").arg(NamesCsvHeader));
            headerSeen = true;
            continue;
        }
        // A name that contains a comma must be quoted, or it splits into extra fields.
        if (record.fields.size() != 4)
            return refused(record.line,
                           QStringLiteral("expected 4 fields, found %1").arg(record.fields.size()));
        const QString kind = record.fields[0].trimmed().toLower();
        if (kind != QLatin1String("input") && kind != QLatin1String("output"))
            return refused(
                record.line,
                QStringLiteral("unknown kind \"%1\", not input or output").arg(record.fields[0]));
        bool number = false;
        const int channel = record.fields[1].trimmed().toInt(&number);
        if (!number || channel < 1 || channel > ChannelsPerSide)
            return refused(record.line,
                           QStringLiteral("unknown channel \"%1\"").arg(record.fields[1]));
        const QString token = record.fields[2].trimmed();
        // An empty token is accepted; a token that is given must match the channel's own.
        if (!token.isEmpty() && token.compare(tokenOf(channel), Qt::CaseInsensitive) != 0)
            return refused(record.line, QStringLiteral("%1 %2 is %3, not \"%4\"")
                                            .arg(kind)
                                            .arg(channel)
                                            .arg(tokenOf(channel), token));
        // The name is not trimmed, so edge spaces survive; field() quotes them on writing, so they
        // make the round trip.
        const QString& name = record.fields[3];
        for (QChar c : name)
            if (isControl(c))
                return refused(record.line,
                               QStringLiteral("the name of %1 %2 holds a control character")
                                   .arg(kind)
                                   .arg(channel));
        if (name.size() > ChannelNameLimit)
            return refused(record.line,
                           QStringLiteral("the name of %1 %2 is longer than %3 characters")
                               .arg(kind)
                               .arg(channel)
                               .arg(ChannelNameLimit));
        const int index =
            gainSelector(kind == QLatin1String("input") ? Side::Input : Side::Output, channel);
        if (const auto seen = lineOf.find(index); seen != lineOf.end())
            return refused(record.line, QStringLiteral("%1 %2 is named twice (line %3 too)")
                                            .arg(kind)
                                            .arg(channel)
                                            .arg(seen->second));
        lineOf[index] = record.line;
        names[index] = name;
    }
    // A splitter fault ends the loop just as the end of the text does; only problem() tells the
    // two apart.
    if (!splitter.problem().isEmpty())
        return refused(splitter.problemLine(), splitter.problem());
    // Reached when the text held nothing, or nothing but blank lines.
    if (!headerSeen)
        return refused(0, QStringLiteral("the file is empty"));
    NamesCsvRead read;
    read.names = std::move(names);
    return read;
}

QString namesCsvRefusal(const NamesCsvRead& read) {
    if (read.line <= 0)
        return read.problem;
    return QStringLiteral("Line %1: %2").arg(read.line).arg(read.problem);
}

} // namespace veskar
