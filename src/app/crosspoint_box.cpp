#include "app/crosspoint_box.h"

#include "app/grid_navigation.h"
#include "app/pending_look.h"

#include <QAccessible>
#include <QHash>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionButton>

namespace veskar {

namespace {
struct LookKey {
    int state;
    bool pending;
    bool marked;
    QSize size;
    qint64 palette;
    qreal ratio;
    friend bool operator==(const LookKey&, const LookKey&) = default;
};
size_t qHash(const LookKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.state, key.pending, key.marked, key.size.width(), key.size.height(),
                      key.palette, key.ratio);
}
} // namespace

void CrosspointBox::setSpokenName(const QString& name) {
    m_spokenName = name;
    // Only a listening screen reader needs telling; the event would make Qt
    // build an accessible interface for all 576 boxes at start.
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
}

void CrosspointBox::setPending(bool pending) {
    if (m_pending == pending)
        return;
    m_pending = pending;
    update();
}

void CrosspointBox::setMarked(bool marked) {
    if (m_marked == marked)
        return;
    m_marked = marked;
    update();
}

void CrosspointBox::keyPressEvent(QKeyEvent* event) {
    if (m_navigation && event->modifiers() == Qt::NoModifier &&
        m_navigation->keyPressed(m_index, event->key()))
        return;
    QCheckBox::keyPressEvent(event);
}

void CrosspointBox::focusInEvent(QFocusEvent* event) {
    QCheckBox::focusInEvent(event);
    if (m_navigation)
        m_navigation->focused(m_index);
}

void CrosspointBox::paintEvent(QPaintEvent*) {
    QStyleOptionButton option;
    initStyleOption(&option);
    const qreal ratio = devicePixelRatioF();
    const LookKey key{static_cast<int>(option.state), m_pending, m_marked, option.rect.size(),
                      palette().cacheKey(),           ratio};
    // A handful of looks at most: on or off, enabled or not, hovered, pressed,
    // focused, pending.
    static QHash<LookKey, QPixmap> looks;
    auto found = looks.constFind(key);
    if (found == looks.constEnd()) {
        QPixmap picture(option.rect.size() * ratio);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        style()->drawControl(QStyle::CE_CheckBox, &option, &painter, this);
        if (m_marked)
            paintFrame(painter, option.rect, CompareColour);
        if (m_pending)
            paintPendingFrame(painter, option.rect.adjusted(m_marked ? 2 : 0, m_marked ? 2 : 0,
                                                            m_marked ? -2 : 0, m_marked ? -2 : 0));
        // The style's focus mark on a box without text is too faint to find
        // in a grid of 576.
        if (option.state & QStyle::State_HasFocus)
            paintFocusMark(painter, option.rect);
        painter.end();
        if (looks.size() > 256) // palettes changed many times; start afresh
            looks.clear();
        found = looks.insert(key, picture);
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, *found);
}

} // namespace veskar
