/*
 * Works out which route and gain changes take the device from what it holds to a target, and sends
 * them one by one through the caller's DeviceSteps. differencesToSend compares the two settings
 * and orders them with recallOrder. It then drops what the scope excludes and what the
 * ProtectionGate stops, counting only the latter as skipped. walkDifference reads the device,
 * sends each change and awaits its answer, then reads again and keeps in `left` what still differs
 * under the same filters.
 */
#include "presets/recall_pipeline.h"

#include "protocol/control_id.h"
#include "protocol/protection_gate.h"

#include <algorithm>

namespace veskar {

namespace {

int itemOf(const PresetDifference& d) {
    // Routes and gains share one item numbering through ControlId, so the scope and the gate see
    // one kind of number for both.
    const ControlId control = d.kind == PresetDifference::Kind::GainChanged
                                  ? ControlId::gain(d.index)
                                  : ControlId::crosspoint(d.index);
    return control.item();
}

// Of the routes and gains in `differences`, those the protections and the
// scope let through.
std::vector<PresetDifference> allowed(std::vector<PresetDifference> differences,
                                      const MatrixSetting& now, const MatrixSetting& target,
                                      const ProtectedOutputs& protect,
                                      const std::function<bool(int)>& scope, std::size_t* skipped) {
    // The scope is applied first, so a difference outside it is never counted as skipped, even on
    // a protected output.
    if (scope)
        std::erase_if(differences, [&](const auto& d) { return !scope(itemOf(d)); });
    // The device's one gate, as every command it is sent passes it.
    const ProtectionGate gate(protect);
    const auto kept =
        std::remove_if(differences.begin(), differences.end(), [&](const PresetDifference& d) {
            return gate.check(itemOf(d), d.from, d.to, now, target).has_value();
        });
    if (skipped)
        *skipped = static_cast<std::size_t>(differences.end() - kept);
    differences.erase(kept, differences.end());
    return differences;
}

std::vector<PresetDifference> between(const PresetSetting& now, const MatrixSetting& target) {
    return comparePreset(withMatrix(now, target), now);
}

} // namespace

std::vector<PresetDifference> differencesToSend(const MatrixSetting& now,
                                                const MatrixSetting& target,
                                                const ProtectedOutputs& protect,
                                                const std::function<bool(int item)>& scope,
                                                std::size_t* skipped) {
    return allowed(recallOrder(between(withMatrix({}, now), target)), now, target, protect, scope,
                   skipped);
}

QCoro::Task<DifferenceOutcome> walkDifference(DeviceSteps device, MatrixSetting target,
                                              ProtectedOutputs protect,
                                              std::function<bool(int item)> scope) {
    DifferenceOutcome outcome;
    auto now = co_await device.read();
    if (!now)
        co_return outcome;
    outcome.read = true;
    outcome.now = *now;
    const auto changes =
        differencesToSend(matrixOf(*now), target, protect, scope, &outcome.skipped);
    // With nothing to send the walk is finished without a second read: left stays empty and now is
    // the first read.
    if (changes.empty()) {
        outcome.finished = true;
        co_return outcome;
    }
    if (device.progress)
        device.progress(0, changes.size());
    for (const PresetDifference& change : changes) {
        const bool answered = co_await device.send(change);
        // An unanswered change stops the walk with finished false, and sent counts only answered
        // changes: the third of five failing leaves sent at 2.
        if (!answered)
            co_return outcome;
        ++outcome.sent;
        if (device.progress)
            device.progress(outcome.sent, changes.size());
    }
    now = co_await device.read();
    if (!now)
        co_return outcome;
    outcome.finished = true;
    outcome.now = *now;
    // left passes the same scope and gate as the sending did, so a protected difference is never
    // reported as left; skipped is not counted again.
    outcome.left = allowed(deviceDifferences(between(*now, target)), matrixOf(*now), target,
                           protect, scope, nullptr);
    co_return outcome;
}

} // namespace veskar
