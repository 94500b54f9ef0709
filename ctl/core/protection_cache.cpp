#include "ctl/core/protection_cache.h"

#include <ctime>
#include <tuple>

namespace veskar::ctl {

namespace {

bool operator<(const timespec& a, const timespec& b) {
    return std::tie(a.tv_sec, a.tv_nsec) < std::tie(b.tv_sec, b.tv_nsec);
}

bool same(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The clock the kernel stamps files with: a change made after this moment
// is stamped no earlier than it.
timespec fileClockNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return now;
}

// Older than `now`: any later change would stamp it differently.
bool settled(const ProtectionCache::Stamp& stamp, const timespec& now) {
    return !stamp.exists || (stamp.modified < now && stamp.changed < now);
}

} // namespace

bool ProtectionCache::Stamp::operator==(const Stamp& other) const {
    if (exists != other.exists)
        return false;
    return !exists ||
           (device == other.device && inode == other.inode && mode == other.mode &&
            size == other.size && same(modified, other.modified) && same(changed, other.changed));
}

ProtectionCache::Stamp ProtectionCache::stampOf(const std::string& path) {
    Stamp stamp;
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.mode = info.st_mode;
    stamp.size = info.st_size;
    stamp.modified = info.st_mtim;
    stamp.changed = info.st_ctim;
    return stamp;
}

bool ProtectionCache::fresh() const {
    // The folder tells a file made, removed or renamed in it (the damage
    // marker, the former name's file, a panel's whole write); the file
    // tells a write in place, and needs no look while there is none.
    if (!(stampOf(m_folderPath) == m_folder))
        return false;
    return !m_file.exists || stampOf(m_filePath) == m_file;
}

DeviceProtectionsRead ProtectionCache::load(const DeviceIdentity& device,
                                            const std::string& formerName) {
    std::string key = device.key();
    if (m_kept && key == m_device && formerName == m_former && fresh())
        return m_read;
    if (key != m_device || m_filePath.empty())
        m_filePath = protectionsPathFor(m_folderPath, key);
    m_device = std::move(key);
    m_former = formerName;
    // Stamped before the read: a change while it reads shows at the next look.
    const timespec now = fileClockNow();
    const Stamp folder = stampOf(m_folderPath);
    const Stamp kept = stampOf(m_filePath);
    DeviceProtectionsRead read = readDeviceProtections(m_folderPath, m_device, formerName);
    // Only a folder (or none yet) and a plain file (or none) are known by
    // their stamps: a link's target may change where neither shows it. With
    // no folder nothing is protected until one is made, which its stamp tells.
    m_kept = (!folder.exists || S_ISDIR(folder.mode)) && (!kept.exists || S_ISREG(kept.mode)) &&
             settled(folder, now) && settled(kept, now);
    m_folder = folder;
    m_file = kept;
    m_read = read;
    return read;
}

} // namespace veskar::ctl
