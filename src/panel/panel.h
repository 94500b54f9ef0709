#pragma once

#include "panel/prompts.h"
#include "protocol/program_variables.h"

#include <QString>

#include <string_view>

namespace veskar {

// What the procedures below the window may read and change on it. Setting a
// crosspoint or a gain raises the window's change handler, exactly as a click.
class Panel {
public:
    virtual ~Panel() = default;

    virtual int crosspointValue(int k) const = 0;
    virtual void setCrosspointValue(int k, int value) = 0;
    // -1 when the list has no entry selected.
    virtual int gainEntry(int g) const = 0;
    // An entry outside 0..24 leaves the list with no selection.
    virtual void setGainEntry(int g, int entry) = 0;
    virtual QString channelName(int n) const = 0;
    virtual void setChannelName(int n, const QString& name) = 0;

    virtual QString hostText() const = 0;
    virtual void setHostText(const QString& text) = 0;
    virtual QString portText() const = 0;

    virtual QString sentText() const = 0; // Text1
    virtual void setSentText(const QString& text) = 0;
    virtual void appendSentText(const QString& text) = 0;
    virtual void setReceivedText(const QString& text) = 0;     // Text2
    virtual void setStatusCaption(const QString& caption) = 0; // Label3
    virtual void setLoadingNoticeVisible(bool visible) = 0;    // Text4
    virtual void setFileMenuEnabled(bool enabled) = 0;

    virtual void LockMatrix() = 0;
    virtual void UnlockMatrix() = 0;

    virtual Prompts& prompts() = 0;
    virtual ProgramVariables& variables() = 0;
    // The folder that holds the program.
    virtual QString programFolder() const = 0;
};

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
    // Asks for the status report and waits, under the watchdog, until it has
    // been put on the window or the link is lost.
    virtual bool ReportWait() = 0;
};

} // namespace veskar
