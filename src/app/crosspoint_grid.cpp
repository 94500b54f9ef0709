/*
 * Draws and drives every crosspoint box of one MatrixModel as a single widget. The constructor
 * sizes the widget to the union of the layout's box places and subscribes to the model. Each model
 * change repaints only the affected box and, once telling() holds, becomes an accessibility event
 * sent through tell(). Mouse and Space presses share m_pressed and m_down, so a press counts as a
 * click only when it is released on the box it went down on. Losing the focus or being disabled
 * drops a press. Painting fetches each box's look from a picture cache shared by every grid, and
 * asks the style to draw only when the cache has no match.
 */
#include "app/crosspoint_grid.h"

#include "app/device_change_look.h"
#include "app/grid_navigation.h"
#include "app/layout_geometry.h"
#include "app/pending_look.h"
#include "panel/matrix_model.h"
#include "protocol/control_id.h"

#include <QAccessible>
#include <QHash>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionButton>
#include <QToolTip>

namespace veskar {

namespace {

// The changed-on-device wash reaches this far around a box.
constexpr int WashMargin = 2;

// Joins the layout places of all boxes and widens the result by WashMargin on every side, so the
// changed-on-device wash around an edge box stays inside the widget.
QRect gridArea() {
    QRect area;
    for (int k = 0; k < CrosspointCount; ++k)
        area |= layout::crosspointRect(k);
    return area.adjusted(-WashMargin, -WashMargin, WashMargin, WashMargin);
}

// Holds everything that changes a box's cached picture; the changed-on-device wash is drawn after
// the picture and is not part of it. palette holds the palette's cache key, so a new palette
// always misses the cache.
struct LookKey {
    int state;
    bool pending;
    bool marked;
    QSize size;
    qint64 palette;
    qreal ratio;
    friend bool operator==(const LookKey&, const LookKey&) = default;
};
// Hashes every field that operator== compares, so equal keys hash alike, as QHash requires.
size_t qHash(const LookKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.state, key.pending, key.marked, key.size.width(), key.size.height(),
                      key.palette, key.ratio);
}

} // namespace

CrosspointGrid::CrosspointGrid(MatrixModel& model, QWidget* parent)
    : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("Check1"));
    const QRect area = gridArea();
    setGeometry(area);
    // setGeometry works in the page's coordinates; m_offset turns them into the grid's own. If the
    // area's top left is (40, 100), a box placed at (50, 110) on the page lies at (10, 10) in the
    // grid.
    m_offset = -area.topLeft();
    // One Tab stop; a click takes the focus only on a box (mousePressEvent).
    setFocusPolicy(Qt::TabFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setEnabled(model.isEnabled());
    connect(&model, &MatrixModel::crosspointChanged, this, [this](int k) {
        updateCell(k);
        tellValue(k);
    });
    // lookChanged can name items that are not crosspoints, and those are ignored. A crosspoint's
    // look also feeds its description, so a reader is told that the description changed.
    connect(&model, &MatrixModel::lookChanged, this, [this](int item) {
        if (!isCrosspointIndex(item))
            return;
        updateCell(item);
        if (telling()) {
            QAccessibleEvent described(this, QAccessible::DescriptionChanged);
            described.setChild(item);
            tell(described);
        }
    });
    // A renamed channel changes the spoken name of every box on its line.
    connect(&model, &MatrixModel::nameChanged, this, &CrosspointGrid::tellNames);
    connect(&model, &MatrixModel::enabledChanged, this, &QWidget::setEnabled);
}

QRect CrosspointGrid::cellRect(int k) const {
    return isCrosspointIndex(k) ? layout::crosspointRect(k).translated(m_offset) : QRect();
}

int CrosspointGrid::cellAt(QPoint point) const {
    // Boxes lie on rows and columns of the layout, bar two off their row:
    // few enough to look at each.
    for (int k = 0; k < CrosspointCount; ++k)
        if (cellRect(k).contains(point))
            return k;
    // Returns -1 in the margins and in the gaps between boxes; the mouse handlers and the tooltip
    // treat that as no box.
    return -1;
}

void CrosspointGrid::setCurrent(int k) {
    // Setting the current box again does nothing, so no duplicate focus event or currentChanged is
    // sent.
    if (!isCrosspointIndex(k) || k == m_current)
        return;
    const int was = m_current;
    m_current = k;
    updateCell(was);
    updateCell(k);
    // tellFocus sends nothing while the grid lacks the focus; after a click, focusInEvent tells it
    // once the focus arrives.
    tellFocus();
    Q_EMIT currentChanged(k);
}

void CrosspointGrid::click(int k) {
    if (isEnabled() && isCrosspointIndex(k))
        toggle(k);
}

// Any value other than 1 becomes 1, including 2, which is drawn as NoChange; only 1 becomes 0.
void CrosspointGrid::toggle(int k) {
    // A box showing neither ticks, as a two-state check box does.
    m_model.setCrosspoint(k, m_model.crosspoint(k) == 1 ? 0 : 1);
}

// Input names are the model's names 0 to ChannelsPerSide-1, and output names follow them. With 24
// per side, input 1 and output 3 read names 0 and 26.
QString CrosspointGrid::spokenName(int k) const {
    return QStringLiteral("Input %1 to Output %2")
        .arg(m_model.name(crosspointInput(k) - 1),
             m_model.name(ChannelsPerSide + crosspointOutput(k) - 1));
}

QString CrosspointGrid::toolTipOf(int k) const {
    if (!isCrosspointIndex(k))
        return QString();
    // A point in a 24 by 24 grid is easier to find by its channel names; one
    // the device has not confirmed says so on a line of its own.
    QString tip = m_model.name(crosspointInput(k) - 1) + QStringLiteral(" \u2192 ") +
                  m_model.name(ChannelsPerSide + crosspointOutput(k) - 1);
    if (m_model.isPending(k))
        tip += QStringLiteral("\n(") + PendingTip + QLatin1Char(')');
    return tip;
}

QString CrosspointGrid::descriptionOf(int k) const {
    // Not the tooltip: its channel names are the box's name already.
    QStringList said;
    // Protection is looked up by output number, so every box on a protected output reports it.
    if (m_model.isProtected(crosspointOutput(k)))
        said << QStringLiteral("protected");
    if (m_model.isPending(k))
        said << PendingTip;
    if (m_model.isChangedOnDevice(k))
        said << DeviceChangeTip;
    return said.join(QStringLiteral("; "));
}

void CrosspointGrid::initCellOption(QStyleOptionButton& option, int k) const {
    option.initFrom(this);
    // The rect starts at the origin because the look is drawn into a picture of its own, which is
    // later placed at the box's position.
    option.rect = QRect(QPoint(0, 0), cellRect(k).size());
    // initFrom copies the whole widget's focus and hover state. Those flags are cleared, so only
    // the current box shows focus and only the hovered box shows hover.
    option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
    if (hasFocus() && k == m_current)
        option.state |= QStyle::State_HasFocus;
    if (k == m_hovered)
        option.state |= QStyle::State_MouseOver;
    if (m_down && k == m_pressed)
        option.state |= QStyle::State_Sunken;
    // A model value of 2 draws as partly checked (NoChange), 1 as on, and any other value as off.
    const int value = m_model.crosspoint(k);
    option.state |= value == 1   ? QStyle::State_On
                    : value == 2 ? QStyle::State_NoChange
                                 : QStyle::State_Off;
}

void CrosspointGrid::paintEvent(QPaintEvent* event) {
    // The style's drawing of a box costs far more than a picture: each look
    // is drawn once and kept, a handful at most (on or off, enabled or not,
    // hovered, pressed, focused, pending, compared).
    static QHash<LookKey, QPixmap> looks;
    const qreal ratio = devicePixelRatioF();
    QPainter painter(this);
    QStyleOptionButton option;
    for (int k = 0; k < CrosspointCount; ++k) {
        const QRect cell = cellRect(k);
        const QRect washed = cell.adjusted(-WashMargin, -WashMargin, WashMargin, WashMargin);
        // The test uses the washed area because updateCell invalidates exactly that area around a
        // box.
        if (!event->rect().intersects(washed))
            continue;
        initCellOption(option, k);
        const bool pending = m_model.isPending(k);
        const bool marked = m_model.isMarked(k);
        const LookKey key{static_cast<int>(option.state), pending, marked, option.rect.size(),
                          palette().cacheKey(),           ratio};
        auto found = looks.constFind(key);
        if (found == looks.constEnd()) {
            // Sized in device pixels and tagged with the ratio, so the picture draws at the box's
            // logical size without blurring on high-density screens.
            QPixmap picture(option.rect.size() * ratio);
            picture.setDevicePixelRatio(ratio);
            picture.fill(Qt::transparent);
            QPainter drawing(&picture);
            style()->drawControl(QStyle::CE_CheckBox, &option, &drawing, this);
            // When both frames apply, the pending frame is inset by 2 so it sits inside the
            // compare frame instead of on top of it.
            const int inset = marked ? 2 : 0;
            if (marked)
                paintFrame(drawing, option.rect, CompareColour);
            if (pending)
                paintPendingFrame(drawing, option.rect.adjusted(inset, inset, -inset, -inset));
            // The style's focus mark on a box without text is too faint to
            // find in a grid of 576.
            if (option.state & QStyle::State_HasFocus)
                paintFocusMark(drawing, option.rect);
            drawing.end();
            // Past 256 entries the whole cache is dropped at once; looks that are still needed are
            // redrawn on demand.
            if (looks.size() > 256) // palettes changed many times; start afresh
                looks.clear();
            found = looks.insert(key, picture);
        }
        painter.drawPixmap(cell.topLeft(), *found);
        // The wash is painted over the picture on each paint rather than cached, and it reaches
        // WashMargin beyond the box.
        if (m_model.isChangedOnDevice(k)) {
            // A blue wash with a blue frame, unlike the amber pending frame.
            QColor wash = DeviceChangeColour;
            wash.setAlpha(70);
            painter.fillRect(washed, wash);
            painter.setPen(QPen(DeviceChangeColour, 2));
            painter.setBrush(Qt::NoBrush);
            // A 2-pixel pen is centred on the path, so shrinking the rect by 1 keeps the frame
            // inside the washed area.
            painter.drawRect(washed.adjusted(1, 1, -1, -1));
        }
    }
}

void CrosspointGrid::updateCell(int k) {
    // Out-of-range values such as -1 are ignored, so callers may pass "no hovered box" or "no
    // pressed box" directly.
    if (isCrosspointIndex(k))
        update(cellRect(k).adjusted(-WashMargin, -WashMargin, WashMargin, WashMargin));
}

void CrosspointGrid::setDown(int k) {
    // down is true only while the pointer or Space is on the pressed box. With no press, m_pressed
    // is -1, so down is false for every k.
    const bool down = k >= 0 && k == m_pressed;
    if (down == m_down)
        return;
    m_down = down;
    updateCell(m_pressed);
}

void CrosspointGrid::setHovered(int k) {
    if (k == m_hovered)
        return;
    const int was = m_hovered;
    m_hovered = k;
    updateCell(was);
    updateCell(k);
}

void CrosspointGrid::mousePressEvent(QMouseEvent* event) {
    const int k = cellAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || k < 0) {
        event->ignore();
        return;
    }
    // A click on a box gives it the focus, as it did a check box.
    setCurrent(k);
    setFocus(Qt::MouseFocusReason);
    m_pressed = k;
    // m_down is cleared first, so setDown(k) sees a change and repaints the box as sunken.
    m_down = false;
    setDown(k);
}

void CrosspointGrid::mouseMoveEvent(QMouseEvent* event) {
    const int k = cellAt(event->position().toPoint());
    setHovered(k);
    // During a Space press the mouse must neither lift the box nor press it down.
    if (m_pressed >= 0 && !m_spaceDown)
        setDown(k);
}

void CrosspointGrid::mouseReleaseEvent(QMouseEvent* event) {
    // A release during a Space press belongs to the key, which does the toggle itself.
    if (event->button() != Qt::LeftButton || m_pressed < 0 || m_spaceDown) {
        event->ignore();
        return;
    }
    const int k = m_pressed;
    // Dragging off the box and back on counts again, because mouseMoveEvent restores m_down while
    // the pointer is over the pressed box.
    const bool on = m_down && cellAt(event->position().toPoint()) == k;
    m_pressed = -1;
    m_down = false;
    updateCell(k);
    if (on)
        toggle(k);
}

void CrosspointGrid::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() == Qt::NoModifier) {
        // With no modifier, a key that gridMove() maps to a target only moves the focus mark;
        // every other key falls through.
        if (const auto target = gridMove(m_current, event->key())) {
            setCurrent(*target);
            return;
        }
    }
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Select) &&
        !event->isAutoRepeat() && m_pressed < 0) {
        m_spaceDown = true;
        m_pressed = m_current;
        m_down = false;
        setDown(m_current);
        return;
    }
    QWidget::keyPressEvent(event);
}

void CrosspointGrid::keyReleaseEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Select) &&
        !event->isAutoRepeat() && m_spaceDown) {
        const int k = m_pressed;
        m_spaceDown = false;
        m_pressed = -1;
        m_down = false;
        updateCell(k);
        // Toggles the box pressed at key-down, even if the arrows moved the focus mark in between.
        toggle(k);
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void CrosspointGrid::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Repaints the current box to show the focus mark and tells a reader, since Tab lands on this
    // box.
    updateCell(m_current);
    tellFocus();
}

void CrosspointGrid::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // A press the focus left behind is no click.
    if (m_pressed >= 0) {
        updateCell(m_pressed);
        m_pressed = -1;
        m_down = false;
        m_spaceDown = false;
    }
    updateCell(m_current);
}

void CrosspointGrid::leaveEvent(QEvent* event) {
    setHovered(-1);
    QWidget::leaveEvent(event);
}

void CrosspointGrid::changeEvent(QEvent* event) {
    // Drops any press when the grid becomes disabled, so a later release toggles nothing.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        m_pressed = -1;
        m_down = false;
        m_spaceDown = false;
    }
    QWidget::changeEvent(event);
}

bool CrosspointGrid::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const int k = cellAt(help->pos());
        // Giving the box's rect makes the tip hide once the pointer leaves that box.
        if (k >= 0)
            QToolTip::showText(help->globalPos(), toolTipOf(k), this, cellRect(k));
        else
            QToolTip::hideText();
        // Returns true in both cases, so QWidget shows no tooltip of its own.
        return true;
    }
    return QWidget::event(event);
}

void CrosspointGrid::tellValue(int k) {
    if (!telling())
        return;
    // The state event says only that the checked state changed; the value event that follows
    // carries "on" or "off".
    QAccessible::State checked;
    checked.checked = true;
    QAccessibleStateChangeEvent changed(this, checked);
    changed.setChild(k);
    tell(changed);
    QAccessibleValueChangeEvent value(this, m_model.crosspoint(k) == 1 ? QStringLiteral("on")
                                                                       : QStringLiteral("off"));
    value.setChild(k);
    tell(value);
}

bool CrosspointGrid::telling() const {
    // Only a listening screen reader needs telling; the event would make Qt
    // build the grid's interface at start.
    return m_readerAsked || QAccessible::isActive();
}

void CrosspointGrid::tell(QAccessibleEvent& event) {
    QAccessible::updateAccessibility(&event);
    // told carries the same child and type, so listeners see exactly what the platform was given.
    Q_EMIT told(event.child(), event.type());
}

void CrosspointGrid::tellNames(int n) {
    if (!telling())
        return;
    for (int i = 1; i <= ChannelsPerSide; ++i) {
        // An n below ChannelsPerSide is an input, so its column of boxes is renamed; otherwise its
        // row is. With 24 per side, name 26 is output 3 and renames crosspointIndex(i, 3) for i
        // from 1 to 24.
        const int k = n < ChannelsPerSide ? crosspointIndex(n + 1, i)
                                          : crosspointIndex(i, n - ChannelsPerSide + 1);
        QAccessibleEvent renamed(this, QAccessible::NameChanged);
        renamed.setChild(k);
        tell(renamed);
    }
}

void CrosspointGrid::tellFocus() {
    if (!telling() || !hasFocus())
        return;
    QAccessibleEvent focus(this, QAccessible::Focus);
    focus.setChild(m_current);
    tell(focus);
}

} // namespace veskar
