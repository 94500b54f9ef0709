#pragma once

#include "protocol/link_timings.h"

#include <QCoro/QCoroTask>

#include <string_view>

namespace veskar {

// The link as the procedures need it: send, test, and await answers. Each
// wait is a coroutine that suspends the procedure awaiting it and nothing
// else: the event loop goes on, and so does every other procedure.
class DeviceChannel {
public:
    virtual ~DeviceChannel() = default;
    virtual bool isConnected() const = 0;
    // False, and nothing queued, when the link is not connected.
    virtual bool send(std::string_view command) = 0;
    virtual void startWatchdog() = 0;
    // Each resumes with false once the wait is cancelled (the program closes,
    // the device is removed, the link renewed under it): the procedure must
    // then return at once.
    virtual QCoro::Task<bool> AckWait() = 0;
    virtual QCoro::Task<bool> Pause(double seconds) = 0;
    // How long the waits last: the device's own figures unless the link was
    // told otherwise.
    virtual const LinkTimings& timings() const {
        static const LinkTimings figures;
        return figures;
    }
    // Asks for the status report and waits, under the watchdog, until it has
    // been put on the window or the link is lost.
    virtual QCoro::Task<bool> ReportWait() = 0;
};

} // namespace veskar
