#pragma once

#include <QtGlobal>

#include <csignal>

#include <sys/resource.h>

namespace veskar::test {

// A write past `bytes` fails with "File too large" for this process (the
// signal that would end it is ignored meanwhile): a full disk, in a test.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qsizetype bytes) {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = static_cast<rlim_t>(bytes);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_signal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    void (*m_signal)(int) = nullptr;
};

} // namespace veskar::test
