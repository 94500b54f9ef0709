#include "app/note_label.h"

#include "app/panel_accessibility.h"

#include <QAccessible>

namespace veskar {

NoteLabel::NoteLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
}

void NoteLabel::showNote(const QStringList& lines) {
    setText(lines.value(0));
    setToolTip(lines.join(u'\n'));
    m_spoken = lines.join(QStringLiteral("; "));
    const bool wasHidden = !isVisible();
    show();
    announce(wasHidden && isVisible());
}

void NoteLabel::showProgress(const QString& text) {
    setText(text);
    setToolTip(text);
    m_spoken = text;
    show();
}

void NoteLabel::announce(bool shownNow) {
    // A note on a page not shown is the strip's and the log's to tell.
    if (!isVisible())
        return;
    // The line has no focus and a tooltip is read by nobody, and Qt 6.4 has
    // no announcement of its own. So the line is a notification (its
    // accessible interface), which a reader speaks when it shows: Qt tells
    // that when show() makes it visible, and a new note on a line already
    // showing is told as shown again. The alert is for the readers that
    // listen for one.
    QAccessibleEvent named(this, QAccessible::NameChanged);
    tellReaders(named);
    if (!shownNow) {
        QAccessibleEvent shown(this, QAccessible::ObjectShow);
        tellReaders(shown);
    }
    QAccessibleEvent alert(this, QAccessible::Alert);
    tellReaders(alert);
}

} // namespace veskar
