#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace veskar {

// Collects what the device sends and tells, after each arrival, whether the
// collected text is an acknowledgement, a whole status report, or neither.
// Work per arrival is proportional to the arrival only: the buffer is never
// rescanned.
class ReplyAssembler {
public:
    enum class Outcome {
        Pending,         // keep collecting
        Acknowledgement, // one or more whole "OK" CR LF answers, maybe after stray line ends
        Report,          // text ending in "OK" CR LF that is not an acknowledgement
        Overflow,        // more than Limit bytes without either: the caller empties it
    };

    // Far above a full report (about 10 KB); a peer that sends more without
    // finishing anything is broken or hostile.
    static constexpr std::size_t Limit = std::size_t{1} << 20;

    Outcome append(std::string_view bytes);
    void clear();

    const std::string& text() const { return m_buffer; }
    bool empty() const { return m_buffer.empty(); }
    std::size_t size() const { return m_buffer.size(); }
    // How many answers the buffer holds; meaningful right after an Acknowledgement.
    std::size_t answers() const;

private:
    std::string m_buffer;
    // Leading CR, LF and spaces: a line end the device sent on its own.
    std::size_t m_lead = 0;
    bool m_inLead = true;
    // True while the buffer after its lead is a prefix of "OK\r\nOK\r\n...".
    bool m_onlyAcks = true;
};

} // namespace veskar
