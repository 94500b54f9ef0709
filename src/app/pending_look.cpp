/*
 * Paints the marks drawn over a crosspoint box: a two-pixel frame in a given colour just inside
 * the box, and a one-pixel black focus line on the box's outer edge.
 */
#include "app/pending_look.h"

#include <QPainter>
#include <QPen>
#include <QRect>

namespace veskar {

void paintFrame(QPainter& painter, const QRect& rect, const QColor& colour) {
    QPen pen(colour);
    pen.setWidth(2);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(1, 1, -1, -1));
}

void paintFocusMark(QPainter& painter, const QRect& rect) {
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
}

} // namespace veskar
