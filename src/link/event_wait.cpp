#include "link/event_wait.h"

#include "link/procedure_stacks.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace veskar {

bool EventWait::until(const std::function<bool()>& done) const {
    bool began = true;
    while (!m_closing) {
        if (done())
            return true;
        ProcedureStacks::waitTurn(std::exchange(began, false));
    }
    return false;
}

bool EventWait::forSeconds(double seconds) const {
    if (!(seconds > 0.0))
        return !m_closing;
    const auto total = static_cast<qint64>(std::ceil(seconds * 1e9));
    QElapsedTimer clock;
    clock.start();
    // A coarse timer may fire early, so the wake-up is precise and re-armed
    // until the clock agrees that the time is up.
    QTimer wake;
    wake.setTimerType(Qt::PreciseTimer);
    wake.setSingleShot(true);
    bool began = true;
    while (!m_closing) {
        const qint64 left = total - clock.nsecsElapsed();
        if (left <= 0)
            return true;
        if (!wake.isActive())
            wake.start(static_cast<int>(std::min<qint64>((left + 999'999) / 1'000'000, 1 << 30)));
        ProcedureStacks::waitTurn(std::exchange(began, false));
    }
    return false;
}

} // namespace veskar
