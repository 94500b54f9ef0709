#pragma once

#include "panel/prompts.h"

#include <QString>

namespace veskar {

// A device page's prompts: the panel's, with the device named in the title of
// every file dialog that acts on it ("Open – Stage") once it has a name to
// be told apart by.
class DevicePrompts : public Prompts {
public:
    explicit DevicePrompts(Prompts& prompts) : m_prompts(prompts) {}

    // Empty: the dialogs keep their own titles.
    void setDevice(const QString& name) { m_device = name; }

    void message(const QString& text) override { m_prompts.message(text); }
    void withdraw(const QString& text) override { m_prompts.withdraw(text); }
    QCoro::Task<std::optional<QString>> openFile(FileDialogRequest request) override {
        request.device = m_device;
        return m_prompts.openFile(std::move(request));
    }
    QCoro::Task<std::optional<QString>> saveFile(FileDialogRequest request) override {
        request.device = m_device;
        return m_prompts.saveFile(std::move(request));
    }

private:
    Prompts& m_prompts;
    QString m_device;
};

} // namespace veskar
