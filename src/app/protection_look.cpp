/*
 * Draws the marks of protection. One is a child widget placed over a row, transparent to the
 * mouse, that fills the row with a translucent diagonal hatch and an outline. The other is a
 * 12-pixel padlock icon.
 */
#include "app/protection_look.h"

#include <QPainter>
#include <QPixmap>

namespace veskar {

namespace {
const QColor HatchColour(90, 90, 160, 110);
}

ProtectedRowHatch::ProtectedRowHatch(QWidget* parent, const QRect& row) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // Raised and shown at once, so it sits above the siblings already in place.
    setGeometry(row);
    raise();
    show();
}

void ProtectedRowHatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QBrush(HatchColour, Qt::BDiagPattern));
    painter.setPen(HatchColour);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

QIcon padlockIcon() {
    QPixmap picture(12, 12);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(60, 60, 60), 1.5));
    painter.drawArc(QRectF(3, 1, 6, 7), 0, 180 * 16); // the shackle
    painter.fillRect(QRectF(2, 5, 8, 6), QColor(60, 60, 60));
    return QIcon(picture);
}

} // namespace veskar
