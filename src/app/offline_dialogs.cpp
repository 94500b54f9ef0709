/*
 * Two modal questions run as coroutines: each builds a dialog that deletes itself on close, opens
 * it with open() so nothing blocks, and awaits DialogAnswer for its result. A QPointer watches
 * each dialog, so after the await a dialog destroyed under the question is seen as null. The
 * answer then falls back to Cancel or nothing instead of the code reading a freed widget.
 */
#include "app/offline_dialogs.h"

#include "app/device_dialogs.h"
#include "app/dialog_answer.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace veskar {

QCoro::Task<UnsavedAnswer> askToSaveChanges(QWidget* parent, QString fileName) {
    QPointer<QMessageBox> box =
        new QMessageBox(QMessageBox::Question, QStringLiteral("VESKAR24"),
                        QStringLiteral("Save the changes to %1?").arg(fileName),
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box->setObjectName(QStringLiteral("UnsavedChanges"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setDefaultButton(QMessageBox::Save);
    box->setEscapeButton(QMessageBox::Cancel);
    box->open();
    const std::optional<int> result = co_await DialogAnswer(box);
    // Destroyed unanswered: nothing of it is read.
    if (!result || !box)
        co_return UnsavedAnswer::Cancel;
    // Any button that is not Save or Discard, Escape included, gives Cancel.
    switch (box->standardButton(box->clickedButton())) {
    case QMessageBox::Save:
        co_return UnsavedAnswer::Save;
    case QMessageBox::Discard:
        co_return UnsavedAnswer::Discard;
    default:
        co_return UnsavedAnswer::Cancel;
    }
}

QCoro::Task<std::optional<int>> askForTargetDevice(QWidget* parent, QString fileName,
                                                   QStringList devices, int current) {
    QPointer<QDialog> dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("SendToDevice"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Send to Device"));
    auto* layout = new QVBoxLayout(dialog);
    auto* label = new QLabel(QStringLiteral("Send %1 to:").arg(fileName), dialog);
    auto* list = new QListWidget(dialog);
    list->setObjectName(QStringLiteral("TargetDevices"));
    list->setAccessibleName(QStringLiteral("Devices"));
    list->addItems(devices);
    // Keeps the start row inside the list: current 5 among 3 devices starts at row 2, and -1
    // starts at row 0.
    list->setCurrentRow(std::clamp(current, 0, static_cast<int>(devices.size()) - 1));
    label->setBuddy(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // Double-clicking or pressing Enter on a device accepts, as OK does.
    QObject::connect(list, &QListWidget::itemActivated, dialog, &QDialog::accept);
    layout->addWidget(label);
    layout->addWidget(list);
    layout->addWidget(buttons);
    // At least as wide as the whole title, so the title is not cut short.
    dialog->setMinimumWidth(std::max(dialog->minimumSizeHint().width(),
                                     wholeTitleWidth(*dialog, dialog->windowTitle())));
    dialog->open();
    const std::optional<int> result = co_await DialogAnswer(dialog);
    // A rejection, a missing result or a dialog already gone all give nothing; the list is read
    // only once the dialog is known to exist.
    if (result != QDialog::Accepted || !dialog)
        co_return std::nullopt;
    const int row = list->currentRow();
    // No row selected (-1) also gives nothing.
    if (row < 0)
        co_return std::nullopt;
    co_return row;
}

} // namespace veskar
