/*
 * Writes and reads the line-based preset format. encodePreset emits the host, then the names, the
 * crosspoint values and the gain entries, one per CR LF line, with text in Windows-1252.
 * PresetLineReader reads lines back. On the first next() it copies a sequential device into a
 * buffer, skips a UTF-8 byte order mark and decodes text as UTF-8 if one is there. It then picks
 * CR or LF as the line end by scanning ahead.
 */
#include "presets/preset_file.h"

#include "presets/code_page.h"
#include "protocol/number_text.h"

namespace veskar {

namespace {
void appendText(QByteArray& out, const QString& text) {
    QByteArray bytes = toWindows1252(text);
    // A CR inside a name would split its line when read back, since a file holding any CR is read
    // with CR as the line end.
    bytes.replace('\r', ' ');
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

namespace {
// Looks ahead without using anything up: the device is back where it was.
bool carriageReturnAhead(QIODevice& device) {
    // Needs a seekable device; start() buffers sequential devices before calling this.
    const qint64 from = device.pos();
    bool found = false;
    for (QByteArray chunk; !found && !(chunk = device.read(64 * 1024)).isEmpty();)
        found = chunk.contains('\r');
    device.seek(from);
    return found;
}
} // namespace

void PresetLineReader::start() {
    m_started = true;
    // A sequential device cannot seek back after the look-ahead, so its bytes are read whole into
    // m_copy and read from there.
    if (m_device->isSequential()) {
        m_bytes = m_device->readAll();
        m_copy.setBuffer(&m_bytes);
        m_copy.open(QIODevice::ReadOnly);
        m_device = &m_copy;
    }
    if (m_device->peek(3) == QByteArray("\xEF\xBB\xBF")) {
        m_device->skip(3);
        m_utf8 = true;
    }
    m_lineEnd = carriageReturnAhead(*m_device) ? '\r' : '\n';
}

std::optional<QByteArray> PresetLineReader::next() {
    if (!m_started)
        start();
    QByteArray line;
    char c = 0;
    bool any = false;
    m_ended = false;
    while (m_device->getChar(&c)) {
        any = true;
        if (c == m_lineEnd) {
            char after = 0;
            // After a CR, a following LF is swallowed and any other character is put back, so CR
            // LF and lone CR both end a line.
            if (c == '\r' && m_device->getChar(&after) && after != '\n')
                m_device->ungetChar(after);
            m_ended = true;
            return line;
        }
        line.append(c);
    }
    // Nothing at all read means end of data. A last line with no terminator is still returned,
    // with m_ended left false.
    if (!any)
        return std::nullopt;
    return line;
}

QString PresetLineReader::text(const QByteArray& line) const {
    return m_utf8 ? QString::fromUtf8(line) : fromWindows1252(line);
}

double presetLineValue(const QByteArray& line) {
    return readLeadingNumber(
        std::string_view(line.constData(), static_cast<std::size_t>(line.size())));
}

} // namespace veskar
