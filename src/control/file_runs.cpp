// The File menu's procedures and the start from the command line, each one
// step of the device's.
#include "control/device_controller.h"

#include "presets/load_preset.h"
#include "presets/recall.h"
#include "presets/save_preset.h"

namespace veskar {

void DeviceController::loadPreset(PresetAddress address) {
    if (!startsFileItem(Procedure::Load))
        return;
    runAsStep([this, address]() -> std::optional<QString> {
        if (const auto path = LoadPreset(m_panel, m_link, m_slot, address))
            return loadCaption(*path);
        return std::nullopt;
    });
}

void DeviceController::recallChangesOnly() {
    if (!startsFileItem(Procedure::Recall))
        return;
    runAsStep([this]() -> std::optional<QString> {
        if (RecallChangesOnly(m_panel, m_link, m_slot))
            return QStringLiteral("Recall Changes Only");
        return std::nullopt;
    });
}

void DeviceController::savePreset() {
    if (startsFileItem(Procedure::Save))
        SavePreset(m_panel, m_slot);
}

void DeviceController::startFrom(const PresetStart& start,
                                 const std::function<void()>& pressConnect) {
    const OriginScope origin(*this, Origin::CommandLine);
    // The step starts from what the device held when it first reported, not
    // from before there was a connection.
    std::optional<MatrixSetting> before;
    runAsStep(
        [&] {
            return StartFromCommandLine(m_panel, m_link, m_slot, start,
                                        {pressConnect,
                                         [this, &before] {
                                             if (!m_link.awaitReport(m_link.lastStatusSerial()))
                                                 return false;
                                             before = m_link.confirmed();
                                             return true;
                                         },
                                         [this] { return m_link.closing(); }});
        },
        {}, &before);
}

} // namespace veskar
