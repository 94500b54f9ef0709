#include "presets/preset_reader.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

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

PresetRead readPreset(QIODevice& device) {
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
    result.setting = std::move(setting);
    return result;
}

QString presetRefusal(const QString& path, const PresetProblem& problem) {
    return QStringLiteral("Cannot load %1\r\nLine %2: %3.\r\nNothing was sent to the device.")
        .arg(QDir::toNativeSeparators(path))
        .arg(problem.line)
        .arg(problem.what);
}

QString presetUnreadable(const QString& path, const QString& reason) {
    return QStringLiteral("Cannot load %1\r\n%2.\r\nNothing was sent to the device.")
        .arg(QDir::toNativeSeparators(path), reason);
}

std::optional<PresetSetting> readPresetFile(const QString& path, QString& problem) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    PresetRead read = readPreset(file);
    if (!read)
        problem = QStringLiteral("%1: line %2: %3")
                      .arg(path)
                      .arg(read.problem.line)
                      .arg(read.problem.what);
    return std::move(read.setting);
}

PresetRead readPreset(const QByteArray& bytes) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return readPreset(buffer);
}

} // namespace veskar
