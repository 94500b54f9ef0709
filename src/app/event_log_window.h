#pragma once

#include <QCoro/QCoroTask>
#include <QDialog>

class QPlainTextEdit;

namespace veskar {

class EventLog;
class Prompts;

// The event log's lines as they come, beside the main window. The operator
// can copy them or save them to a file of their choosing.
class EventLogWindow : public QDialog {
    Q_OBJECT
public:
    EventLogWindow(EventLog& log, Prompts& prompts, QWidget* parent = nullptr);

    QString text() const;
    void copyAll();
    // Asks for a file and writes every line shown; false when nothing was
    // written. The window may close while the file dialog is open: the lines
    // are then read no more and nothing is written.
    QCoro::Task<bool> saveAs();

protected:
    void showEvent(QShowEvent* event) override;

private:
    EventLog& m_log;
    Prompts& m_prompts;
    QPlainTextEdit* m_lines = nullptr;
};

} // namespace veskar
