/*
 * Compares the confirmed setting with a reported one control by control, in flat item order, and
 * lists each changed item the pending callback does not claim.
 */
#include "protocol/follow_changes.h"

#include "protocol/control_id.h"

namespace veskar {

std::vector<int> changedOnDevice(const MatrixSetting& confirmed, const MatrixSetting& reported,
                                 const std::function<bool(int item)>& pending) {
    std::vector<int> changed;
    const auto consider = [&](int item, int was, int now) {
        // An empty callback counts nothing as pending.
        if (was != now && !(pending && pending(item)))
            changed.push_back(item);
    };
    for (int item = 0; item < ControlId::ItemCount; ++item) {
        const ControlId control = *ControlId::fromItem(item);
        consider(item, valueIn(confirmed, control), valueIn(reported, control));
    }
    return changed;
}

} // namespace veskar
