#include "app/real_prompts.h"

#include "app/dialog_answer.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>

namespace veskar {

namespace {

// Only the parent and the request are kept across the wait: the prompts
// object may be gone by the time the operator answers.
QCoro::Task<std::optional<QString>> askForFile(QPointer<QWidget> parent, FileDialogRequest request,
                                               QFileDialog::AcceptMode mode) {
    QPointer<QFileDialog> dialog = new QFileDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(mode);
    dialog->setNameFilter(request.filterDescription);
    dialog->setDirectory(request.initialFolder);
    dialog->setDefaultSuffix(request.defaultSuffix);
    dialog->setFileMode(request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog->setWindowTitle(fileDialogTitle(request, mode));
    dialog->setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    // The Qt dialog looks the same on every desktop and can be driven by tests.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->open();
    const std::optional<int> result = co_await DialogAnswer(dialog);
    if (result != QDialog::Accepted || !dialog || dialog->selectedFiles().isEmpty())
        co_return std::nullopt;
    co_return dialog->selectedFiles().constFirst();
}

} // namespace

QString fileDialogTitle(const FileDialogRequest& request, QFileDialog::AcceptMode mode) {
    const QString title =
        mode == QFileDialog::AcceptOpen ? QStringLiteral("Open") : QStringLiteral("Save As");
    return request.device.isEmpty() ? title : title + QStringLiteral(" \u2013 ") + request.device;
}

void RealPrompts::message(const QString& text) {
    auto* box = new QMessageBox(m_parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(QStringLiteral("VESKAR24"));
    box->setIcon(QMessageBox::NoIcon);
    // The texts break lines with a lone CR or CR LF; a label breaks on LF.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar(u'\r'), QChar(u'\n'));
    box->setText(shown);
    box->setTextFormat(Qt::PlainText);
    box->setStandardButtons(QMessageBox::Ok);
    // Some desktops' themes put an icon on the button; the panel's boxes have none.
    box->button(QMessageBox::Ok)->setIcon(QIcon());
    // A short text ("Please Connect") makes a box so narrow that the window
    // manager cuts its title; keep room for the title and the frame's buttons.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addItem(
            new QSpacerItem(MessageMinimumWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
            grid->rowCount(), 0, 1, grid->columnCount());
    m_open.removeIf([](const auto& open) { return !open.first || !open.first->isVisible(); });
    m_open.append({box, text});
    if (m_parent) {
        // Modal to the panel's window and every window it owns.
        box->open();
    } else {
        box->setWindowModality(Qt::ApplicationModal);
        box->show();
    }
}

void RealPrompts::withdraw(const QString& text) {
    m_open.removeIf([](const auto& open) { return !open.first || !open.first->isVisible(); });
    // A copy: closing a box may open another.
    const auto open = m_open;
    for (const auto& [box, shown] : open)
        if (box && shown == text)
            box->done(QMessageBox::Ok);
}

QCoro::Task<std::optional<QString>> RealPrompts::openFile(FileDialogRequest request) {
    return askForFile(m_parent, std::move(request), QFileDialog::AcceptOpen);
}

QCoro::Task<std::optional<QString>> RealPrompts::saveFile(FileDialogRequest request) {
    return askForFile(m_parent, std::move(request), QFileDialog::AcceptSave);
}

} // namespace veskar
