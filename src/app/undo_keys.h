#pragma once

#include <QObject>
#include <QPointer>

class QLineEdit;

namespace veskar {

// Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y belong to the device's undo, except while
// the operator is editing a text box that has something of theirs to take
// back: typed since the last step the device took. A box left with text
// typed before a connect or a load must not swallow the key.
class UndoKeys : public QObject {
public:
    explicit UndoKeys(QObject* parent) : QObject(parent) {}

    // Watches the box's own undo keys.
    void watch(QLineEdit* box);
    // The device took a step: text typed before it is no longer being edited.
    void stepTaken() { m_editing.clear(); }
    // The box typed into since the device's last step, if any.
    QLineEdit* editing() const { return m_editing; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QLineEdit> m_editing;
};

} // namespace veskar
