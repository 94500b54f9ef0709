#pragma once

#include <functional>

namespace veskar {

// Every wait of the panel: keeps the window live by handling events while it
// waits, sleeps while nothing happens, and gives up once the program closes.
// On a procedure's own stack (ProcedureStacks) it lets the main stack handle
// the events instead and checks its condition whenever resumed.
class EventWait {
public:
    bool closing() const { return m_closing; }
    void setClosing() { m_closing = true; }

    // Handles events until done() holds, testing it after each batch.
    // False when the program is closing.
    bool until(const std::function<bool()>& done) const;
    // Handles events for the given time, measured on a monotonic clock. A
    // length of 0 or less returns at once. False when the program is closing.
    bool forSeconds(double seconds) const;

private:
    bool m_closing = false;
};

} // namespace veskar
