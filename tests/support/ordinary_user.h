#pragma once

#include <sys/fsuid.h>
#include <unistd.h>

namespace veskar::test {

// File permissions checked as an ordinary user even when the tests run as
// root, who may read and write anywhere; for this thread only.
class OrdinaryUser {
public:
    OrdinaryUser() : m_root(geteuid() == 0) {
        if (m_root)
            setfsuid(65534);
    }
    ~OrdinaryUser() {
        if (m_root)
            setfsuid(0);
    }
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;

private:
    bool m_root;
};

} // namespace veskar::test
