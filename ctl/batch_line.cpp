/*
 * Cuts one batch line into shell-like words in a single left-to-right scan that tracks two things:
 * whether a word is open and whether the scan is inside double quotes. Quote marks only switch
 * that state and add no text, so "a"b gives the one word ab, and "" gives one empty word. A blank
 * line or a comment line gives no words, and an unclosed quote gives no words and an error.
 */
#include "ctl/batch_line.h"

namespace veskar::ctl {

namespace {
bool isSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}
} // namespace

BatchLine splitBatchLine(QStringView line) {
    BatchLine result;
    qsizetype i = 0;
    const qsizetype size = line.size();
    while (i < size && isSpace(line[i]))
        ++i;
    if (i < size && line[i] == u'#')
        return result;
    QString word;
    bool inWord = false; // "" is a word, though empty
    bool quoted = false;
    for (; i < size; ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == u'"') {
                quoted = false;
            } else if (c == u'\\' && i + 1 < size &&
                       (line[i + 1] == u'"' || line[i + 1] == u'\\')) {
                word += line[++i];
            } else {
                word += c;
            }
        } else if (c == u'"') {
            quoted = true;
            inWord = true;
        } else if (isSpace(c)) {
            if (inWord)
                result.words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // An unclosed quote drops the words already split, so the caller never gets half a line.
    if (quoted) {
        result.words.clear();
        result.error = QStringLiteral("a double quote is not closed");
        return result;
    }
    if (inWord)
        result.words << word;
    return result;
}

} // namespace veskar::ctl
