#include "app/frozen_panes.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QRegion>
#include <QScrollBar>
#include <QStyleOptionComplex>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace veskar {

namespace {

class ThumbStyle : public QProxyStyle {
public:
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        if (control != CC_ScrollBar)
            return;
        const QRect slider = subControlRect(control, option, SC_ScrollBarSlider, widget);
        if (slider.width() < 4 || slider.height() < 4)
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(FrozenPaneArea::ThumbColour.darker(130));
        painter->setBrush(FrozenPaneArea::ThumbColour);
        painter->drawRoundedRect(QRectF(slider).adjusted(1.5, 1.5, -1.5, -1.5), 3, 3);
        painter->restore();
    }
};

} // namespace

FrozenPaneArea::FrozenPaneArea(QWidget* client, const Areas& areas, QWidget* parent)
    : QScrollArea(parent), m_areas(areas) {
    setObjectName(QStringLiteral("clientScroll"));
    setFrameShape(QFrame::NoFrame);
    // Not a Tab stop of its own: the control with the focus is scrolled into view.
    setFocusPolicy(Qt::NoFocus);
    setWidget(client);
    // The style draws the handle as light as the window, on a darker groove:
    // the groove's end then reads as the thumb, at the far end while the
    // first columns show, and dragging it runs backwards. A darker handle
    // is seen for what it is.
    auto* thumbs = new ThumbStyle;
    thumbs->setParent(this);
    horizontalScrollBar()->setStyle(thumbs);
    verticalScrollBar()->setStyle(thumbs);
    // Stacked bottom to top: the grid, the column, the rows, the corner.
    m_column = makePane(areas.column);
    m_rows = makePane(areas.rows);
    m_corner = makePane(areas.corner);
    m_bar = makePane(areas.bar);
    m_bar->setObjectName(QStringLiteral("barPane"));
    m_bar->setVisible(!areas.bar.isEmpty());
    m_column->setObjectName(QStringLiteral("columnPane"));
    m_rows->setObjectName(QStringLiteral("rowsPane"));
    m_corner->setObjectName(QStringLiteral("cornerPane"));

    // Moving a control between parents of the same window keeps its place in
    // the Tab order; its place in the pane is its place in the client.
    const auto children = client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children)
        adopt(child);

    // Whatever takes the focus, by Tab, a click or the grid's arrow keys,
    // comes into view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && viewport()->isAncestorOf(now))
            bringIntoView(now);
    });
    placePanes();
}

void FrozenPaneArea::adopt(QWidget* child) {
    const Areas& areas = m_areas;
    const QRect at = child->geometry();
    const bool aboveGrid = at.top() >= areas.rows.top() && at.bottom() <= areas.rows.bottom();
    QWidget* pane = nullptr;
    QRect area;
    if (!areas.bar.isEmpty() && at.top() >= areas.bar.top() && at.bottom() <= areas.bar.bottom())
        pane = m_bar, area = areas.bar;
    else if (aboveGrid && areas.corner.contains(at.center()))
        pane = m_corner, area = areas.corner;
    else if (aboveGrid)
        pane = m_rows, area = areas.rows;
    else if (areas.column.contains(at))
        pane = m_column, area = areas.column;
    if (!pane)
        return;
    child->setParent(pane);
    child->setGeometry(at.translated(-area.topLeft()));
}

QWidget* FrozenPaneArea::makePane(const QRect& area) {
    auto* pane = new QWidget(viewport());
    pane->setPalette(widget()->palette());
    pane->setAutoFillBackground(true);
    pane->resize(area.size());
    return pane;
}

bool FrozenPaneArea::columnOnLeft() const {
    return m_areas.column.center().x() < widget()->width() / 2;
}

int FrozenPaneArea::pinnedColumnX(int clientX) const {
    // A column on the left stays where it is seen at the start; one on the
    // right where it is seen scrolled to the end, at the viewport's right edge.
    if (columnOnLeft())
        return clientX;
    return clientX - std::max(0, widget()->width() - viewport()->width());
}

void FrozenPaneArea::placePanes() {
    if (!widget())
        return;
    const int h = horizontalScrollBar()->value();
    const int v = verticalScrollBar()->value();
    m_rows->move(m_areas.rows.left() - h, m_areas.rows.top());
    m_column->move(pinnedColumnX(m_areas.column.left()), m_areas.column.top() - v);
    m_corner->move(pinnedColumnX(m_areas.corner.left()), m_areas.corner.top());
    if (m_areas.cornerGive > 0) {
        const int scrolled = columnOnLeft() ? h : horizontalScrollBar()->maximum() - h;
        const int give = std::clamp(m_areas.cornerGive - scrolled, 0, m_areas.corner.width());
        const int kept = m_areas.corner.width() - give;
        m_corner->setMask(QRegion(columnOnLeft() ? QRect(0, 0, kept, m_areas.corner.height())
                                                 : QRect(give, 0, kept, m_areas.corner.height())));
    }
    if (!m_areas.bar.isEmpty()) {
        const int overflow = m_areas.barKeep.right() + 8 - viewport()->width();
        m_bar->move(-std::clamp(overflow, 0, std::max(0, m_areas.barKeep.left() - 8)),
                    m_areas.bar.top());
    }
    for (const auto& [kept, at] : m_kept)
        if (kept)
            kept->move(std::clamp(at.x(), 0, std::max(0, viewport()->width() - kept->width())),
                       std::clamp(at.y(), 0, std::max(0, viewport()->height() - kept->height())));
}

void FrozenPaneArea::keepInView(QWidget* widget) {
    const auto found = locate(widget);
    if (!found)
        return;
    // It looks as it did on the client, and hides what scrolls under it.
    const QPalette palette = widget->palette();
    const QFont font = widget->font();
    const bool hidden = widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide);
    widget->setParent(viewport());
    widget->setPalette(palette);
    widget->setFont(font);
    widget->setAutoFillBackground(true);
    widget->resize(found->second.size());
    widget->setVisible(!hidden);
    m_kept.emplace_back(widget, found->second.topLeft());
    placePanes();
}

void FrozenPaneArea::scrollContentsBy(int dx, int dy) {
    QScrollArea::scrollContentsBy(dx, dy);
    placePanes();
}

bool FrozenPaneArea::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Resize)
        placePanes();
    return QScrollArea::viewportEvent(event);
}

void FrozenPaneArea::wheelEvent(QWheelEvent* event) {
    // A wheel that only turns up and down still scrolls a window that only
    // scrolls across.
    const QPoint delta = event->angleDelta();
    if (std::abs(delta.y()) >= std::abs(delta.x()) && verticalScrollBar()->maximum() == 0 &&
        horizontalScrollBar()->maximum() > 0) {
        QCoreApplication::sendEvent(horizontalScrollBar(), event);
        return;
    }
    QScrollArea::wheelEvent(event);
}

bool FrozenPaneArea::focusNextPrevChild(bool next) {
    return QWidget::focusNextPrevChild(next);
}

QRect FrozenPaneArea::clearArea() const {
    const QRect view = viewport()->rect();
    const int below = m_areas.rows.bottom() + 1;
    const int columnLeft = pinnedColumnX(m_areas.column.left());
    const int left = columnOnLeft() ? columnLeft + m_areas.column.width() : view.left();
    const int right = columnOnLeft() ? view.right() + 1 : columnLeft;
    return QRect(QPoint(left, below), QPoint(right - 1, view.bottom()));
}

std::optional<std::pair<QWidget*, QRect>> FrozenPaneArea::locate(QWidget* target) const {
    for (const auto& [pane, area] :
         {std::pair{m_bar, m_areas.bar}, std::pair{m_corner, m_areas.corner},
          std::pair{m_rows, m_areas.rows}, std::pair{m_column, m_areas.column}})
        if (pane->isAncestorOf(target))
            return std::pair{
                pane, QRect(target->mapTo(pane, QPoint(0, 0)) + area.topLeft(), target->size())};
    if (!widget()->isAncestorOf(target))
        return std::nullopt;
    return std::pair{nullptr, QRect(target->mapTo(widget(), QPoint(0, 0)), target->size())};
}

void FrozenPaneArea::bringIntoView(QWidget* target, int margin) {
    auto found = locate(target);
    if (!found)
        return;
    if (m_focusPart) {
        const QRect part = m_focusPart(target);
        if (!part.isEmpty())
            found->second = part.translated(found->second.topLeft());
    }
    // What has to come into view across and down: the rows scroll only
    // across, the column only down, the corner never.
    QRect across;
    QRect down;
    const auto add = [&](QWidget* pane, const QRect& at) {
        if (pane == m_bar || pane == m_corner)
            return;
        if (pane != m_column)
            across |= at;
        if (pane != m_rows)
            down |= at;
    };
    if (m_companions)
        for (QWidget* companion : m_companions(target))
            if (const auto with = locate(companion))
                add(with->first, with->second);
    const QRect clear = clearArea();
    const auto chase = [margin](QScrollBar* bar, int first, int last, int clearFirst,
                                int clearLast) {
        int value = bar->value();
        if (last + margin > value + clearLast)
            value = last + margin - clearLast;
        if (first - margin < value + clearFirst)
            value = first - margin - clearFirst;
        bar->setValue(value);
    };
    // The companions first, then the target itself, which wins where both
    // cannot be seen at once.
    for (const bool companions : {true, false}) {
        if (!companions) {
            across = down = QRect();
            add(found->first, found->second);
        }
        if (!across.isNull())
            chase(horizontalScrollBar(), across.left(), across.right(), clear.left(),
                  clear.right());
        if (!down.isNull())
            chase(verticalScrollBar(), down.top(), down.bottom(), clear.top(), clear.bottom());
    }
}

} // namespace veskar
