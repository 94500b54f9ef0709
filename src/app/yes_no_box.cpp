/*
 * Opens a question box with open(), so the call returns at once. It awaits the answer without
 * blocking and reads which standard button closed the box, which deletes itself on close.
 */
#include "app/yes_no_box.h"

#include "app/dialog_answer.h"

#include <QMessageBox>
#include <QPointer>

namespace veskar {

QCoro::Task<bool> askYesNo(QWidget* parent, QString question) {
    QPointer<QMessageBox> box =
        new QMessageBox(QMessageBox::Question, QStringLiteral("VESKAR24"), question,
                        QMessageBox::Yes | QMessageBox::No, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // With No the default, Enter alone answers false.
    box->setDefaultButton(QMessageBox::No);
    box->open();
    const std::optional<int> result = co_await DialogAnswer(box);
    // Destroyed unanswered: nothing of it is read.
    if (!result || !box)
        co_return false;
    const bool yes = box->standardButton(box->clickedButton()) == QMessageBox::Yes;
    co_return yes;
}

} // namespace veskar
