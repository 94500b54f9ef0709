#pragma once

#include <QString>

#include <functional>
#include <utility>

namespace veskar {

// The one place a preset file can be open in: a save and a load, or two
// loads, never hold a file at the same time.
class PresetSlot {
public:
    bool acquire() {
        if (m_busy)
            return false;
        m_busy = true;
        if (m_changed)
            m_changed();
        return true;
    }
    void release() {
        m_busy = false;
        if (m_changed)
            m_changed();
    }
    bool busy() const { return m_busy; }
    // Told each time the slot is taken or given back.
    void onChange(std::function<void()> changed) { m_changed = std::move(changed); }

private:
    bool m_busy = false;
    std::function<void()> m_changed;
};

// Holds the slot for a scope.
class SlotLease {
public:
    explicit SlotLease(PresetSlot& slot) : m_slot(slot), m_held(slot.acquire()) {}
    ~SlotLease() { release(); }
    SlotLease(const SlotLease&) = delete;
    SlotLease& operator=(const SlotLease&) = delete;
    explicit operator bool() const { return m_held; }
    void release() {
        if (m_held)
            m_slot.release();
        m_held = false;
    }

private:
    PresetSlot& m_slot;
    bool m_held;
};

// What a save, load or recall ("Save", "Load", "Recall") that finds the slot
// taken tells the operator: only a load or a recall holds it for longer than
// a blink, while it sends a preset to the device.
inline QString slotTakenMessage(const QString& action) {
    return QStringLiteral("A preset is being sent to the device. %1 again when it has finished.")
        .arg(action);
}

} // namespace veskar
