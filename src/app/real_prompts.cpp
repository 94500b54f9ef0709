#include "app/real_prompts.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>

namespace veskar {

namespace {
std::optional<QString> runDialog(QWidget* parent, const FileDialogRequest& request,
                                 QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(mode);
    dialog.setNameFilter(request.filterDescription);
    dialog.setDirectory(request.initialFolder);
    dialog.setDefaultSuffix(request.defaultSuffix);
    dialog.setFileMode(request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    // The Qt dialog looks the same on every desktop and can be driven by tests.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}
} // namespace

void RealPrompts::message(const QString& text) {
    QMessageBox box(m_parent);
    box.setWindowTitle(QStringLiteral("VESKAR24"));
    box.setIcon(QMessageBox::NoIcon);
    // The texts break lines with a lone CR or CR LF; a label breaks on LF.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar(u'\r'), QChar(u'\n'));
    box.setText(shown);
    box.setTextFormat(Qt::PlainText);
    box.setStandardButtons(QMessageBox::Ok);
    // Some desktops' themes put an icon on the button; the panel's boxes have none.
    box.button(QMessageBox::Ok)->setIcon(QIcon());
    // A short text ("Please Connect") makes a box so narrow that the window
    // manager cuts its title; keep room for the title and the frame's buttons.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(
            new QSpacerItem(MessageMinimumWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
            grid->rowCount(), 0, 1, grid->columnCount());
    m_open.append({&box, text});
    box.exec();
    m_open.removeIf([&box](const auto& open) { return open.first == &box || !open.first; });
}

void RealPrompts::withdraw(const QString& text) {
    for (const auto& [box, shown] : std::as_const(m_open))
        if (box && shown == text)
            box->done(QMessageBox::Ok);
}

std::optional<QString> RealPrompts::openFile(const FileDialogRequest& request) {
    return runDialog(m_parent, request, QFileDialog::AcceptOpen);
}

std::optional<QString> RealPrompts::saveFile(const FileDialogRequest& request) {
    return runDialog(m_parent, request, QFileDialog::AcceptSave);
}

} // namespace veskar
