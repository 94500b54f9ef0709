#pragma once

#include "presets/preset_diff.h"
#include "presets/preset_file.h"
#include "protocol/matrix_setting.h"
#include "protocol/protected_outputs.h"

#include <QCoro/QCoroTask>

#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace veskar {

// How whatever sends a difference reaches the device: the window through its
// controls and link, veskar24ctl through its socket.
struct DeviceSteps {
    // The device's setting read afresh, with the names to describe it by;
    // nothing once the link is lost.
    std::function<QCoro::Task<std::optional<PresetSetting>>()> read;
    // Sends one change and awaits its answer; false once the link is lost.
    std::function<QCoro::Task<bool>(PresetDifference)> send;
    // Told before the first change goes out (0) and after each.
    std::function<void(std::size_t sent, std::size_t of)> progress;
};

// What sending a difference came to.
struct DifferenceOutcome {
    bool read = false;     // the device's state was read first
    bool finished = false; // every difference sent and answered, and the device read again
    std::size_t sent = 0;
    std::size_t skipped = 0;            // differences a protected output kept
    std::vector<PresetDifference> left; // routes and gains that still differ
    PresetSetting now;                  // the device afterwards, to describe them
};

// The routes and gains that take `now` to `target`, in the order they go out
// (recallOrder()), without those a protected output keeps
// (ProtectedOutputs::keepsChange, counted in `skipped`) and, when `scope` is
// given, without those of a control (its ControlId item) outside it.
std::vector<PresetDifference> differencesToSend(const MatrixSetting& now,
                                                const MatrixSetting& target,
                                                const ProtectedOutputs& protect = {},
                                                const std::function<bool(int item)>& scope = {},
                                                std::size_t* skipped = nullptr);

// The one way a difference goes to the device (a recall, an undo, a redo, a
// restore, a scene, veskar24ctl's recall): the device read afresh, then only
// differencesToSend(), each answered before the next, never "All Off"; then
// the device read again for what still differs, but for what the
// protections and the scope leave alone.
// A client whose steps never suspend (veskar24ctl's blocking socket) has
// the outcome when the call returns.
QCoro::Task<DifferenceOutcome> walkDifference(DeviceSteps device, MatrixSetting target,
                                              ProtectedOutputs protect = {},
                                              std::function<bool(int item)> scope = {});

// The value of a task that has already ended (one whose awaits were all
// ready at once).
template <typename T> T readyResult(QCoro::Task<T> task);

namespace detail {
template <typename T> QCoro::Task<> takeResult(const QCoro::Task<T>& task, std::optional<T>& out) {
    out.emplace(co_await task);
}
} // namespace detail

template <typename T> T readyResult(QCoro::Task<T> task) {
    std::optional<T> out;
    if (task.isReady())
        detail::takeResult(task, out);
    if (!out)
        throw std::logic_error("a task that suspends was taken as ready");
    return std::move(*out);
}

} // namespace veskar
