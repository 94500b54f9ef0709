#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace veskar {

// Why `path` is not a regular file to read (or, with `mayBeNew`, to write:
// then a missing one is fine), in the operator's words ("Not a regular file
// but a FIFO"); nothing when it is one. Looked at before a file is opened:
// opening a device or a FIFO may do something, or wait for ever.
std::optional<std::string> notARegularFile(const std::string& path, bool mayBeNew);
// "Not a regular file but a folder", for a file of this mode.
std::string notRegularText(mode_t mode);

} // namespace veskar
