#include "protocol/protections_file.h"

#include "protocol/split_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace veskar {

namespace {

constexpr std::string_view Header = "VESKAR24 protected outputs\n";
// A whole file is far smaller: the header and 24 numbers.
constexpr long FileLimit = 4096;

bool safeInName(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-';
}

// The home folder as the panel reads it: no "." parts, no repeated or
// trailing slashes, each ".." taking back the part before it (a leading one
// is kept, even after the root); "/" when there is no home.
std::string cleanHome(std::string_view home) {
    if (home.empty())
        return "/";
    const bool absolute = home.front() == '/';
    std::string parts;
    std::size_t kept = 0; // parts that a ".." may take back
    for (const std::string_view part : split(home, '/')) {
        if (part.empty() || part == ".")
            continue;
        if (part == ".." && kept > 0) {
            parts.erase(parts.rfind('/') == std::string::npos ? 0 : parts.rfind('/'));
            --kept;
            continue;
        }
        if (!parts.empty())
            parts += '/';
        parts += part;
        if (part != "..")
            ++kept;
    }
    if (absolute)
        return "/" + parts;
    return parts.empty() ? "." : parts;
}

bool isUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = c < 0x80           ? 1
                                   : (c >> 5) == 0x6  ? 2
                                   : (c >> 4) == 0xE  ? 3
                                   : (c >> 3) == 0x1E ? 4
                                                      : 0;
        if (length == 0 || i + length > text.size())
            return false;
        unsigned value = length == 1 ? c : c & (0x7FU >> length);
        for (std::size_t n = 1; n < length; ++n) {
            const auto next = static_cast<unsigned char>(text[i + n]);
            if ((next >> 6) != 0x2)
                return false;
            value = (value << 6) | (next & 0x3FU);
        }
        // No overlong form, surrogate or value past Unicode.
        constexpr unsigned Least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (value < Least[length] || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
            return false;
        i += length;
    }
    return true;
}

} // namespace

std::string protectionsFolder() {
    std::string base;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) {
        base = data;
    } else {
        const char* home = std::getenv("HOME");
        base = cleanHome(home ? home : "") + "/.local/share";
    }
    return base + "/veskar24/veskar24/protections";
}

std::string deviceFileNamePart(std::string_view text) {
    std::string name;
    name.reserve(text.size());
    for (const char c : text)
        name += c == ':' ? '-' : safeInName(c) ? c : '_'; // ':' for IPv6
    if (!name.empty() && name.front() == '.')
        name.front() = '_';
    return name.empty() ? std::string("_") : name;
}

std::string protectionsPathFor(std::string_view folder, std::string_view name) {
    // Spaces around a name were never part of it.
    const auto first = name.find_first_not_of(" \t\n\v\f\r");
    const auto last = name.find_last_not_of(" \t\n\v\f\r");
    const std::string_view trimmed =
        first == std::string_view::npos ? std::string_view() : name.substr(first, last - first + 1);
    std::string path(folder);
    path += '/';
    path += deviceFileNamePart(trimmed);
    path += ".protected";
    return path;
}

std::string encodeProtections(const ProtectedOutputs& outputs) {
    return std::string(Header) + outputs.text() + '\n';
}

std::optional<ProtectedOutputs> decodeProtections(std::string_view bytes, std::string* problem) {
    const auto fail = [problem](const char* why) {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    if (bytes.substr(0, Header.size()) != Header)
        return fail("it does not start as a protections file");
    std::string_view list = bytes.substr(Header.size());
    if (list.empty() || list.back() != '\n' || list.find('\n') != list.size() - 1)
        return fail("it is cut short or has more than one list");
    ProtectedOutputs outputs;
    list.remove_suffix(1);
    if (list.empty())
        return outputs; // none protected
    int last = 0;
    for (const std::string_view word : split(list, ' ')) {
        // Written in order, once each, with no sign or leading zero.
        int output = 0;
        bool ok = !word.empty() && word.size() <= 2 && word.front() != '0';
        for (const char c : word) {
            ok = ok && c >= '0' && c <= '9';
            output = output * 10 + (c - '0');
        }
        if (!ok || output <= last || output > ChannelsPerSide)
            return fail("its list holds something other than outputs 1 to 24 in order");
        outputs.set(output, true);
        last = output;
    }
    return outputs;
}

ProtectionsFileRead readProtectionsFile(const std::string& path) {
    ProtectionsFileRead read;
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return read; // none kept: nothing is protected
        // A file that may be there but cannot be looked at is no proof
        // that nothing is protected.
        read.state = ProtectionsFileRead::State::Damaged;
        read.problem = std::strerror(errno);
        return read;
    }
    read.state = ProtectionsFileRead::State::Damaged;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        read.problem = "it is not a regular file";
        return read;
    }
    if (info.st_size > FileLimit) {
        read.problem = "it is too large";
        return read;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        read.problem = std::strerror(errno);
        return read;
    }
    // What was opened may not be what was looked at.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        read.problem = "it is not a regular file";
        return read;
    }
    std::string bytes(FileLimit + 1, '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(got);
    if (auto outputs = decodeProtections(bytes, &read.problem)) {
        read.state = ProtectionsFileRead::State::Read;
        read.outputs = *outputs;
    }
    return read;
}

std::string uncheckedPathOf(const std::string& path) {
    return path + ".unchecked";
}

DeviceProtectionsRead readDeviceProtections(std::string_view folder, std::string_view key,
                                            std::string_view formerName) {
    DeviceProtectionsRead read;
    read.path = protectionsPathFor(folder, key);
    // The panel reaches its files through text: a folder whose name is not
    // UTF-8 is another folder to it, and what it protects there unknown here.
    if (!isUtf8(folder)) {
        read.file.state = ProtectionsFileRead::State::Damaged;
        read.file.problem = "the name of its folder is not UTF-8";
        return read;
    }
    struct stat marker {};
    read.unchecked = ::stat(uncheckedPathOf(read.path).c_str(), &marker) == 0;
    read.file = readProtectionsFile(read.path);
    if (read.file.state == ProtectionsFileRead::State::None && !formerName.empty()) {
        // Only ever read: the device's own file takes them at the next change.
        if (std::string former = protectionsPathFor(folder, formerName); former != read.path) {
            read.file = readProtectionsFile(former);
            read.path = std::move(former);
        }
    }
    return read;
}

} // namespace veskar
