#pragma once

namespace veskar {

// Every length of time the link and the procedures wait on, in milliseconds,
// in one value handed to the link. The defaults are the device's own figures;
// tests whose subject is not the timing hand in shorter ones.
struct LinkTimings {
    // Connect waits this long, whole, before the link counts as up.
    int connectWaitMs = 2000;
    // A command's "OK" is due this long after the device's last reply.
    int answerSilenceMs = 1000;
    // A report is lost after this long without a byte of it.
    int reportSilenceMs = 5000;
    // A full load waits this long before asking for its closing report.
    int loadPauseMs = 2000;
    // One second of the Follow Device interval the operator picks.
    int followSecondMs = 1000;
    // Reconnect Automatically tries again this often.
    int reconnectIntervalMs = 5000;
    // A device's host name is looked up for this long at most before Connect.
    int lookupWaitMs = 5000;
};

} // namespace veskar
