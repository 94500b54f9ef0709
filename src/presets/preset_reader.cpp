#include "presets/preset_reader.h"

#include "protocol/regular_file.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace veskar {

namespace {

QByteArray trimmedSpaces(const QByteArray& line) {
    qsizetype from = 0;
    qsizetype to = line.size();
    while (from < to && line[from] == ' ')
        ++from;
    while (to > from && line[to - 1] == ' ')
        --to;
    return line.mid(from, to - from);
}

bool allDigits(const QByteArray& text) {
    if (text.isEmpty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Optional sign, then digits with an optional fraction: what the panel has
// always read from these lines, now without trailing rubbish.
bool isNumber(const QByteArray& text) {
    QByteArray body = text;
    if (body.startsWith('+') || body.startsWith('-'))
        body.remove(0, 1);
    const qsizetype dot = body.indexOf('.');
    if (dot < 0)
        return allDigits(body);
    const QByteArray whole = body.left(dot);
    const QByteArray fraction = body.mid(dot + 1);
    if (whole.isEmpty())
        return allDigits(fraction);
    return allDigits(whole) && (fraction.isEmpty() || allDigits(fraction));
}

} // namespace

std::optional<int> crosspointLineValue(const QByteArray& line) {
    const QByteArray text = trimmedSpaces(line);
    if (!isNumber(text))
        return std::nullopt;
    return presetLineValue(text) == 1.0 ? 1 : 0;
}

std::optional<int> gainLineValue(const QByteArray& line) {
    QByteArray text = trimmedSpaces(line);
    const bool negative = text.startsWith('-');
    if (negative || text.startsWith('+'))
        text.remove(0, 1);
    if (!allDigits(text))
        return std::nullopt;
    while (text.size() > 1 && text.startsWith('0'))
        text.remove(0, 1);
    if (text.size() > 2) // keeps the conversion below far from overflow
        return std::nullopt;
    const int value = (negative ? -1 : 1) * text.toInt();
    if (value < -1 || value >= GainEntryCount)
        return std::nullopt;
    return value;
}

namespace {

// After the 673 lines: later versions may add lines, but never numbers. A
// number there is a crosspoint or gain line pushed down by a line added
// above, so every line below that one is shifted. And the file's last line
// must end as every other does: a file cut short ends in the middle of one.
PresetProblem tailProblem(PresetLineReader& reader) {
    int lineNumber = PresetLineCount;
    bool ended = reader.lineEnded();
    while (const auto line = reader.next()) {
        ++lineNumber;
        if (crosspointLineValue(*line))
            return {lineNumber, QStringLiteral("a preset has %1 lines, and this one reads as one "
                                               "more crosspoint or gain line: a line was added "
                                               "above it, and the lines after that are shifted")
                                    .arg(PresetLineCount)};
        ended = reader.lineEnded();
    }
    if (!ended)
        return {lineNumber, QStringLiteral("the last line has no line end, though every other "
                                           "line has one: the file was cut short")};
    return {};
}

PresetRead readLines(QIODevice& device) {
    PresetRead result;
    PresetSetting setting;
    PresetLineReader reader(device);
    int lineFeedInText = 0; // the first address or name line that holds an LF
    for (int index = 0; index < PresetLineCount; ++index) {
        const int lineNumber = index + 1;
        const auto line = reader.next();
        if (!line) {
            QString what = index == 0 ? QStringLiteral("the file is empty")
                                      : QStringLiteral("the file ends after line %1").arg(index);
            what += QStringLiteral("; a preset has %1 lines").arg(PresetLineCount);
            // A line ended by LF alone in a file with CR LF line ends (an
            // editor's doing) joins the next one; the count only shows it here.
            if (lineFeedInText != 0)
                what += QStringLiteral(" (an LF inside line %1 does not end it, as the file's "
                                       "lines end in CR)")
                            .arg(lineFeedInText);
            result.problem = {lineNumber, what};
            return result;
        }
        if (index <= NameCount && lineFeedInText == 0 && line->contains('\n'))
            lineFeedInText = lineNumber;
        if (index == 0) {
            setting.host = reader.text(*line);
        } else if (index <= NameCount) {
            setting.names[static_cast<std::size_t>(index - 1)] = reader.text(*line);
        } else if (index <= NameCount + CrosspointCount) {
            const auto value = crosspointLineValue(*line);
            if (!value) {
                result.problem = {lineNumber, QStringLiteral("a crosspoint line must be a number")};
                return result;
            }
            setting.crosspoints[static_cast<std::size_t>(index - 1 - NameCount)] = *value;
        } else {
            const auto value = gainLineValue(*line);
            if (!value) {
                result.problem = {lineNumber, QStringLiteral("a gain line must be a whole number "
                                                             "from -1 to 24")};
                return result;
            }
            setting.gains[static_cast<std::size_t>(index - 1 - NameCount - CrosspointCount)] =
                *value;
        }
    }
    result.problem = tailProblem(reader);
    if (result.problem.line == 0)
        result.setting = std::move(setting);
    return result;
}

QString errnoText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// What a path names when it is not a regular file, in the operator's words.
QString notRegular(mode_t mode) {
    return QString::fromStdString(notRegularText(mode));
}

QString tooLarge() {
    return QStringLiteral("the file is larger than a preset can be (more than %1 KB)")
        .arg(MaxPresetBytes / 1024);
}

} // namespace

PresetRead readPreset(QIODevice& device) {
    // Read whole, but never more than a preset can hold: the lines after
    // line 673 are checked too.
    QByteArray bytes;
    for (QByteArray chunk; bytes.size() <= MaxPresetBytes &&
                           !(chunk = device.read(MaxPresetBytes + 1 - bytes.size())).isEmpty();)
        bytes += chunk;
    if (bytes.size() > MaxPresetBytes) {
        PresetRead result;
        result.problem = {0, tooLarge()};
        return result;
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return readLines(buffer);
}

QString problemText(const PresetProblem& problem) {
    if (problem.line > 0)
        return QStringLiteral("Line %1: %2").arg(problem.line).arg(problem.what);
    return problem.what.left(1).toUpper() + problem.what.mid(1);
}

std::optional<QString> notARegularFile(const QString& path, bool mayBeNew) {
    // The system would read the path only up to the NUL: another file.
    if (path.contains(QChar(u'\0')))
        return QStringLiteral("The path holds a NUL character");
    const auto why = veskar::notARegularFile(QFile::encodeName(path).toStdString(), mayBeNew);
    if (!why)
        return std::nullopt;
    return QString::fromLocal8Bit(why->c_str());
}

bool openPresetFile(QFile& file, const QString& path, QString& reason) {
    // Looked at before it is opened: opening a device may do something.
    if (const auto why = notARegularFile(path, false)) {
        reason = *why;
        return false;
    }
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    // Not blocking, and looked at again once open: a FIFO put in its place
    // meanwhile is refused rather than waited on.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        reason = errnoText(errno);
        return false;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > MaxPresetBytes) {
        reason = S_ISREG(info.st_mode) ? problemText({0, tooLarge()}) : notRegular(info.st_mode);
        ::close(fd);
        return false;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        reason = file.errorString();
        ::close(fd);
        return false;
    }
    return true;
}

QString presetRefusal(const QString& path, const PresetProblem& problem) {
    return QStringLiteral("Cannot load %1\r\n%2.\r\nNothing was sent to the device.")
        .arg(QDir::toNativeSeparators(path), problemText(problem));
}

QString presetUnreadable(const QString& path, const QString& reason) {
    return QStringLiteral("Cannot load %1\r\n%2.\r\nNothing was sent to the device.")
        .arg(QDir::toNativeSeparators(path), reason);
}

std::optional<PresetSetting> readPresetFile(const QString& path, QString& problem) {
    QFile file;
    QString reason;
    if (!openPresetFile(file, path, reason)) {
        problem = QStringLiteral("cannot read %1: %2").arg(path, reason);
        return std::nullopt;
    }
    PresetRead read = readPreset(file);
    if (!read)
        problem = read.problem.line > 0 ? QStringLiteral("%1: line %2: %3")
                                              .arg(path)
                                              .arg(read.problem.line)
                                              .arg(read.problem.what)
                                        : QStringLiteral("%1: %2").arg(path, read.problem.what);
    return std::move(read.setting);
}

PresetRead readPreset(const QByteArray& bytes) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return readPreset(buffer);
}

} // namespace veskar
