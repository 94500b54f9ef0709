// Follow Device and Reconnect Automatically, each device's own.
#include "settings/panel_settings.h"

#include <QSettings>

#include <algorithm>
#include <map>
#include <utility>

namespace veskar {

namespace {

const QString OptionsGroup = QStringLiteral("DeviceOptions");

const QString& word(bool follow) {
    static const QString Follow = QStringLiteral("Follow");
    static const QString Reconnect = QStringLiteral("Reconnect");
    return follow ? Follow : Reconnect;
}

// Names differ only in case from one device to another never, so the key
// is the name as one case; a short name is letters, digits, '-' and '_'.
QString folded(const QString& name) {
    return name.toLower();
}

// Where a device of that name keeps the option: a device without a name
// where earlier versions kept it for their one device.
QString keyOf(bool follow, const QString& name) {
    if (name.isEmpty())
        return QStringLiteral("Device/") + word(follow);
    return OptionsGroup + u'/' + folded(name) + u'/' + word(follow);
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

bool PanelSettings::option(Option option, const DeviceOptionsKey& device) const {
    const bool follow = option == Option::Follow;
    const bool forRun = follow ? m_run.follow : m_run.reconnect;
    const QSet<QString>& taken = follow ? m_run.followTaken : m_run.reconnectTaken;
    if (forRun && !taken.contains(folded(device.name)))
        return true;
    const QString own = keyOf(follow, device.name);
    if (device.name.isEmpty() || QSettings().contains(own) || !device.first)
        return flag(own);
    // The first device of a panel kept before each device had its options.
    return flag(keyOf(follow, {}));
}

void PanelSettings::setOption(Option option, const DeviceOptionsKey& device, bool on) {
    if (on == this->option(option, device))
        return;
    const bool follow = option == Option::Follow;
    (follow ? m_run.followTaken : m_run.reconnectTaken).insert(folded(device.name));
    keep(keyOf(follow, device.name), on);
}

bool PanelSettings::follow(const DeviceOptionsKey& device) const {
    return option(Option::Follow, device);
}

void PanelSettings::setFollow(const DeviceOptionsKey& device, bool on) {
    setOption(Option::Follow, device, on);
}

bool PanelSettings::reconnect(const DeviceOptionsKey& device) const {
    return option(Option::Reconnect, device);
}

void PanelSettings::setReconnect(const DeviceOptionsKey& device, bool on) {
    setOption(Option::Reconnect, device, on);
}

void PanelSettings::carryDeviceOptions(const std::vector<DeviceEntry>& before,
                                       const std::vector<DeviceEntry>& after) {
    QSettings settings;
    // The same devices, one or more renamed (a list is never reordered, and
    // its first device stays when others come and go): each takes what it
    // kept along. All read before any is written, so two names swapped do
    // not take each other's.
    const std::size_t same =
        before.size() == after.size() ? before.size() : std::min<std::size_t>(1, after.size());
    if (!before.empty()) {
        std::vector<std::pair<QString, std::map<bool, QVariant>>> moved;
        for (std::size_t n = 0; n < same; ++n) {
            if (sameName(before[n].name, after[n].name))
                continue;
            std::map<bool, QVariant> kept;
            for (const bool follow : {true, false}) {
                const QString from = keyOf(follow, before[n].name);
                if (settings.contains(from))
                    kept[follow] = settings.value(from);
                settings.remove(from);
            }
            moved.emplace_back(after[n].name, std::move(kept));
        }
        for (const auto& [name, kept] : moved)
            for (const auto& [follow, value] : kept)
                settings.setValue(keyOf(follow, name), value);
    }
    // A device removed leaves nothing for a later one of its name.
    settings.beginGroup(OptionsGroup);
    const QStringList groups = settings.childGroups();
    for (const QString& group : groups) {
        bool listed = false;
        for (const DeviceEntry& device : after)
            listed = listed || (!device.name.isEmpty() && folded(device.name) == group);
        if (!listed)
            settings.remove(group);
    }
    settings.endGroup();
}

} // namespace veskar
