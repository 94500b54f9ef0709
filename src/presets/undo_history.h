#pragma once

#include "protocol/matrix_setting.h"

#include <QString>

#include <cstddef>
#include <deque>
#include <vector>

namespace veskar {

// One step the operator can take back: the device's routes and gains before
// and after it. Names are not part of it.
struct UndoStep {
    QString caption; // "Input D12 to Output A3 on", "Load Preset show.vsk"
    MatrixSetting before;
    MatrixSetting after;

    // The step changed this control (crosspoint index, or CrosspointCount +
    // gain selector): undo and redo send nothing else.
    bool touches(int item) const;
};

// The steps of one connection, newest last; an undone step waits to be
// redone until a new step is recorded.
class UndoHistory {
public:
    static constexpr std::size_t Limit = 100;

    // A step the device has confirmed. Redo is forgotten; the oldest step
    // goes once there are more than Limit.
    void record(UndoStep step);
    const UndoStep* nextUndo() const { return m_done.empty() ? nullptr : &m_done.back(); }
    const UndoStep* nextRedo() const { return m_undone.empty() ? nullptr : &m_undone.back(); }
    // The step nextUndo() named has been taken back on the device.
    void undone();
    // The step nextRedo() named has been made again.
    void redone();
    void clear();
    std::size_t size() const { return m_done.size(); }

private:
    std::deque<UndoStep> m_done;
    std::vector<UndoStep> m_undone;
};

// "Input D12 to Output A3 on", "Output A3 gain -6": one operator change of a
// control (crosspoint index, or CrosspointCount + gain selector) to `value`.
QString changeCaption(int item, int value);

// The step of one confirmed change: `after` is the device's state with it.
UndoStep changeStep(int item, int before, int after, const MatrixSetting& state);

} // namespace veskar
