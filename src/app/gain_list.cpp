#include "app/gain_list.h"

#include "app/pending_look.h"

#include <QAccessible>
#include <QPainter>
#include <QWheelEvent>

namespace veskar {

GainList::GainList(QWidget* parent) : QComboBox(parent) {
    // A list's own policy takes the focus on the wheel too, which would let
    // any wheel over it change the gain.
    setFocusPolicy(Qt::StrongFocus);
}

void GainList::setPending(bool pending) {
    if (m_pending == pending)
        return;
    m_pending = pending;
    showTip();
    update();
}

void GainList::setTip(const QString& tip) {
    m_tip = tip;
    showTip();
    // Only a listening screen reader needs telling; the event would make Qt
    // build an accessible interface for every list at start.
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
}

void GainList::showTip() {
    setToolTip(m_pending ? m_tip + QStringLiteral("\n(") + PendingTip + QLatin1Char(')') : m_tip);
}

void GainList::paintEvent(QPaintEvent* event) {
    QComboBox::paintEvent(event);
    if (!m_pending)
        return;
    QPainter painter(this);
    paintPendingFrame(painter, rect());
}

void GainList::wheelEvent(QWheelEvent* event) {
    if (!hasFocus()) {
        // Passed on: the window scrolls where it scrolls.
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

} // namespace veskar
