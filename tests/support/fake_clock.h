#pragma once

#include "link/link_clock.h"

#include <cstdint>

namespace veskar::test {

// A clock that stands still until the test moves it.
class FakeClock : public LinkClock {
public:
    std::int64_t nowNs() const override { return m_now; }
    void advanceMs(std::int64_t ms) {
        m_now += ms * 1'000'000;
        Q_EMIT advanced();
    }

private:
    std::int64_t m_now = 1'000'000'000;
};

} // namespace veskar::test
