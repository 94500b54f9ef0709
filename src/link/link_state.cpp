/*
 * A pure transition table for the connection. nextLinkState maps a state and an event to the next
 * state, using retrying to pick where idle or lost links settle. linkStateName gives each state's
 * name as text.
 */
#include "link/link_state.h"

namespace veskar {

LinkState nextLinkState(LinkState state, LinkEvent event, bool retrying) {
    using S = LinkState;
    // Closed never changes, and Shutdown reaches it from any state.
    if (state == S::Closed || event == LinkEvent::Shutdown)
        return S::Closed;
    // A sequence ending without a link settles here: WaitingToRetry while retries go on, otherwise
    // NotConnected.
    const S idle = retrying ? S::WaitingToRetry : S::NotConnected;
    switch (event) {
    case LinkEvent::ConnectPressed:
    case LinkEvent::TryStarted:
        // A press or a try while a sequence runs is dealt with by that sequence.
        if (isConnectSequence(state))
            return state;
        // From any state outside a sequence, such as NotConnected, TryStarted gives Trying and
        // ConnectPressed gives Connecting.
        return event == LinkEvent::ConnectPressed ? S::Connecting : S::Trying;
    case LinkEvent::TakenOver:
        if (state == S::Trying)
            return S::Connecting;
        // A takeover keeps the stage but makes it the operator's: Trying becomes Connecting and
        // TryHandshake becomes Handshake.
        return state == S::TryHandshake ? S::Handshake : state;
    case LinkEvent::SocketUp:
        if (state == S::Connecting)
            return S::Handshake;
        return state == S::Trying ? S::TryHandshake : state;
    case LinkEvent::HandshakeDone:
        return state == S::Handshake || state == S::TryHandshake ? S::Up : state;
    case LinkEvent::SequenceEnded:
        return isConnectSequence(state) ? idle : state;
    case LinkEvent::LinkLost:
        // Inside a sequence the loss ends it; the sequence then says where
        // the link stands.
        if (state == S::Handshake)
            return S::Connecting;
        if (state == S::TryHandshake)
            return S::Trying;
        // From Up, a loss goes to WaitingToRetry while retrying, otherwise to Lost until the
        // operator is told.
        return state == S::Up ? (retrying ? S::WaitingToRetry : S::Lost) : state;
    case LinkEvent::LossTold:
        return state == S::Lost ? S::NotConnected : state;
    case LinkEvent::ReconnectStopped:
        return state == S::WaitingToRetry ? S::NotConnected : state;
    case LinkEvent::Shutdown:
        break;
    }
    return state;
}

// Each state's enumerator name as text; "?" for a value outside the enum.
const char* linkStateName(LinkState state) {
    switch (state) {
    case LinkState::NotConnected:
        return "NotConnected";
    case LinkState::Connecting:
        return "Connecting";
    case LinkState::Handshake:
        return "Handshake";
    case LinkState::Up:
        return "Up";
    case LinkState::Lost:
        return "Lost";
    case LinkState::WaitingToRetry:
        return "WaitingToRetry";
    case LinkState::Trying:
        return "Trying";
    case LinkState::TryHandshake:
        return "TryHandshake";
    case LinkState::Closed:
        return "Closed";
    }
    return "?";
}

} // namespace veskar
