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
    QString text() const;
    QPushButton* restoreButton() const { return m_restore; }
    QPushButton* keepButton() const { return m_keep; }

Q_SIGNALS:
    void restoreChosen();
    void keepChosen();

private:
    QLabel* m_text;
    QPushButton* m_restore;
    QPushButton* m_keep;
};

} // namespace veskar
