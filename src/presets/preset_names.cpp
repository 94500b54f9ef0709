#include "presets/preset_names.h"

#include "presets/code_page.h"

namespace veskar {

std::optional<QByteArray> withPresetNames(const QByteArray& file,
                                          const std::array<QString, NameCount>& names) {
    const bool utf8 = file.startsWith("\xEF\xBB\xBF");
    // The reader's rule: in a file with any CR only CR ends a line (with the
    // LF right after it), in one without, LF does.
    const char end = file.contains('\r') ? '\r' : '\n';
    QByteArray out;
    out.reserve(file.size() + NameCount * 16);
    qsizetype at = 0;
    for (int line = 0; line <= NameCount; ++line) {
        const qsizetype stop = file.indexOf(end, at);
        if (stop < 0)
            return std::nullopt;
        qsizetype next = stop + 1;
        if (end == '\r' && next < file.size() && file.at(next) == '\n')
            ++next;
        if (line == 0) {
            out += file.mid(at, next - at); // the address, and a byte-order mark before it
        } else {
            QString name = names[static_cast<std::size_t>(line - 1)];
            // A line end inside a name would shift every later line.
            name.replace(QLatin1Char('\r'), QLatin1Char(' '));
            if (end == '\n')
                name.replace(QLatin1Char('\n'), QLatin1Char(' '));
            out += utf8 ? name.toUtf8() : toWindows1252(name);
            out += file.mid(stop, next - stop);
        }
        at = next;
    }
    out += file.mid(at);
    return out;
}

} // namespace veskar
