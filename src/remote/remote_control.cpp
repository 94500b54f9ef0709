#include "remote/remote_control.h"

#include "remote/feedback.h"
#include "remote/osc_codec.h"
#include "remote/osc_dispatch.h"

#include <algorithm>

namespace veskar::remote {

RemoteControl::RemoteControl(RemoteTarget& target, QObject* parent)
    : QObject(parent), m_target(target) {
    m_socket.onDatagram = [this](const char* data, std::size_t size, const Endpoint& from) {
        handleDatagram(data, size, from);
    };
}

std::string RemoteControl::start(const std::string& address, std::uint16_t port) {
    stop();
    std::string why = m_socket.open(address, port);
    if (why.empty())
        m_address = address;
    return why;
}

void RemoteControl::stop() {
    m_socket.close();
    m_subscribers.clear();
    m_address.clear();
    m_toldConnected.reset();
}

void RemoteControl::handleDatagram(const char* data, std::size_t size, const Endpoint& from) {
    const Decoded decoded = decodeOsc(data, size);
    if (!decoded.message) {
        refuse(from, decoded.address, reason::Malformed);
        return;
    }
    const OscMessage& message = *decoded.message;
    const Checked checked = checkMessage(message);
    if (const auto* why = std::get_if<std::string>(&checked)) {
        refuse(from, message.address, *why);
        return;
    }
    const RemoteCommand& command = std::get<RemoteCommand>(checked);
    if (command.kind == RemoteCommand::Kind::Released)
        return;
    const std::string sender = from.text();
    if (command.kind == RemoteCommand::Kind::Subscribe) {
        if (std::find(m_subscribers.begin(), m_subscribers.end(), from) == m_subscribers.end()) {
            if (m_subscribers.size() >= SubscriberLimit) {
                refuse(from, message.address, reason::TooManySubscribers);
                return;
            }
            m_subscribers.push_back(from);
            m_target.subscribed(sender, true);
        }
        send(from, connectedFeedback(m_target.acceptsChanges()));
        return;
    }
    if (command.kind == RemoteCommand::Kind::Unsubscribe) {
        const auto gone = std::remove(m_subscribers.begin(), m_subscribers.end(), from);
        if (gone != m_subscribers.end()) {
            m_subscribers.erase(gone, m_subscribers.end());
            m_target.subscribed(sender, false);
        }
        return;
    }
    const std::string why = perform(m_target, command, sender);
    if (!why.empty())
        refuse(from, message.address, why);
}

void RemoteControl::refuse(const Endpoint& to, const std::string& address, const std::string& why) {
    m_target.refused(to.text(), address, why);
    send(to, errorReply(address, why));
}

void RemoteControl::send(const Endpoint& to, const OscMessage& message) {
    m_socket.sendTo(to, encodeOsc(message));
}

void RemoteControl::broadcast(const OscMessage& message) {
    if (m_subscribers.empty())
        return;
    const std::vector<char> bytes = encodeOsc(message);
    for (const Endpoint& to : m_subscribers)
        m_socket.sendTo(to, bytes);
}

void RemoteControl::tellChange(const MatrixSetting& before, const MatrixSetting& after) {
    if (m_subscribers.empty())
        return;
    for (const OscMessage& message : changeFeedback(before, after))
        broadcast(message);
}

void RemoteControl::tellConnected(bool connected) {
    if (m_toldConnected == connected)
        return;
    m_toldConnected = connected;
    broadcast(connectedFeedback(connected));
}

void RemoteControl::tellScene(const std::string& name) {
    broadcast(sceneFeedback(name));
}

} // namespace veskar::remote
