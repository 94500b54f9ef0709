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
    std::optional<QString> openFile(const FileDialogRequest& request) override;
    std::optional<QString> saveFile(const FileDialogRequest& request) override;

    QStringList messages;
    // The texts withdrawn, in order, whether or not a box was open.
    QStringList withdrawn;
    QList<FileDialogRequest> requests;
    // Answers in order; an empty queue means the operator cancels.
    QList<std::optional<QString>> answers;
    // Runs inside a message, where the real box would run its own event loop.
    std::function<void(const QString&)> onMessage;
};

} // namespace veskar::test
