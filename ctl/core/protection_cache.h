#pragma once

#include "protocol/device_address.h"
#include "protocol/protections_file.h"

#include <sys/stat.h>

#include <string>

namespace veskar::ctl {

// The device's protections as last read, kept while neither their folder
// nor their file has changed since: a batch checks them before every line,
// and a stat or two costs far less than opening, reading and parsing the
// file. Another panel's change between two lines is still obeyed: it
// replaces the file (the folder changes) or writes it in place (the file
// changes), and a stamp taken in the same clock tick as the read is never
// trusted, as a change in that tick could leave it as it was.
class ProtectionCache {
public:
    explicit ProtectionCache(std::string folder) : m_folderPath(std::move(folder)) {}

    const std::string& folder() const { return m_folderPath; }
    DeviceProtectionsRead load(const DeviceIdentity& device, const std::string& formerName);

    // What tells a file or folder changed: where it lies, its size and both
    // of its times, to the nanosecond.
    struct Stamp {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        mode_t mode = 0;
        off_t size = 0;
        timespec modified{};
        timespec changed{};
        bool operator==(const Stamp& other) const;
    };
    static Stamp stampOf(const std::string& path);

private:
    bool fresh() const;

    bool m_kept = false;
    // The device and former name the kept read is for, and its paths.
    std::string m_device;
    std::string m_former;
    std::string m_folderPath;
    std::string m_filePath;
    Stamp m_folder;
    Stamp m_file;
    DeviceProtectionsRead m_read;
};

} // namespace veskar::ctl
