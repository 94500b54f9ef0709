#pragma once

#include "remote/osc_socket.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace veskar::remote {

// How many refusals each sender is answered and logged: a flood, or two
// programs answering each other, must fill neither the network nor the log.
// The rest is only counted, and told in one line a second.
class AnswerLimit {
public:
    // Answers per sender in each second.
    static constexpr int PerSender = 5;
    // Answers in each second, all senders together.
    static constexpr int InAll = 50;
    // Senders tracked at once; past that, the rest are counted together.
    static constexpr std::size_t SenderLimit = 1024;

    // True when `from` may be answered now (milliseconds on a steady clock);
    // false when it may not, and a refusal (`count`) is counted.
    bool allow(const Endpoint& from, std::int64_t nowMs, bool count = true);
    // The senders with refusals counted, and how many, in address order;
    // the counts start again. An endpoint of port 0 stands for "others".
    std::vector<std::pair<Endpoint, int>> takeCounted();
    bool anyCounted() const { return m_counted > 0; }
    void clear();

private:
    struct Window {
        std::int64_t start = 0;
        int answered = 0;
        int counted = 0;
    };
    std::map<std::pair<std::uint32_t, std::uint16_t>, Window> m_senders;
    std::int64_t m_start = 0;
    int m_answered = 0;
    int m_counted = 0;
};

} // namespace veskar::remote
