#pragma once

#include "panel/panel.h"
#include "panel/prompts.h"

namespace veskar {

// What the panel would ask or tell in a modal box, for a gesture nobody sits
// at the panel for (a remote command): told as a note, asked as a cancel. A
// remote controller must never wait for someone to press OK.
class NotePrompts : public Prompts {
public:
    explicit NotePrompts(Panel& panel) : m_panel(panel) {}

    void message(const QString& text) override { m_panel.showNote(text); }
    QCoro::Task<std::optional<QString>> openFile(FileDialogRequest) override {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<QString>> saveFile(FileDialogRequest) override {
        co_return std::nullopt;
    }

private:
    Panel& m_panel;
};

} // namespace veskar
