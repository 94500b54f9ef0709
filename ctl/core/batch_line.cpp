/*
 * Splits a batch line into words by the same rules as the QString version, working on bytes. One
 * scan tracks whether a word is open and whether it is inside quotes. A quote pair marks a word
 * even when it is empty. An unclosed quote clears every word and sets error; a blank line or a
 * line starting with # returns neither words nor error.
 */
#include "ctl/core/batch_line.h"

namespace veskar::ctl {

namespace {
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
} // namespace

BatchLine splitBatchLine(std::string_view line) {
    BatchLine result;
    std::size_t i = 0;
    const std::size_t size = line.size();
    while (i < size && isSpace(line[i]))
        ++i;
    if (i < size && line[i] == '#')
        return result;
    std::string word;
    bool inWord = false; // "" is a word, though empty
    bool quoted = false;
    for (; i < size; ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\' && i + 1 < size && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                // Pre-incrementing i takes the escaped quote or backslash and skips past it. The
                // bound check keeps a trailing backslash as plain text.
                word += line[++i];
            } else {
                word += c;
            }
        } else if (c == '"') {
            quoted = true;
            inWord = true;
        } else if (isSpace(c)) {
            if (inWord)
                result.words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // The words are cleared so that a caller checking only words still sees nothing to run.
    if (quoted) {
        result.words.clear();
        result.error = "a double quote is not closed";
        return result;
    }
    if (inWord)
        result.words.push_back(word);
    return result;
}

} // namespace veskar::ctl
