#pragma once

#include "protocol/channels.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

namespace veskar {

// The bytes of a preset file with its 48 name lines replaced and every other
// byte as it was: its address, routes and gains, line ends and encoding (a
// file that starts with a UTF-8 byte-order mark keeps UTF-8 names, any other
// the code page). Nothing when the file has fewer than its 49 first lines.
std::optional<QByteArray> withPresetNames(const QByteArray& file,
                                          const std::array<QString, NameCount>& names);

} // namespace veskar
