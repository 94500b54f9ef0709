#pragma once

#include "panel/panel.h"

#include <cstddef>
#include <functional>
#include <utility>

namespace veskar {

// A device's Panel as its controller hands it on (to its link, its offer and
// every procedure): everything goes to the Panel itself, and the controller
// hears what a procedure shows of its progress, whoever runs it.
class WatchedPanel : public Panel {
public:
    // `loading` hears the loading notice shown or hidden, `progress` each
    // `done` of `total` a procedure shows.
    WatchedPanel(Panel& panel, std::function<void(bool)> loading,
                 std::function<void(std::size_t, std::size_t)> progress)
        : m_panel(panel), m_loading(std::move(loading)), m_progress(std::move(progress)) {}

    int crosspointValue(int k) const override { return m_panel.crosspointValue(k); }
    void setCrosspointValue(int k, int value) override { m_panel.setCrosspointValue(k, value); }
    int gainEntry(int g) const override { return m_panel.gainEntry(g); }
    void setGainEntry(int g, int entry) override { m_panel.setGainEntry(g, entry); }
    QString channelName(int n) const override { return m_panel.channelName(n); }
    void setChannelName(int n, const QString& name) override { m_panel.setChannelName(n, name); }
    QString hostText() const override { return m_panel.hostText(); }
    void setHostText(const QString& text) override { m_panel.setHostText(text); }
    QString portText() const override { return m_panel.portText(); }
    std::optional<QString> refusesPresetAddress(const QString& host) const override {
        return m_panel.refusesPresetAddress(host);
    }
    QString sentText() const override { return m_panel.sentText(); }
    void setSentText(const QString& text) override { m_panel.setSentText(text); }
    void appendSentText(const QString& text) override { m_panel.appendSentText(text); }
    void setReceivedText(const QString& text) override { m_panel.setReceivedText(text); }
    void setStatusCaption(const QString& caption) override { m_panel.setStatusCaption(caption); }
    void setLoadingNoticeVisible(bool visible) override {
        m_panel.setLoadingNoticeVisible(visible);
        m_loading(visible);
    }
    void setFileMenuEnabled(bool enabled) override { m_panel.setFileMenuEnabled(enabled); }
    void LockMatrix() override { m_panel.LockMatrix(); }
    void UnlockMatrix() override { m_panel.UnlockMatrix(); }
    const ProtectedOutputs& protectedOutputs() const override { return m_panel.protectedOutputs(); }
    void showNote(const QString& note) override { m_panel.showNote(note); }
    void showProgress(std::size_t done, std::size_t total) override {
        m_panel.showProgress(done, total);
        m_progress(done, total);
    }
    Prompts& prompts() override { return m_panel.prompts(); }
    ProgramVariables& variables() override { return m_panel.variables(); }
    QString programFolder() const override { return m_panel.programFolder(); }

private:
    Panel& m_panel;
    std::function<void(bool)> m_loading;
    std::function<void(std::size_t, std::size_t)> m_progress;
};

} // namespace veskar
