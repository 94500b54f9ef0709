#pragma once

#include "protocol/channels.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <map>
#include <optional>

namespace veskar {

// Channel names as a spreadsheet reads them: UTF-8, RFC 4180 quoting, CR LF,
// the header "kind,channel,token,name" and a row per channel
// ("input,12,d12,Vox Lead"), inputs then outputs.
inline constexpr char NamesCsvHeader[] = "kind,channel,token,name";
// A file to import is read whole: larger is no list of 48 names.
inline constexpr qsizetype NamesCsvByteLimit = 256 * 1024;
// The longest name an import takes, in characters: a label for a cable,
// not a text, and what a patch sheet can still print on one line.
inline constexpr int ChannelNameLimit = 255;

QByteArray namesToCsv(const std::array<QString, NameCount>& names);

// What an import changes: each named channel's index (0..47, as the presets
// number names) and its new name. A file may name only some channels.
struct NamesCsvRead {
    std::optional<std::map<int, QString>> names;
    int line = 0; // 1-based line of the first fault; 0 for the file as a whole
    QString problem;
    explicit operator bool() const { return names.has_value(); }
};

// Checks the whole file before anything is taken: one fault refuses it all.
NamesCsvRead readNamesCsv(const QByteArray& bytes);

// "Line 7: ..." or the problem alone for the file as a whole.
QString namesCsvRefusal(const NamesCsvRead& read);

} // namespace veskar
