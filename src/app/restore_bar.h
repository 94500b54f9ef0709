#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

namespace veskar {

// Above the grid, without blocking anything: the device differs from the
// last setting the panel knew at its address, and the operator may give it
// back or keep what the device holds.
class RestoreBar : public QFrame {
    Q_OBJECT
public:
    explicit RestoreBar(QWidget* parent);

    void offer(std::size_t differences);
    // What the bar offers; 0 while hidden.
    std::size_t differences() const { return isHidden() ? 0 : m_count; }
    QString text() const;
    QPushButton* restoreButton() const { return m_restore; }
    QPushButton* keepButton() const { return m_keep; }
    QPushButton* differencesButton() const { return m_differences; }

Q_SIGNALS:
    void restoreChosen();
    void keepChosen();
    void differencesChosen();

private:
    QLabel* m_text;
    QPushButton* m_restore;
    QPushButton* m_keep;
    QPushButton* m_differences;
    std::size_t m_count = 0;
};

} // namespace veskar
