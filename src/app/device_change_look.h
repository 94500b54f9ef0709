#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <map>
#include <vector>

class QWidget;

namespace veskar {

// How a control shows a value changed on the device by someone else: a blue
// wash with a blue frame for a few seconds, unlike the amber pending frame.
inline const QColor DeviceChangeColour{30, 120, 255};
inline const QString DeviceChangeTip = QStringLiteral("changed on the device");

class DeviceChangeLook : public QObject {
    Q_OBJECT
public:
    static constexpr int ShownMs = 3000;

    // `control` gives the list of an item (PendingChanges numbering), washed
    // by a widget over it; an item without one is shown and hidden through
    // `mark` (a crosspoint, which its grid paints).
    DeviceChangeLook(std::function<QWidget*(int item)> control,
                     std::function<void(int item, bool shown)> mark, QObject* parent = nullptr);
    ~DeviceChangeLook() override;

    void show(const std::vector<int>& items);
    bool isShown(int item) const { return m_marks.count(item) > 0; }
    void clear();

private:
    void expire();
    void unmark(int item);

    struct Mark {
        QPointer<QWidget> wash;
        qint64 until = 0;
    };
    std::function<QWidget*(int)> m_control;
    std::function<void(int, bool)> m_mark;
    std::map<int, Mark> m_marks;
    QTimer m_timer;
    QElapsedTimer m_clock;
};

} // namespace veskar
