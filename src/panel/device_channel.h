#pragma once

#include "protocol/link_timings.h"

#include <string_view>

namespace veskar {

// The link as the preset load needs it: send, test, and wait for answers.
class DeviceChannel {
public:
    virtual ~DeviceChannel() = default;
    virtual bool isConnected() const = 0;
    // False, and nothing queued, when the link is not connected.
    virtual bool send(std::string_view command) = 0;
    virtual void startWatchdog() = 0;
    // Both return false when the program is closing: the caller must return at once.
    virtual bool AckWait() = 0;
    virtual bool Pause(double seconds) = 0;
    // How long the waits last: the device's own figures unless the link was
    // told otherwise.
    virtual const LinkTimings& timings() const {
        static const LinkTimings figures;
        return figures;
    }
    // Asks for the status report and waits, under the watchdog, until it has
    // been put on the window or the link is lost.
    virtual bool ReportWait() = 0;
};

} // namespace veskar
