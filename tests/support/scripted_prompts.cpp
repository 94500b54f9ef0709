#include "support/scripted_prompts.h"

namespace veskar::test {

void ScriptedPrompts::message(const QString& text) {
    messages.append(text);
    if (onMessage)
        onMessage(text);
}

std::optional<QString> ScriptedPrompts::openFile(const FileDialogRequest& request) {
    requests.append(request);
    return answers.isEmpty() ? std::nullopt : answers.takeFirst();
}

std::optional<QString> ScriptedPrompts::saveFile(const FileDialogRequest& request) {
    requests.append(request);
    return answers.isEmpty() ? std::nullopt : answers.takeFirst();
}

} // namespace veskar::test
