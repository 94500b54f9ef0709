/*
 * Shows how a preset differs from the grid as read-only text in a modeless dialog. The dialog
 * deletes itself when closed, so a pointer to it must not be used afterwards. An empty difference
 * list gets its own heading and body text.
 */
#include "app/compare_window.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace veskar {

CompareWindow::CompareWindow(const QString& fileName, const QStringList& lines, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("CompareWindow"));
    setWindowTitle(QStringLiteral("Compare with Preset"));
    setModal(false);
    // Each close destroys the window, so every comparison builds a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* heading =
        new QLabel(lines.isEmpty() ? QStringLiteral("%1 matches what the grid shows.").arg(fileName)
                                   : QStringLiteral("What %1 would change:").arg(fileName),
                   this);
    heading->setTextFormat(Qt::PlainText); // a file name is no markup
    heading->setWordWrap(true);
    layout->addWidget(heading);
    m_list = new QPlainTextEdit(this);
    m_list->setReadOnly(true);
    // An empty list shows "No differences" rather than a blank box; text() returns whatever is
    // shown, that sentence included.
    m_list->setPlainText(lines.isEmpty() ? QStringLiteral("No differences")
                                         : lines.join(QLatin1Char('\n')));
    layout->addWidget(m_list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setIcon(QIcon());
    // The Close button emits rejected, which here closes the dialog and, through WA_DeleteOnClose,
    // deletes it.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    layout->addWidget(buttons);
    resize(520, 360);
}

QString CompareWindow::text() const {
    return m_list->toPlainText();
}

} // namespace veskar
