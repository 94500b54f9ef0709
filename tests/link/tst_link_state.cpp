// The connection's life: every step a connect, a try, a loss or the
// operator can take it through.
#include "link/link_state.h"

#include <QTest>

using namespace veskar;

// Registers both enums with the meta-type system, so addColumn and QFETCH can carry them through
// the data table.
Q_DECLARE_METATYPE(veskar::LinkState)
Q_DECLARE_METATYPE(veskar::LinkEvent)

namespace QTest {
// Lets a failed QCOMPARE print each state by its name from linkStateName. qstrdup makes the heap
// copy that QTest deletes after printing.
template <> char* toString(const veskar::LinkState& state) {
    return qstrdup(linkStateName(state));
}
} // namespace QTest

class TestLinkState : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void transitions_data() {
        QTest::addColumn<LinkState>("from");
        QTest::addColumn<LinkEvent>("event");
        // retrying is the third argument of nextLinkState. The rows show it choosing Lost or
        // WaitingToRetry after a loss from Up, and NotConnected or WaitingToRetry when a sequence
        // ends in Connecting.
        QTest::addColumn<bool>("retrying");
        QTest::addColumn<LinkState>("to");
        using S = LinkState;
        using E = LinkEvent;
        // The operator's connect, up to its end either way.
        QTest::newRow("connect") << S::NotConnected << E::ConnectPressed << false << S::Connecting;
        // A press from Up or Lost starts a fresh sequence. Connecting, Handshake and Trying ignore
        // it, as the rows below show.
        QTest::newRow("connect again while up")
            << S::Up << E::ConnectPressed << false << S::Connecting;
        QTest::newRow("connect after a loss")
            << S::Lost << E::ConnectPressed << false << S::Connecting;
        QTest::newRow("connected") << S::Connecting << E::SocketUp << false << S::Handshake;
        QTest::newRow("handshake done") << S::Handshake << E::HandshakeDone << false << S::Up;
        QTest::newRow("sequence over, up") << S::Up << E::SequenceEnded << false << S::Up;
        // A sequence that ends before any socket came up leaves the link NotConnected when
        // retrying is false.
        QTest::newRow("no connection")
            << S::Connecting << E::SequenceEnded << false << S::NotConnected;
        // A press while a sequence runs starts no second one.
        QTest::newRow("press while connecting")
            << S::Connecting << E::ConnectPressed << false << S::Connecting;
        QTest::newRow("press in a handshake")
            << S::Handshake << E::ConnectPressed << false << S::Handshake;
        QTest::newRow("press while trying") << S::Trying << E::ConnectPressed << true << S::Trying;
        // Losses: outside a sequence it is told, or the tries begin; inside
        // one it ends the sequence, which then says where the link stands.
        QTest::newRow("lost") << S::Up << E::LinkLost << false << S::Lost;
        QTest::newRow("lost, reconnecting") << S::Up << E::LinkLost << true << S::WaitingToRetry;
        // A loss during a handshake drops back to that sequence's connecting step, Connecting or
        // Trying, rather than to Lost.
        QTest::newRow("lost in a handshake")
            << S::Handshake << E::LinkLost << false << S::Connecting;
        QTest::newRow("lost in a try's handshake")
            << S::TryHandshake << E::LinkLost << true << S::Trying;
        // Lost absorbs a second loss. Only LossTold, the next rows show, moves it on to
        // NotConnected.
        QTest::newRow("a second loss while told") << S::Lost << E::LinkLost << false << S::Lost;
        QTest::newRow("not up, nothing lost")
            << S::NotConnected << E::LinkLost << false << S::NotConnected;
        QTest::newRow("loss told") << S::Lost << E::LossTold << false << S::NotConnected;
        // This is the same state and event as "no connection", but with retrying set the link
        // waits to retry instead.
        QTest::newRow("handshake lost, sequence over")
            << S::Connecting << E::SequenceEnded << true << S::WaitingToRetry;
        // The reconnect series.
        QTest::newRow("try") << S::WaitingToRetry << E::TryStarted << true << S::Trying;
        QTest::newRow("try connected") << S::Trying << E::SocketUp << true << S::TryHandshake;
        QTest::newRow("try up") << S::TryHandshake << E::HandshakeDone << true << S::Up;
        QTest::newRow("try failed") << S::Trying << E::SequenceEnded << true << S::WaitingToRetry;
        QTest::newRow("try stopped")
            << S::TryHandshake << E::SequenceEnded << false << S::NotConnected;
        // TakenOver turns a try into the operator's own sequence at the same step: Trying becomes
        // Connecting and TryHandshake becomes Handshake.
        QTest::newRow("try taken over") << S::Trying << E::TakenOver << false << S::Connecting;
        QTest::newRow("try taken over, up")
            << S::TryHandshake << E::TakenOver << false << S::Handshake;
        QTest::newRow("no try while connecting")
            << S::Connecting << E::TryStarted << true << S::Connecting;
        QTest::newRow("series stopped")
            << S::WaitingToRetry << E::ReconnectStopped << false << S::NotConnected;
        // ReconnectStopped ends the series from WaitingToRetry, but a try under way stays Trying
        // and Up stays Up.
        QTest::newRow("series stopped mid-try")
            << S::Trying << E::ReconnectStopped << false << S::Trying;
        QTest::newRow("stopped, up") << S::Up << E::ReconnectStopped << false << S::Up;
        // Closing ends everything, for good.
        QTest::newRow("close while up") << S::Up << E::Shutdown << false << S::Closed;
        QTest::newRow("close in a try") << S::Trying << E::Shutdown << true << S::Closed;
        // Closed is final: neither a press nor a told loss moves it.
        QTest::newRow("closed stays") << S::Closed << E::ConnectPressed << false << S::Closed;
        QTest::newRow("closed, loss told") << S::Closed << E::LossTold << false << S::Closed;
    }
    // QTEST_APPLESS_MAIN builds no application object, so nextLinkState is checked as a plain
    // function of state, event and retrying, one call per row.
    void transitions() {
        QFETCH(LinkState, from);
        QFETCH(LinkEvent, event);
        QFETCH(bool, retrying);
        QFETCH(LinkState, to);
        QCOMPARE(nextLinkState(from, event, retrying), to);
    }
};

QTEST_APPLESS_MAIN(TestLinkState)
#include "tst_link_state.moc"
