#include "protocol/reply_assembler.h"

namespace veskar {

namespace {
constexpr std::string_view Ack = "OK\r\n";
}

ReplyAssembler::Outcome ReplyAssembler::append(std::string_view bytes) {
    std::size_t position = m_buffer.size();
    for (char c : bytes) {
        if (m_inLead && (c == '\r' || c == '\n' || c == ' ')) {
            ++m_lead;
            ++position;
            continue;
        }
        m_inLead = false;
        if (!m_onlyAcks)
            break;
        m_onlyAcks = c == Ack[(position - m_lead) % Ack.size()];
        ++position;
    }
    m_buffer.append(bytes);

    const std::size_t n = m_buffer.size();
    // Any four characters starting "OK" answer a command, as the device has always been read.
    if (n == 4 && m_buffer[0] == 'O' && m_buffer[1] == 'K')
        return Outcome::Acknowledgement;
    // Several whole answers that came as one piece are that many answers, not an
    // empty report; so is an answer after a line end sent on its own.
    const std::size_t body = n - m_lead;
    if (body >= 4 && body % 4 == 0 && m_onlyAcks)
        return Outcome::Acknowledgement;
    if (n >= 4 && std::string_view(m_buffer).substr(n - 4) == Ack)
        return Outcome::Report;
    if (n > Limit)
        return Outcome::Overflow;
    return Outcome::Pending;
}

std::size_t ReplyAssembler::answers() const {
    return (m_buffer.size() - m_lead) / Ack.size();
}

void ReplyAssembler::clear() {
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    m_lead = 0;
    m_inLead = true;
    m_onlyAcks = true;
}

} // namespace veskar
