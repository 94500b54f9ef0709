#include "app/gain_list.h"

#include "app/pending_look.h"

#include <QPainter>

namespace veskar {

void GainList::setPending(bool pending) {
    if (m_pending == pending)
        return;
    m_pending = pending;
    setToolTip(pending ? PendingTip : QString());
    update();
}

void GainList::paintEvent(QPaintEvent* event) {
    QComboBox::paintEvent(event);
    if (!m_pending)
        return;
    QPainter painter(this);
    paintPendingFrame(painter, rect());
}

} // namespace veskar
