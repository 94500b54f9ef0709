/*
 * Marks items changed on the device for ShownMs milliseconds. An item with a control gets a
 * translucent Wash widget laid over it plus an accessible description; an item without one is
 * shown and hidden through the mark callback. Every show() sets a deadline on one shared clock,
 * and a single-shot timer calls expire(), which unmarks the items past their deadline and re-arms
 * for the earliest remaining one.
 */
#include "app/device_change_look.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace veskar {

namespace {

// Over the control, letting every click and key through to it.
class Wash : public QWidget {
public:
    // The wash is a sibling of the control, grown 2 pixels on each side so the frame surrounds it:
    // a control at (10,10) sized 100x20 gets a wash at (8,8) sized 104x24.
    explicit Wash(QWidget* control) : QWidget(control->parentWidget()) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(control->geometry().adjusted(-2, -2, 2, 2));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QColor wash = DeviceChangeColour;
        wash.setAlpha(70);
        painter.fillRect(rect(), wash);
        painter.setPen(QPen(DeviceChangeColour, 2));
        painter.drawRect(rect().adjusted(1, 1, -1, -1));
    }
};

} // namespace

DeviceChangeLook::DeviceChangeLook(std::function<QWidget*(int item)> control,
                                   std::function<void(int item, bool shown)> mark, QObject* parent)
    : QObject(parent), m_control(std::move(control)), m_mark(std::move(mark)) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &DeviceChangeLook::expire);
    m_clock.start();
}

DeviceChangeLook::~DeviceChangeLook() {
    m_timer.stop();
    // The QPointer is null when the wash's parent already deleted it, and deleting null does
    // nothing.
    for (auto& entry : m_marks)
        delete entry.second.wash.data();
}

void DeviceChangeLook::show(const std::vector<int>& items) {
    const qint64 until = m_clock.elapsed() + ShownMs;
    for (int item : items) {
        QWidget* control = m_control(item);
        if (!control && !m_mark)
            continue;
        Mark& mark = m_marks[item];
        mark.until = until;
        if (!control) {
            m_mark(item, true);
            continue;
        }
        // A repeated show only moves the deadline. A wash deleted with its parent reads as null
        // here and is made again.
        if (!mark.wash && control->parentWidget()) {
            mark.wash = new Wash(control);
            mark.wash->show();
        }
        if (mark.wash)
            mark.wash->raise();
        control->setAccessibleDescription(DeviceChangeTip);
    }
    // A running timer keeps its earlier shot, and expire() re-arms it for the later deadlines.
    if (!m_timer.isActive())
        m_timer.start(ShownMs);
}

void DeviceChangeLook::unmark(int item) {
    const auto found = m_marks.find(item);
    if (found == m_marks.end())
        return;
    delete found->second.wash.data();
    if (QWidget* control = m_control(item))
        control->setAccessibleDescription(QString());
    else if (m_mark)
        m_mark(item, false);
    m_marks.erase(found);
}

void DeviceChangeLook::expire() {
    const qint64 now = m_clock.elapsed();
    std::vector<int> gone;
    qint64 next = -1;
    for (const auto& [item, mark] : m_marks) {
        if (mark.until <= now)
            gone.push_back(item);
        else
            next = next < 0 ? mark.until : std::min(next, mark.until);
    }
    // Items are gathered first because unmark() erases from the map being walked.
    for (int item : gone)
        unmark(item);
    // With deadlines 5000 and 6500 and now at 5000, the first goes and the timer restarts for
    // 1500.
    if (next >= 0)
        m_timer.start(static_cast<int>(next - now));
}

void DeviceChangeLook::clear() {
    std::vector<int> all;
    for (const auto& entry : m_marks)
        all.push_back(entry.first);
    for (int item : all)
        unmark(item);
    m_timer.stop();
}

} // namespace veskar
