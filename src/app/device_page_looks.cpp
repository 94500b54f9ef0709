// How the page shows what the device did by itself and what is protected.
#include "app/device_page.h"

#include "app/crosspoint_grid.h"
#include "app/device_change_look.h"
#include "app/gain_list.h"
#include "app/layout_geometry.h"
#include "app/protection_look.h"
#include "control/device_controller.h"
#include "control/protections.h"
#include "protocol/control_id.h"

#include <QLabel>
#include <QLineEdit>

namespace veskar {

void DevicePage::wireLooks() {
    // A gain list is washed by a widget over it; a crosspoint by the grid,
    // from the model.
    m_changeLook = new DeviceChangeLook(
        [this](int item) -> QWidget* {
            const auto control = ControlId::fromItem(item);
            if (!control || !control->isGain())
                return nullptr;
            return m_controls.gain(control->gainSelector());
        },
        [this](int item, bool shown) {
            if (isCrosspointIndex(item))
                m_controls.model().setChangedOnDevice(item, shown);
        },
        this);

    connect(m_control, &DeviceController::changedOnDevice, m_changeLook, &DeviceChangeLook::show);
    connect(m_control, &DeviceController::reportedChanged, m_changeLook, [this](bool reported) {
        if (!reported)
            m_changeLook->clear();
    });
    connect(&m_control->protections(), &Protections::changed, this, &DevicePage::showProtection);
}

bool DevicePage::isShownChangedOnDevice(int item) const {
    return m_changeLook->isShown(item);
}

void DevicePage::markCrosspoints(const std::vector<int>& marked) {
    m_controls.model().setMarked(marked);
}

bool DevicePage::isMarked(int k) const {
    return m_controls.model().isMarked(k);
}

void DevicePage::showProtection(int output, bool on) {
    m_controls.model().setProtected(output, on);
    const auto at = static_cast<std::size_t>(output - 1);
    if (on && !m_padlocks[at]) {
        // In the gap between the gain list and the grid, so the name stays
        // whole; with the gain list, wherever the window scrolls it.
        const QRect gain = layout::gainRect(ChannelsPerSide + output - 1);
        auto* lock = new QLabel(this);
        lock->setObjectName(QStringLiteral("Padlock"));
        lock->setPixmap(padlockIcon().pixmap(PadlockSize, PadlockSize));
        lock->setToolTip(QStringLiteral("Protected"));
        lock->setGeometry(gain.right() + 2, gain.center().y() - PadlockSize / 2, PadlockSize,
                          PadlockSize);
        place(lock);
        lock->show();
        m_padlocks[at] = lock;
        const QRect row =
            layout::crosspointRect(crosspointIndex(1, output))
                .united(layout::crosspointRect(crosspointIndex(ChannelsPerSide, output)));
        m_hatches[at] = new ProtectedRowHatch(this, row);
    } else if (!on && m_padlocks[at]) {
        delete m_padlocks[at];
        m_padlocks[at] = nullptr;
        delete m_hatches[at];
        m_hatches[at] = nullptr;
    }
    // A name box made later takes it from the model.
    if (QLineEdit* name = m_controls.name(ChannelsPerSide + output - 1))
        name->setAccessibleDescription(on ? QStringLiteral("protected") : QString());
}

} // namespace veskar
