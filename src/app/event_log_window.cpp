/*
 * Shows the shared event log in a dialog that deletes itself when closed. It loads the lines the
 * log already holds when it is built, then appends each line the log adds, keeping no more lines
 * than the log keeps in memory. Copy All puts the whole text on the clipboard. Save asks the
 * prompts for a path, writes the text there and reports a failed write through the same prompts.
 */
#include "app/event_log_window.h"

#include "link/event_log.h"
#include "panel/prompts.h"
#include "presets/preset_write.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>

namespace veskar {

EventLogWindow::EventLogWindow(EventLog& log, Prompts& prompts, QWidget* parent)
    : QDialog(parent), m_log(log), m_prompts(prompts) {
    setObjectName(QStringLiteral("EventLogWindow"));
    setWindowTitle(QStringLiteral("Event Log"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_lines = new QPlainTextEdit(this);
    m_lines->setObjectName(QStringLiteral("EventLogLines"));
    m_lines->setAccessibleName(QStringLiteral("Event log"));
    m_lines->setReadOnly(true);
    m_lines->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The same cap as the log's memory, so the window never holds more than the log does;
    // appending beyond it drops the oldest lines first.
    m_lines->setMaximumBlockCount(EventLog::MemoryLines);
    m_lines->setPlainText(log.lines().join(QLatin1Char('\n')));
    // The cursor starts at the end, so the first show can bring the newest line into view.
    m_lines->moveCursor(QTextCursor::End);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* copy =
        buttons->addButton(QStringLiteral("&Copy All"), QDialogButtonBox::ActionRole);
    QPushButton* save =
        buttons->addButton(QStringLiteral("&Save\u2026"), QDialogButtonBox::ActionRole);
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setText(QStringLiteral("C&lose"));
    connect(copy, &QPushButton::clicked, this, &EventLogWindow::copyAll);
    connect(save, &QPushButton::clicked, this, [this] { saveAs(); });
    // Close goes through close(), which deletes the window because of WA_DeleteOnClose.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lines);
    layout->addWidget(buttons);
    resize(640, 360);

    connect(&log, &EventLog::lineAdded, this, [this](const QString& line) {
        // Follow the newest line only while the operator is not reading back.
        QScrollBar* bar = m_lines->verticalScrollBar();
        // Measured before appending, because appending raises the maximum and the bar would no
        // longer read as at the end.
        const bool atEnd = bar->value() == bar->maximum();
        m_lines->appendPlainText(line);
        if (atEnd)
            bar->setValue(bar->maximum());
    });
}

void EventLogWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Opened at the newest line: what just happened is what the operator looks for.
    m_lines->ensureCursorVisible();
    m_lines->verticalScrollBar()->setValue(m_lines->verticalScrollBar()->maximum());
}

QString EventLogWindow::text() const {
    return m_lines->toPlainText();
}

void EventLogWindow::copyAll() {
    QApplication::clipboard()->setText(text());
}

QCoro::Task<bool> EventLogWindow::saveAs() {
    FileDialogRequest request;
    request.filterDescription = QStringLiteral("Log files (*.log)");
    request.defaultSuffix = QStringLiteral("log");
    request.confirmOverwrite = true;
    // The window may be closed and deleted while the save dialog is open, so it is checked through
    // this guard after the wait.
    QPointer<EventLogWindow> self(this);
    // Taken as a local reference so that nothing is read through this after the coroutine resumes.
    Prompts& prompts = m_prompts; // outlives the window
    const auto path = co_await prompts.saveFile(request);
    // No path means the operator cancelled the dialog.
    if (!path || !self)
        co_return false;
    // Written whole or not at all: an old file of that name is never half replaced.
    if (!writeWholeFile(*path, text().toUtf8() + '\n').ok) {
        prompts.message(QStringLiteral("The log could not be saved to ") + *path);
        co_return false;
    }
    co_return true;
}

} // namespace veskar
