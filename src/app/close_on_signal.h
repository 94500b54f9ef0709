#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;
class QWidget;

namespace veskar {

// SIGTERM and SIGHUP (a shutdown, a closed terminal, a service manager's
// stop) close the window as its close box does, so the last known setting
// is kept and the link ends cleanly. The handler only writes a byte to a
// pipe; the window is closed from the event loop.
class CloseOnSignal : public QObject {
    Q_OBJECT
public:
    explicit CloseOnSignal(QWidget& window);
    ~CloseOnSignal() override;
    CloseOnSignal(const CloseOnSignal&) = delete;
    CloseOnSignal& operator=(const CloseOnSignal&) = delete;

private:
    QWidget& m_window;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace veskar
