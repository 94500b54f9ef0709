#pragma once

#include "panel/prompts.h"

#include <QList>
#include <QPair>
#include <QPointer>

class QMessageBox;
class QWidget;

namespace veskar {

// The prompts an operator sees: message boxes and the standard file dialogs.
class RealPrompts : public Prompts {
public:
    // Wide enough for the title "VESKAR24" beside a window manager's buttons.
    static constexpr int MessageMinimumWidth = 260;

    void setParentWindow(QWidget* window) { m_parent = window; }

    void message(const QString& text) override;
    void withdraw(const QString& text) override;
    std::optional<QString> openFile(const FileDialogRequest& request) override;
    std::optional<QString> saveFile(const FileDialogRequest& request) override;

private:
    QWidget* m_parent = nullptr;
    // The boxes open now, innermost last, with the text each was given.
    QList<QPair<QPointer<QMessageBox>, QString>> m_open;
};

} // namespace veskar
