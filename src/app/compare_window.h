#pragma once

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;

namespace veskar {

// Lists how a preset differs from what the grid shows, beside the main
// window; the window marks the differing crosspoints while this is open.
class CompareWindow : public QDialog {
    Q_OBJECT
public:
    CompareWindow(const QString& fileName, const QStringList& lines, QWidget* parent = nullptr);

    QString text() const;

private:
    QPlainTextEdit* m_list = nullptr;
};

} // namespace veskar
