#include "link/event_log.h"
#include "settings/panel_settings.h"

#include <QSettings>

#include <optional>
#include <variant>

namespace veskar {

namespace {

const QString DevicesKey = QStringLiteral("Devices");
const QString SetAsideKey = QStringLiteral("DevicesSetAside");

// A value that is plain text; a list (an unquoted comma) or nothing is not.
std::optional<QString> text(const QSettings& settings, const QString& key) {
    const QVariant value = settings.value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

// The list as kept, or why it cannot be taken.
std::variant<std::vector<DeviceEntry>, QString> readList(QSettings& settings) {
    settings.beginGroup(DevicesKey);
    // A number as the file holds it, or as this run wrote it.
    const QVariant count = settings.value(QStringLiteral("size"));
    bool isNumber = count.typeId() == QMetaType::Int;
    const int size =
        isNumber ? count.toInt()
                 : (count.typeId() == QMetaType::QString ? count.toString().toInt(&isNumber) : 0);
    std::variant<std::vector<DeviceEntry>, QString> out;
    if (!isNumber || size < 1 || size > DeviceListLimit) {
        out = QStringLiteral("its count is not 1 to %1").arg(DeviceListLimit);
    } else {
        std::vector<DeviceEntry> devices;
        for (int n = 1; n <= size && std::holds_alternative<std::vector<DeviceEntry>>(out); ++n) {
            const auto address = text(settings, QStringLiteral("%1/Address").arg(n));
            const auto name = text(settings, QStringLiteral("%1/Name").arg(n));
            if (!address || (!name && settings.contains(QStringLiteral("%1/Name").arg(n))))
                out = QStringLiteral("device %1 is not an address and a name").arg(n);
            else
                devices.push_back({*address, name.value_or(QString())});
        }
        if (std::holds_alternative<std::vector<DeviceEntry>>(out)) {
            if (const QString fault = deviceListFault(devices); !fault.isEmpty())
                out = fault;
            else
                out = std::move(devices);
        }
    }
    settings.endGroup();
    return out;
}

} // namespace

StoredDevices PanelSettings::devices() const {
    if (m_run.devices)
        return {*m_run.devices, {}};
    QSettings settings;
    StoredDevices stored;
    if (settings.childGroups().contains(DevicesKey)) {
        auto list = readList(settings);
        if (auto* devices = std::get_if<std::vector<DeviceEntry>>(&list)) {
            stored.devices = std::move(*devices);
            return stored;
        }
        stored.damage = std::get<QString>(list);
        tell(DevicesKey + QLatin1Char('=') + stored.damage,
             QStringLiteral("Setting Devices not taken: %1; the last device instead")
                 .arg(stored.damage));
    }
    if (const QString host = lastHost(); !host.isEmpty())
        stored.devices.push_back({host, {}});
    return stored;
}

QString PanelSettings::setDevices(const std::vector<DeviceEntry>& devices) {
    if (const QString fault = deviceListFault(devices); !fault.isEmpty())
        return fault;
    if (m_run.devices) {
        m_run.devices = devices;
        return {};
    }
    QSettings settings;
    if (const StoredDevices stored = this->devices(); !stored.damage.isEmpty()) {
        // Kept for whoever wants to see what it held, beside any kept before.
        QString aside = SetAsideKey;
        for (int n = 2; settings.childGroups().contains(aside); ++n)
            aside = SetAsideKey + QStringLiteral("-%1").arg(n);
        settings.beginGroup(DevicesKey);
        const QStringList keys = settings.allKeys();
        settings.endGroup();
        for (const QString& key : keys)
            settings.setValue(aside + u'/' + key, settings.value(DevicesKey + u'/' + key));
        tell(aside, QStringLiteral("Setting Devices set aside as %1").arg(aside));
    }
    settings.remove(DevicesKey);
    if (devices.size() == 1 && devices.front().name.isEmpty()) {
        setLastHost(devices.front().address);
        return {};
    }
    settings.beginWriteArray(DevicesKey, static_cast<int>(devices.size()));
    for (int n = 0; n < static_cast<int>(devices.size()); ++n) {
        settings.setArrayIndex(n);
        settings.setValue(QStringLiteral("Address"), devices[static_cast<std::size_t>(n)].address);
        settings.setValue(QStringLiteral("Name"), devices[static_cast<std::size_t>(n)].name);
    }
    settings.endArray();
    return {};
}

} // namespace veskar
