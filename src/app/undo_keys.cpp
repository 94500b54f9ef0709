/*
 * Decides, for each shortcut press in a watched line edit, whether the box keeps its undo keys or
 * leaves them to the window. Typing marks the box as being edited, and stepTaken() clears the
 * mark.
 */
#include "app/undo_keys.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace veskar {

void UndoKeys::watch(QLineEdit* box) {
    box->installEventFilter(this);
    connect(box, &QLineEdit::textEdited, this, [this, box] { m_editing = box; });
}

bool UndoKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool undo = key->matches(QKeySequence::Undo);
    // Ctrl+Y is compared directly, since it is not among the Redo keys on every platform.
    const bool ctrlY = key->keyCombination() == QKeyCombination(Qt::CTRL, Qt::Key_Y);
    if (!undo && !ctrlY && !key->matches(QKeySequence::Redo))
        return false;
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box)
        return false;
    // Ctrl+Y and Redo both count as redo here, so only the box's own redo decides for them.
    const bool boxHasIt = box == m_editing && !box->isReadOnly() &&
                          (undo ? box->isUndoAvailable() : box->isRedoAvailable());
    if (boxHasIt)
        return false;
    // Not accepted: the window's shortcut takes the key.
    event->ignore();
    return true;
}

} // namespace veskar
