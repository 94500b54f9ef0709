#pragma once

namespace veskar {

// The connection's life, one state at a time. A connect sequence (the
// operator's or a reconnect try) runs while the state is Connecting,
// Handshake, Trying or TryHandshake; the link is up (a drop is a loss) in
// Handshake, TryHandshake and Up.
enum class LinkState {
    NotConnected,   // no link and nothing under way
    Connecting,     // Connect pressed: the connect wait, or its sequence ending without a link
    Handshake,      // "Connected": "ackon" and the first "status" under way
    Up,             // connected and the sequence done
    Lost,           // the link was lost and the operator is being told
    WaitingToRetry, // Reconnect Automatically waits for its next try
    Trying,         // a try of the reconnect series: its wait, or its ending without a link
    TryHandshake,   // the try connected: "ackon" and the first "status" under way
    Closed,         // the window is closing
};

enum class LinkEvent {
    ConnectPressed, // the operator's connect sequence starts
    TryStarted,     // a reconnect try starts
    TakenOver,      // Connect pressed for the same address while a try runs
    SocketUp,       // the connect wait ended with the link up
    HandshakeDone,  // "ackon" answered and the report asked for
    SequenceEnded,  // the sequence is over; if not Up it ended without a link
    LinkLost,       // the device dropped the link or stopped answering
    LossTold,       // the operator has been told of the loss
    ReconnectStopped,
    Shutdown,
};

// Where `event` takes `state`; `retrying` tells whether the reconnect series
// goes on. An event that means nothing in a state leaves it.
LinkState nextLinkState(LinkState state, LinkEvent event, bool retrying);

constexpr bool isConnectSequence(LinkState s) {
    return s == LinkState::Connecting || s == LinkState::Handshake || s == LinkState::Trying ||
           s == LinkState::TryHandshake;
}
constexpr bool isTry(LinkState s) {
    return s == LinkState::Trying || s == LinkState::TryHandshake;
}
constexpr bool isLinkUp(LinkState s) {
    return s == LinkState::Handshake || s == LinkState::TryHandshake || s == LinkState::Up;
}

const char* linkStateName(LinkState state);

} // namespace veskar
