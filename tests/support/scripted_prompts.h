#pragma once

#include "panel/prompts.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace veskar::test {

// Records every message and answers file dialogs from a script, so no test
// ever waits on a modal window.
class ScriptedPrompts : public Prompts {
public:
    void message(const QString& text) override;
    void withdraw(const QString& text) override { withdrawn << text; }
    // Answer at once, as a ready task: the procedure goes on without a turn
    // of the event loop.
    QCoro::Task<std::optional<QString>> openFile(FileDialogRequest request) override;
    QCoro::Task<std::optional<QString>> saveFile(FileDialogRequest request) override;

    QStringList messages;
    // The texts withdrawn, in order, whether or not a box was open.
    QStringList withdrawn;
    QList<FileDialogRequest> requests;
    // Answers in order; an empty queue means the operator cancels.
    QList<std::optional<QString>> answers;
    // Runs as a message is told, before the call returns: where a test acts
    // while the real box would be open.
    std::function<void(const QString&)> onMessage;
};

} // namespace veskar::test
