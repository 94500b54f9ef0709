/*
 * Records each message and runs onMessage before returning; both file dialogs log the request and
 * take the next queued answer, or none when the queue is empty.
 */
#include "support/scripted_prompts.h"

namespace veskar::test {

void ScriptedPrompts::message(const QString& text) {
    messages.append(text);
    if (onMessage)
        onMessage(text);
}

QCoro::Task<std::optional<QString>> ScriptedPrompts::openFile(FileDialogRequest request) {
    requests.append(request);
    co_return answers.isEmpty() ? std::nullopt : answers.takeFirst();
}

QCoro::Task<std::optional<QString>> ScriptedPrompts::saveFile(FileDialogRequest request) {
    requests.append(request);
    co_return answers.isEmpty() ? std::nullopt : answers.takeFirst();
}

} // namespace veskar::test
