/*
 * Runs the commands that need only files: diff compares two preset files and prints each
 * difference, and names either prints a preset's names as CSV or merges names from a CSV into a
 * copy of the preset written to the output file. Every problem is one line on `err` after the
 * fixed "veskar24ctl: " prefix. The exit code tells a file failure (ExitFile), a difference
 * (ExitDiffers) or a match apart.
 */
#include "ctl/ctl_offline.h"

#include "ctl/ctl_commands.h"
#include "presets/names_csv.h"
#include "presets/preset_diff.h"
#include "presets/preset_names.h"
#include "presets/preset_reader.h"
#include "presets/preset_write.h"
#include "protocol/device_address.h"

#include <QFile>
#include <QFileInfo>

namespace veskar::ctl {

using Command = CtlOptions::Command;

std::optional<PresetSetting> readCtlPreset(const QString& path, QTextStream& err) {
    QString problem;
    auto setting = readPresetFile(path, problem);
    if (!setting)
        err << "veskar24ctl: " << problem << Qt::endl;
    return setting;
}

namespace {

// A file read whole, no larger than `limit`; nothing (with the reason said)
// when it cannot be.
std::optional<QByteArray> readWhole(const QString& path, qint64 limit, QTextStream& err) {
    QFile file(path);
    QString reason;
    // The regular-file check comes before the open, so a path that is not a regular file is
    // refused without being opened.
    if (const auto why = notARegularFile(path, false))
        reason = *why;
    else if (!file.open(QIODevice::ReadOnly))
        reason = file.errorString();
    else if (file.size() > limit)
        reason = QStringLiteral("larger than %1 bytes").arg(limit);
    if (!reason.isEmpty()) {
        err << "veskar24ctl: cannot read " << path << ": " << reason << Qt::endl;
        return std::nullopt;
    }
    // Reads at most limit + 1 bytes, so a file that grew after its size check comes back longer
    // than `limit` rather than cut at it.
    return file.read(limit + 1);
}

} // namespace

bool writable(const QString& path, QTextStream& err) {
    if (const auto why = notARegularFile(path, true)) {
        err << "veskar24ctl: cannot write " << path << ": " << *why << Qt::endl;
        return false;
    }
    return true;
}

namespace {

int diffFiles(const CtlOptions& options, QTextStream& out, QTextStream& err) {
    const auto preset = readCtlPreset(fromSystem(options.preset), err);
    // The second file is read only when the first was, so one bad file gives one error line;
    // testing `other` alone covers both failures.
    const auto other = preset ? readCtlPreset(fromSystem(options.against), err) : std::nullopt;
    if (!other)
        return ExitFile;
    QStringList lines;
    for (const PresetDifference& d : compareFiles(*preset, *other))
        lines << describe(d, *other);
    if (lines.isEmpty())
        lines << QStringLiteral("No differences");
    for (const QString& line : lines)
        out << line << '\n';
    out.flush();
    // Done only when the one line left is the "No differences" placeholder; any listed difference
    // gives ExitDiffers.
    return lines.size() == 1 && lines.front() == QLatin1String("No differences") ? ExitDone
                                                                                 : ExitDiffers;
}

int setNames(const CtlOptions& options, QTextStream& err) {
    const auto preset = readCtlPreset(fromSystem(options.preset), err);
    if (!preset)
        return ExitFile;
    const auto csv = readWhole(fromSystem(options.namesCsv), NamesCsvByteLimit, err);
    // The preset's own bytes are read again for withPresetNames to rewrite, and only once the CSV
    // was read; the output path is checked before the CSV is parsed.
    const auto original =
        csv ? readWhole(fromSystem(options.preset), MaxPresetBytes, err) : std::nullopt;
    if (!original || !writable(fromSystem(options.outputFile), err))
        return ExitFile;
    const NamesCsvRead read = readNamesCsv(*csv);
    if (!read) {
        err << "veskar24ctl: " << fromSystem(options.namesCsv) << ": " << namesCsvRefusal(read)
            << Qt::endl;
        return ExitFile;
    }
    // Names start as the preset's, and the CSV overwrites only the indices it lists: a CSV naming
    // index 3 alone leaves every other name unchanged.
    std::array<QString, NameCount> names = preset->names;
    for (const auto& [index, name] : *read.names)
        names[static_cast<std::size_t>(index)] = name;
    const auto bytes = withPresetNames(*original, names);
    if (!bytes) {
        err << "veskar24ctl: " << fromSystem(options.preset)
            << ": the file ends before its names do" << Qt::endl;
        return ExitFile;
    }
    PresetSetting renamed = *preset;
    renamed.names = names;
    // The warning is only said; the file is still written.
    if (const auto warning = unstorableWarning(renamed))
        err << "veskar24ctl: " << *warning << Qt::endl;
    const SaveResult saved = writePresetFile(fromSystem(options.outputFile), *bytes);
    if (!saved.ok) {
        err << "veskar24ctl: " << saveFailure(fromSystem(options.outputFile), saved) << Qt::endl;
        return ExitFile;
    }
    return ExitDone;
}

} // namespace

int runOffline(const CtlOptions& options, QTextStream& out, QTextStream& err) {
    switch (options.command) {
    case Command::Diff:
        return diffFiles(options, out, err);
    case Command::Names: {
        // With a CSV given, names merges and writes; without one, it prints the preset's names as
        // CSV.
        if (!options.namesCsv.empty())
            return setNames(options, err);
        const auto preset = readCtlPreset(fromSystem(options.preset), err);
        if (!preset)
            return ExitFile;
        out << QString::fromUtf8(namesToCsv(preset->names));
        out.flush();
        return ExitDone;
    }
    default:
        break;
    }
    return ExitUsage;
}

} // namespace veskar::ctl
