/*
 * Draws the program's art in code with QPainter. The icon is drawn on a 64-unit canvas scaled to
 * any size. An icon engine draws each size only when asked and keeps what it drew. A small
 * crosspoint logo is kept in the shared pixmap cache, so repeated calls reuse one pixmap.
 */
#include "app/program_art.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

namespace veskar {

namespace {
// Draws a monitor in the given screen rectangle: a dark rounded body, a lighter inset screen, and
// a foot below the rectangle. The caller's current pen outlines each shape.
void drawMonitor(QPainter& p, QRectF screen) {
    p.setBrush(QColor(40, 44, 52));
    p.drawRoundedRect(screen, screen.width() * 0.08, screen.width() * 0.08);
    p.setBrush(QColor(120, 200, 255));
    p.drawRect(screen.adjusted(screen.width() * 0.1, screen.height() * 0.12, -screen.width() * 0.1,
                               -screen.height() * 0.18));
    const QPointF foot(screen.center().x(), screen.bottom());
    p.setBrush(QColor(40, 44, 52));
    p.drawRect(QRectF(foot.x() - screen.width() * 0.25, foot.y() + screen.height() * 0.1,
                      screen.width() * 0.5, screen.height() * 0.12));
}
} // namespace

QImage drawProgramIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Every coordinate below is in a 64 x 64 space; at size 32, one unit becomes half a pixel.
    p.scale(size / 64.0, size / 64.0);

    // The globe.
    const QRectF globe(14, 4, 36, 36);
    p.setPen(QPen(QColor(20, 70, 140), 2));
    p.setBrush(QColor(70, 150, 230));
    p.drawEllipse(globe);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(230, 245, 255), 1.5));
    // A narrower ellipse, 10 units in from each side, draws the meridian curves.
    p.drawEllipse(globe.adjusted(10, 0, -10, 0));
    p.drawLine(QPointF(globe.center().x(), globe.top()),
               QPointF(globe.center().x(), globe.bottom()));
    p.drawLine(QPointF(globe.left(), globe.center().y()),
               QPointF(globe.right(), globe.center().y()));
    p.drawLine(QPointF(globe.left() + 4, globe.top() + 10),
               QPointF(globe.right() - 4, globe.top() + 10));
    p.drawLine(QPointF(globe.left() + 4, globe.bottom() - 10),
               QPointF(globe.right() - 4, globe.bottom() - 10));

    // The link between the two monitors, behind them.
    p.setPen(QPen(QColor(250, 170, 30), 3));
    // Drawn before the monitors, so their bodies cover the line's ends.
    p.drawLine(QPointF(12, 46), QPointF(52, 46));
    p.setPen(QPen(Qt::black, 1));
    drawMonitor(p, QRectF(1, 36, 22, 16));
    drawMonitor(p, QRectF(41, 36, 22, 16));
    return image;
}

namespace {
// Draws a size only when it is asked for: a platform that shows no window
// icon asks for none, and the window is not held drawing them at start.
class ProgramIconEngine : public QIconEngine {
public:
    QIconEngine* clone() const override { return new ProgramIconEngine(*this); }
    QString key() const override { return QStringLiteral("veskar24-program"); }
    // The sizes offered to whoever lists them; pixmap draws any other size as well.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        return {QSize(16, 16), QSize(32, 32), QSize(48, 48), QSize(256, 256)};
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        // The icon is square, so a 64 x 32 request is answered with 32 x 32.
        const int side = std::min(size.width(), size.height());
        return QSize(side, side);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        // The side is clamped to 1..1024, so a zero or huge request still draws a bounded image.
        // Each side drawn is kept in m_drawn, which clones copy.
        const int side = std::clamp(std::min(size.width(), size.height()), 1, 1024);
        QPixmap& kept = m_drawn[side];
        if (kept.isNull())
            kept = QPixmap::fromImage(drawProgramIcon(side));
        // Disabled and Selected pixmaps are derived from the kept one by the current style, not
        // drawn again.
        if (mode == QIcon::Normal || mode == QIcon::Active)
            return kept;
        QStyleOption option;
        return QApplication::style()->generatedIconPixmap(mode, kept, &option);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

private:
    // The pixmaps drawn so far, keyed by their side in pixels.
    QHash<int, QPixmap> m_drawn;
};
} // namespace

QIcon programIcon() {
    return QIcon(new ProgramIconEngine);
}

QPixmap logoPicture() {
    // Every page shows it: one copy, shared.
    const QString key = QStringLiteral("veskar24-logo");
    QPixmap kept;
    // The cache may evict the entry at any time; the picture is then drawn again.
    if (QPixmapCache::find(key, &kept))
        return kept;
    QImage image(90, 42, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A small crosspoint grid: a few routes lit.
    p.setPen(QPen(QColor(90, 90, 90), 1));
    for (int i = 0; i < 6; ++i) {
        p.drawLine(QPointF(8 + 14 * i, 6), QPointF(8 + 14 * i, 36));
        if (i < 3)
            p.drawLine(QPointF(4, 10 + 11 * i), QPointF(86, 10 + 11 * i));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 60, 40));
    // Dot positions are in grid steps: column x and row y land on the line crossings drawn above.
    for (const auto& [x, y] : {std::pair{0, 0}, {2, 1}, {4, 2}, {5, 0}, {1, 2}})
        p.drawEllipse(QPointF(8 + 14 * x, 10 + 11 * y), 3.5, 3.5);
    // The painter must end before the image is converted.
    p.end();
    kept = QPixmap::fromImage(image);
    QPixmapCache::insert(key, kept);
    return kept;
}

} // namespace veskar
