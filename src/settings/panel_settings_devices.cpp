#include "link/event_log.h"
#include "settings/panel_settings.h"

#include <QSettings>

#include <optional>
#include <variant>

namespace veskar {

namespace {

const QString DevicesKey = QStringLiteral("Devices");
const QString SetAsideKey = QStringLiteral("DevicesSetAside");
const QString LastHostKey = QStringLiteral("Device/LastHost");

// A value that is plain text; a list (an unquoted comma) or nothing is not.
std::optional<QString> text(const QSettings& settings, const QString& key) {
    const QVariant value = settings.value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

// A value QSettings read on past its line: an unpaired '"' swallows every
// line after it, since the panel writes a line break only as "\n".
bool runsOn(const QVariant& value) {
    return value.typeId() == QMetaType::QString &&
           (value.toString().contains(u'\n') || value.toString().contains(u'\r'));
}

// A stray quote in the list: why it cannot be read at all.
std::optional<QString> strayQuoteIn(const QSettings& settings) {
    for (const QString& key : settings.allKeys()) {
        const QStringList parts = key.split(u'/');
        if (parts.first() != DevicesKey || !runsOn(settings.value(key)))
            continue;
        if (parts.size() == 3)
            return QStringLiteral("device %1: an unpaired \" in its %2 runs on to the end of "
                                  "the file")
                .arg(parts[1], parts[2].toLower());
        return QStringLiteral("an unpaired \" in %1 runs on to the end of the file").arg(key);
    }
    return std::nullopt;
}

// A stray quote above the list, which it swallowed whole.
std::optional<QString> strayQuoteOver(const QSettings& settings) {
    for (const QString& key : settings.allKeys()) {
        const QVariant value = settings.value(key);
        if (runsOn(value) && value.toString().contains(QLatin1String("\n[Devices]")))
            return QStringLiteral("an unpaired \" in %1 runs on over it").arg(key);
    }
    return std::nullopt;
}

// The list as kept, or why it cannot be taken.
std::variant<std::vector<DeviceEntry>, QString> readList(QSettings& settings) {
    if (auto fault = strayQuoteIn(settings))
        return *fault;
    settings.beginGroup(DevicesKey);
    // A number as the file holds it, or as this run wrote it.
    const QVariant count = settings.value(QStringLiteral("size"));
    bool isNumber = count.typeId() == QMetaType::Int;
    const int size =
        isNumber ? count.toInt()
                 : (count.typeId() == QMetaType::QString ? count.toString().toInt(&isNumber) : 0);
    qsizetype entries = 0;
    for (const QString& group : settings.childGroups()) {
        bool numbered = false;
        group.toInt(&numbered);
        entries += numbered ? 1 : 0;
    }
    std::variant<std::vector<DeviceEntry>, QString> out;
    if (!isNumber || size < 1 || size > DeviceListLimit) {
        out = QStringLiteral("its count is not 1 to %1").arg(DeviceListLimit);
    } else if (entries != size) {
        // A count short of the entries would drop a device without a word.
        out = QStringLiteral("its count, size=%1, is not the number of its devices, %2")
                  .arg(size)
                  .arg(entries);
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
                out = keptDevices(std::move(devices));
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
    const bool listed = settings.childGroups().contains(DevicesKey);
    const std::optional<QString> swallowed = listed ? std::nullopt : strayQuoteOver(settings);
    if (listed || swallowed) {
        auto list = swallowed ? std::variant<std::vector<DeviceEntry>, QString>(*swallowed)
                              : readList(settings);
        if (auto* devices = std::get_if<std::vector<DeviceEntry>>(&list)) {
            stored.devices = std::move(*devices);
            return stored;
        }
        // Never another device in its place: the last one to report may be
        // any of the list's, and remote control would act on it.
        stored.damage = std::get<QString>(list);
        tell(DevicesKey + QLatin1Char('=') + stored.damage,
             QStringLiteral("Setting Devices not taken: %1; it is kept as it is, and no device "
                            "is used until one is chosen")
                 .arg(stored.damage));
        return stored;
    }
    if (const QString host = lastHost(); !host.isEmpty()) {
        if (deviceAddressFault(host).isEmpty())
            stored.devices.push_back({keptDeviceAddress(host), {}});
        else
            tell(LastHostKey + QLatin1Char('=') + host,
                 QStringLiteral("Setting %1 not taken: %2")
                     .arg(LastHostKey, deviceAddressFault(host)));
    }
    return stored;
}

void PanelSettings::keep(const QString& key, const QVariant& value) {
    QSettings settings;
    const QVariant old = settings.value(key);
    if (runsOn(old) && old.toString().contains(QLatin1String("\n[Devices]"))) {
        QString aside = SetAsideKey;
        for (int n = 2; settings.childGroups().contains(aside); ++n)
            aside = SetAsideKey + QStringLiteral("-%1").arg(n);
        settings.setValue(aside + u'/' + key, old);
        tell(aside, QStringLiteral("Setting Devices set aside as %1").arg(aside));
    }
    settings.setValue(key, value);
}

QString PanelSettings::setDevices(const std::vector<DeviceEntry>& given) {
    if (const QString fault = deviceListFault(given); !fault.isEmpty())
        return fault;
    const std::vector<DeviceEntry> devices = keptDevices(given);
    if (m_run.devices) {
        m_run.devices = devices;
        return {};
    }
    carryDeviceOptions(this->devices().devices, devices);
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
        // A setting that swallowed the list holds it: it goes aside too, or
        // it would swallow the new one's place again at every start.
        for (const QString& key : settings.allKeys()) {
            const QVariant value = settings.value(key);
            if (!key.startsWith(SetAsideKey) && runsOn(value) &&
                value.toString().contains(QLatin1String("\n[Devices]"))) {
                settings.setValue(aside + u'/' + key, value);
                settings.remove(key);
            }
        }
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
