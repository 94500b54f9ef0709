#pragma once

#include "control/actor.h"
#include "panel/panel.h"

#include <functional>

namespace veskar {

// A device's Panel as one procedure sees it: everything goes to the device's
// own Panel, but its notes are logged in the name of the procedure's actor,
// and when nobody sits at the panel for it a box is a note and a file dialog
// is never opened. Lives in the procedure's frame.
class ActorPanel : public Panel {
public:
    // `note` shows a note on the device's Panel in the actor's name.
    using NoteFor = std::function<void(const Actor& actor, const QString& note)>;
    ActorPanel(Panel& panel, Actor actor, NoteFor note)
        : m_panel(panel), m_actor(std::move(actor)), m_note(std::move(note)), m_notes(*this) {}

    const Actor& actor() const { return m_actor; }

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
    }
    void setFileMenuEnabled(bool enabled) override { m_panel.setFileMenuEnabled(enabled); }
    void LockMatrix() override { m_panel.LockMatrix(); }
    void UnlockMatrix() override { m_panel.UnlockMatrix(); }
    const ProtectedOutputs& protectedOutputs() const override { return m_panel.protectedOutputs(); }
    void showNote(const QString& note) override { m_note(m_actor, note); }
    void showProgress(std::size_t done, std::size_t total) override {
        m_panel.showProgress(done, total);
    }
    Prompts& prompts() override {
        return m_actor.attended ? m_panel.prompts() : static_cast<Prompts&>(m_notes);
    }
    ProgramVariables& variables() override { return m_panel.variables(); }
    QString programFolder() const override { return m_panel.programFolder(); }

private:
    class Notes : public Prompts {
    public:
        explicit Notes(ActorPanel& panel) : m_panel(panel) {}
        void message(const QString& text) override { m_panel.showNote(text); }
        QCoro::Task<std::optional<QString>> openFile(FileDialogRequest request) override;
        QCoro::Task<std::optional<QString>> saveFile(FileDialogRequest request) override;

    private:
        ActorPanel& m_panel;
    };
    Panel& m_panel;
    Actor m_actor;
    NoteFor m_note;
    Notes m_notes;
};

} // namespace veskar
