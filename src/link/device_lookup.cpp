/*
 * Turns the host and port text typed for a device into a DeviceIdentity, or into a reason it
 * reaches none. portOf parses the port for both entry points. numericDevice answers only numeric
 * addresses and never waits. lookUpDevice is a coroutine: it answers a numeric address at once and
 * hands a host name to QHostInfo. It then suspends on the WaitList until the callback fills the
 * shared Answer, the deadline passes or the wait is cancelled.
 */
#include "link/device_lookup.h"

#include "link/wait_list.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QObject>

#include <functional>
#include <memory>

namespace veskar {

namespace {

// Surrounding spaces are trimmed, so " 8080 " gives 8080; empty text, non-digits, a value over
// 65535 or 0 give nullopt.
std::optional<quint16> portOf(const QString& text) {
    bool ok = false;
    const quint16 port = text.trimmed().toUShort(&ok);
    if (!ok || port == 0)
        return std::nullopt;
    return port;
}

// What QHostInfo answered, kept until the procedure resumes.
struct Answer {
    // Set only by the lookup callback; the wait's condition reads it after each poke.
    bool done = false;
    QHostInfo info;
};

} // namespace

std::optional<DeviceIdentity> numericDevice(const QString& host, const QString& port) {
    const auto number = portOf(port);
    if (!number)
        return std::nullopt;
    return numericIdentity(host.toStdString(), *number);
}

QCoro::Task<DeviceLookup> lookUpDevice(QString host, QString port, WaitList& waits, int timeoutMs) {
    DeviceLookup out;
    const auto number = portOf(port);
    if (!number) {
        // The port text is cut to 40 characters so a pasted block cannot flood the message.
        out.refusal = QStringLiteral("\u201c%1\u201d is not a port").arg(port.left(40));
        co_return out;
    }
    const AddressReading reading = readDeviceAddress(host.toStdString());
    if (reading.kind == AddressReading::Kind::Refused) {
        out.refusal = QString::fromStdString(reading.reason);
        co_return out;
    }
    if (reading.kind == AddressReading::Kind::Numeric) {
        out.device = DeviceIdentity(reading.text, *number);
        co_return out;
    }
    const QString name = QString::fromStdString(reading.text);
    // Shared between the frame and the callback's copy, so each holds a live object whichever lets
    // go first.
    auto answer = std::make_shared<Answer>();
    // Gone with this frame: an answer after the wait gave up goes nowhere.
    const auto context = std::make_unique<QObject>();
    const int id =
        QHostInfo::lookupHost(name, context.get(), [answer, &waits](const QHostInfo& info) {
            answer->info = info;
            answer->done = true;
            waits.poke();
        });
    // Built before the co_await: gcc 12 destroys a capturing lambda made
    // inside a co_await expression twice.
    std::function<bool()> done = [answer] { return answer->done; };
    // The deadline is in nanoseconds on the wait list's clock: 3000 ms adds 3,000,000,000,
    // computed in 64 bits because an int would overflow.
    WaitList::Awaiter answered(waits, done, waits.now() + std::int64_t{timeoutMs} * 1'000'000);
    const bool waited = co_await answered;
    // A lookup still running is aborted whether the wait timed out or was cancelled.
    if (!answer->done)
        QHostInfo::abortHostLookup(id);
    // A false result means the wait list gave up, so the device is marked cancelled with no
    // refusal text.
    if (!waited) {
        out.cancelled = true;
        co_return out;
    }
    // The wait ended without an answer, so the deadline passed; 2500 ms reads "2.5 s".
    if (!answer->done) {
        out.refusal = QStringLiteral("%1: no answer from the name service within %2 s")
                          .arg(name)
                          .arg(timeoutMs / 1000.0);
        co_return out;
    }
    const QList<QHostAddress> addresses = answer->info.addresses();
    if (answer->info.error() != QHostInfo::NoError || addresses.isEmpty()) {
        out.refusal = QStringLiteral("%1: %2").arg(name, answer->info.errorString());
        co_return out;
    }
    // The devices speak IPv4; an IPv6 address only where there is no other.
    QHostAddress chosen = addresses.front();
    for (const QHostAddress& address : addresses)
        if (address.protocol() == QAbstractSocket::IPv4Protocol) {
            chosen = address;
            break;
        }
    const IdentityOrReason resolved =
        resolvedIdentity(reading.text, chosen.toString().toStdString(), *number);
    // Both fields are copied as resolvedIdentity gives them, so either may be empty.
    out.device = resolved.identity;
    out.refusal = QString::fromStdString(resolved.reason);
    co_return out;
}

} // namespace veskar
