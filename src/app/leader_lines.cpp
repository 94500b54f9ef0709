/*
 * Paints every leader line from one widget whose geometry is the union of the lines. Each line is
 * stored shifted by that union's top-left, so painting uses the widget's own coordinates.
 */
#include "app/leader_lines.h"

#include <QPainter>

namespace veskar {

LeaderLines::LeaderLines(const std::vector<QRect>& lines, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("LeaderLines"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QRect all;
    for (const QRect& line : lines)
        all = all.united(line);
    setGeometry(all);
    for (const QRect& line : lines)
        m_lines.push_back(line.translated(-all.topLeft()));
}

void LeaderLines::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    for (const QRect& line : m_lines)
        painter.fillRect(line, Qt::black);
}

} // namespace veskar
