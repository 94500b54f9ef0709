#include "presets/preset_file.h"

#include "presets/code_page.h"
#include "protocol/number_text.h"

namespace veskar {

namespace {
void appendText(QByteArray& out, const QString& text) {
    QByteArray bytes = toWindows1252(text);
    bytes.replace('\r', ' ');
    bytes.replace('\n', ' ');
    out += bytes;
    out += "\r\n";
}
void appendNumber(QByteArray& out, int value) {
    out += QByteArray::fromStdString(numberToText(value));
    out += "\r\n";
}
} // namespace

QByteArray encodePreset(const PresetSetting& setting) {
    QByteArray out;
    out.reserve(8 * 1024);
    appendText(out, setting.host);
    for (const QString& name : setting.names)
        appendText(out, name);
    for (int value : setting.crosspoints)
        appendNumber(out, value);
    for (int entry : setting.gains)
        appendNumber(out, entry);
    return out;
}

void PresetLineReader::skipByteOrderMark() {
    m_started = true;
    if (m_device.peek(3) == QByteArray("\xEF\xBB\xBF"))
        m_device.skip(3);
}

std::optional<QByteArray> PresetLineReader::next() {
    if (!m_started)
        skipByteOrderMark();
    QByteArray line;
    char c = 0;
    bool any = false;
    while (m_device.getChar(&c)) {
        any = true;
        if (c == '\n')
            return line;
        if (c == '\r') {
            char after = 0;
            if (m_device.getChar(&after) && after != '\n')
                m_device.ungetChar(after);
            return line;
        }
        line.append(c);
    }
    if (!any)
        return std::nullopt;
    return line;
}

double presetLineValue(const QByteArray& line) {
    return readLeadingNumber(
        std::string_view(line.constData(), static_cast<std::size_t>(line.size())));
}

} // namespace veskar
