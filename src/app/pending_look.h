#pragma once

#include <QColor>
#include <QString>

class QPainter;
class QRect;

namespace veskar {

// How a control shows a value the device has not confirmed: an amber frame,
// plain enough to read at a glance across the 576 boxes.
inline const QColor PendingColour{230, 140, 0};
inline const QString PendingTip = QStringLiteral("not confirmed by the device");

// A crosspoint that a preset comparison names.
inline const QColor CompareColour{0, 110, 200};

void paintFrame(QPainter& painter, const QRect& rect, const QColor& colour);
// The keyboard focus on a crosspoint: a black line around the box, outside
// the pending and compare frames.
void paintFocusMark(QPainter& painter, const QRect& rect);
inline void paintPendingFrame(QPainter& painter, const QRect& rect) {
    paintFrame(painter, rect, PendingColour);
}

} // namespace veskar
