#pragma once

#include <QByteArray>
#include <QString>

namespace veskar {

// Preset files are 8-bit Windows-1252 text, so files from the earlier Windows
// panel load unchanged. A character the code page cannot hold is written "?".
QByteArray toWindows1252(const QString& text);
QString fromWindows1252(const QByteArray& bytes);
// The characters of `text` that toWindows1252() turns into "?", each once.
QString unstorableCharacters(const QString& text);

} // namespace veskar
