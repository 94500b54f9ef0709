/*
 * Converts between QString and single-byte Windows-1252, using a 32-entry table for bytes
 * 0x80..0x9F; every other byte is the code point of the same value. Encoding searches that table
 * linearly and writes '?' for anything it cannot find. unstorableCharacters runs the same encoder
 * to list what would be lost.
 */
#include "presets/code_page.h"

#include <QList>

#include <array>

namespace veskar {

namespace {
// What Windows-1252 puts at 0x80..0x9F. The five bytes it leaves undefined
// map to the C1 control of the same value, as Windows itself reads them.
constexpr std::array<char16_t, 32> High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// A table position i is written as byte 0x80 + i.
char encodeOne(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (std::size_t i = 0; i < High.size(); ++i)
        if (High[i] == c)
            return static_cast<char>(0x80 + i);
    return '?';
}
} // namespace

QByteArray toWindows1252(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    // Iterating over UCS-4 makes a surrogate pair one character, so it becomes a single '?'; the
    // reserve is an upper bound because UTF-16 length is never below the character count.
    for (const char32_t c : text.toUcs4())
        bytes.append(encodeOne(c));
    return bytes;
}

QString unstorableCharacters(const QString& text) {
    QList<char32_t> lost;
    for (const char32_t c : text.toUcs4())
        if (c != U'?' && encodeOne(c) == '?' && !lost.contains(c))
            lost.append(c);
    return QString::fromUcs4(lost.constData(), lost.size());
}

QString fromWindows1252(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        // Only 0x80..0x9F need the table; all other bytes, including 0xA0..0xFF, map directly.
        text.append(u >= 0x80 && u < 0xA0 ? QChar(High[u - 0x80]) : QChar(u));
    }
    return text;
}

} // namespace veskar
