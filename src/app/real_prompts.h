#pragma once

#include "panel/prompts.h"

#include <QFileDialog>
#include <QList>
#include <QPair>
#include <QPointer>

class QMessageBox;
class QWidget;

namespace veskar {

// "Open" or "Save As", with the device the dialog acts on when there is one:
// "Open – Stage".
QString fileDialogTitle(const FileDialogRequest& request, QFileDialog::AcceptMode mode);

// The prompts an operator sees: message boxes and the standard file dialogs,
// modal to the panel's window, each opened with open() and answering by its
// signal, so that nothing waits inside one.
class RealPrompts : public Prompts {
public:
    // Wide enough for the title "VESKAR24" beside a window manager's buttons.
    static constexpr int MessageMinimumWidth = 260;

    void setParentWindow(QWidget* window) { m_parent = window; }

    void message(const QString& text) override;
    void withdraw(const QString& text) override;
    QCoro::Task<std::optional<QString>> openFile(FileDialogRequest request) override;
    QCoro::Task<std::optional<QString>> saveFile(FileDialogRequest request) override;

private:
    QPointer<QWidget> m_parent;
    // The boxes open now, oldest first, with the text each was given; a box
    // closed is dropped at the next message or withdraw.
    QList<QPair<QPointer<QMessageBox>, QString>> m_open;
};

} // namespace veskar
