/*
 * Decides before any open whether a path names a regular file, and turns any other file type into
 * a sentence for the operator. It uses stat, so a symbolic link is judged by what it points to.
 */
#include "protocol/regular_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace veskar {

std::optional<std::string> notARegularFile(const std::string& path, bool mayBeNew) {
    // The system would read the path only up to the NUL: another file.
    if (path.find('\0') != std::string::npos)
        return std::string("The path holds a NUL character");
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        // A missing file is accepted only when the caller is about to create it; any other stat
        // failure is reported in the system's own words.
        if (mayBeNew && errno == ENOENT)
            return std::nullopt;
        return std::string(std::strerror(errno));
    }
    if (S_ISREG(info.st_mode))
        return std::nullopt;
    return notRegularText(info.st_mode);
}

std::string notRegularText(mode_t mode) {
    const char* what = S_ISDIR(mode)                    ? "a folder"
                       : S_ISFIFO(mode)                 ? "a FIFO"
                       : S_ISSOCK(mode)                 ? "a socket"
                       : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                                                        : "something else";
    return std::string("Not a regular file but ") + what;
}

} // namespace veskar
