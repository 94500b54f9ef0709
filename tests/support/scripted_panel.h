#pragma once

#include "panel/device_channel.h"
#include "panel/panel.h"
#include "sim/device_state.h"
#include "support/scripted_prompts.h"

#include <QStringList>

#include <array>
#include <functional>

namespace veskar::test {

class ScriptedChannel;

// A Panel without a window: 576 values, 48 gains, 48 names and the boxes the
// procedures write. A change raises the same rule the window's handlers
// follow: sent at once while the link is up and sending is on.
class ScriptedPanel : public Panel {
public:
    explicit ScriptedPanel(ScriptedChannel& channel);

    int crosspointValue(int k) const override;
    void setCrosspointValue(int k, int value) override;
    int gainEntry(int g) const override;
    void setGainEntry(int g, int entry) override;
    QString channelName(int n) const override;
    void setChannelName(int n, const QString& name) override;
    QString hostText() const override { return host; }
    void setHostText(const QString& text) override { host = text; }
    QString portText() const override { return QStringLiteral("10001"); }
    QString sentText() const override { return text1; }
    void setSentText(const QString& text) override { text1 = text; }
    void appendSentText(const QString& text) override { text1 += text; }
    void setReceivedText(const QString& text) override { text2 = text; }
    void setStatusCaption(const QString& caption) override { status = caption; }
    void setLoadingNoticeVisible(bool visible) override { loadingNotice = visible; }
    void setFileMenuEnabled(bool enabled) override { fileMenu = enabled; }
    void LockMatrix() override { locked = true; }
    void UnlockMatrix() override { locked = false; }
    const ProtectedOutputs& protectedOutputs() const override { return protection; }
    void showNote(const QString& note) override { notes << note; }
    Prompts& prompts() override { return scriptedPrompts; }
    ProgramVariables& variables() override { return vars; }
    QString programFolder() const override { return {}; }

    std::array<int, CrosspointCount> crosspoints{};
    std::array<int, GainCount> gains{};
    std::array<QString, NameCount> names{};
    QString host = QStringLiteral("127.0.0.1");
    QString text1, text2, status;
    bool loadingNotice = false, fileMenu = false, locked = true;
    ScriptedPrompts scriptedPrompts;
    ProtectedOutputs protection;
    QStringList notes;
    ProgramVariables vars;

private:
    void changed(std::string command);
    ScriptedChannel& m_channel;
};

// The link to a device held in memory that answers every command at once,
// records what it received (without line ends) and reports its state. Its
// waits are over when they begin, so a procedure on it has ended when the
// call returns (readyResult() takes what it returned).
class ScriptedChannel : public DeviceChannel {
public:
    bool isConnected() const override { return connected; }
    bool send(std::string_view command) override;
    void startWatchdog() override {}
    QCoro::Task<bool> AckWait() override { co_return true; }
    QCoro::Task<bool> Pause(double seconds) override {
        paused += seconds;
        co_return true;
    }
    // Asks the device and puts its report on the panel, as the link does.
    QCoro::Task<bool> ReportWait() override;

    void attach(Panel& panel) { m_panel = &panel; }

    bool connected = true;
    sim::DeviceState device;
    QStringList received;
    double paused = 0;
    // Told each command line once the device has applied it.
    std::function<void(const QString& line)> onCommand;

private:
    Panel* m_panel = nullptr;
};

} // namespace veskar::test
