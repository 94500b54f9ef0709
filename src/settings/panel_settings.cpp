#include "settings/panel_settings.h"

#include "link/event_log.h"
#include "protocol/follow_schedule.h"

#include <QSet>
#include <QSettings>

namespace veskar {

namespace {

const QString FollowKey = QStringLiteral("Device/Follow");
const QString IntervalKey = QStringLiteral("Follow/IntervalSeconds");
const QString ReconnectKey = QStringLiteral("Device/Reconnect");
const QString LastHostKey = QStringLiteral("Device/LastHost");
const QString ScenesOpenKey = QStringLiteral("Scenes/Open");
const QString ScenesFolderKey = QStringLiteral("Scenes/Folder");
const QString RemoteEnabledKey = QStringLiteral("RemoteControl/Enabled");
const QString RemotePortKey = QStringLiteral("RemoteControl/Port");
const QString RemoteAllNetworksKey = QStringLiteral("RemoteControl/AllNetworks");

QString protectionsKey(const QString& host) {
    // A key may not hold a slash; an address never does, a typed name might.
    QString key = host.trimmed();
    key.replace(u'/', u'_').replace(u'\\', u'_');
    return QStringLiteral("ProtectedOutputs/") + (key.isEmpty() ? QStringLiteral("_") : key);
}

} // namespace

QString PanelSettings::fileName() {
    return QSettings().fileName();
}

bool PanelSettings::flag(const QString& key) const {
    const QVariant value = QSettings().value(key);
    if (!value.isValid())
        return false;
    // Set in this run, before the file was read back.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString text =
        value.typeId() == QMetaType::QString ? value.toString() : value.toStringList().join(u',');
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    tell(key + QLatin1Char('=') + text,
         QStringLiteral("Setting %1 is \u201c%2\u201d, neither true nor false: taken as false")
             .arg(key, text.left(80)));
    return false;
}

void PanelSettings::tell(const QString& once, const QString& line) const {
    static QSet<QString> told;
    if (m_log && !told.contains(once)) {
        told.insert(once);
        m_log->write(Origin::Panel, line);
    }
}

bool PanelSettings::follow() const {
    return m_run.follow || flag(FollowKey);
}

void PanelSettings::setFollow(bool on) {
    if (on == follow())
        return;
    m_run.follow = false;
    QSettings().setValue(FollowKey, on);
}

int PanelSettings::followSeconds() const {
    if (m_run.followSeconds > 0)
        return FollowSchedule::clampSeconds(m_run.followSeconds);
    return FollowSchedule::clampSeconds(
        QSettings().value(IntervalKey, FollowSchedule::DefaultSeconds).toInt());
}

void PanelSettings::followForRun(int seconds) {
    m_run.follow = true;
    if (seconds > 0)
        m_run.followSeconds = seconds;
}

bool PanelSettings::reconnect() const {
    return m_run.reconnect || flag(ReconnectKey);
}

void PanelSettings::setReconnect(bool on) {
    if (on == reconnect())
        return;
    m_run.reconnect = false;
    QSettings().setValue(ReconnectKey, on);
}

QString PanelSettings::lastHost() const {
    return QSettings().value(LastHostKey).toString();
}

void PanelSettings::setLastHost(const QString& host) {
    // The devices of a run from the command line leave the kept one alone.
    if (m_run.devices)
        return;
    QSettings().setValue(LastHostKey, host);
}

bool PanelSettings::scenesOpen() const {
    return !scenesForRunOnly() && flag(ScenesOpenKey);
}

void PanelSettings::setScenesOpen(bool open) {
    if (!scenesForRunOnly())
        QSettings().setValue(ScenesOpenKey, open);
}

QString PanelSettings::scenesFolder() const {
    if (m_run.scenesFolder)
        return *m_run.scenesFolder;
    return QSettings().value(ScenesFolderKey).toString();
}

void PanelSettings::setScenesFolder(const QString& folder) {
    if (m_run.scenesFolder)
        m_run.scenesFolder = folder;
    else
        QSettings().setValue(ScenesFolderKey, folder);
}

RemoteSettings PanelSettings::savedRemote() const {
    RemoteSettings s;
    s.enabled = flag(RemoteEnabledKey);
    const int port = QSettings().value(RemotePortKey, s.port).toInt();
    if (port >= 1 && port <= 65535)
        s.port = static_cast<quint16>(port);
    s.allNetworks = flag(RemoteAllNetworksKey);
    return s;
}

void PanelSettings::setRemote(const RemoteSettings& remote) {
    m_run.remotePort.reset();
    QSettings settings;
    settings.setValue(RemoteEnabledKey, remote.enabled);
    settings.setValue(RemotePortKey, remote.port);
    settings.setValue(RemoteAllNetworksKey, remote.allNetworks);
}

RemoteSettings PanelSettings::remote() const {
    RemoteSettings s = savedRemote();
    if (m_run.remotePort) {
        s.enabled = true;
        s.port = *m_run.remotePort;
        s.allNetworks = false;
    }
    return s;
}

std::optional<QString> PanelSettings::oldProtections(const QString& host) const {
    const QSettings settings;
    const QString key = protectionsKey(host);
    if (!settings.contains(key))
        return std::nullopt;
    return settings.value(key).toString();
}

void PanelSettings::forgetOldProtections(const QString& host) {
    QSettings().remove(protectionsKey(host));
}

} // namespace veskar
