/*
 * Reads and writes the panel's settings through a fresh QSettings on each call, so nothing is
 * cached between calls. What the command line sets for one run lives in m_run and comes first. A
 * run's scenes folder is read and written instead of the saved one. A run's port turns remote
 * control on for this computer only. A run's devices stop setLastHost from writing. Hand-edited
 * values are checked on read: flag takes only the text "true", and shownDevice takes only an index
 * within the device count. Each value it turns down is logged through tell, once per run.
 */
#include "settings/panel_settings.h"

#include "link/event_log.h"
#include "protocol/follow_schedule.h"

#include <QDir>
#include <QSet>
#include <QSettings>

namespace veskar {

namespace {

const QString IntervalKey = QStringLiteral("Follow/IntervalSeconds");
const QString LastHostKey = QStringLiteral("Device/LastHost");
const QString ScenesOpenKey = QStringLiteral("Scenes/Open");
const QString ScenesFolderKey = QStringLiteral("Scenes/Folder");
const QString SelectedSceneKey = QStringLiteral("Scenes/Selected");
const QString SelectedInKey = QStringLiteral("Scenes/SelectedIn");
const QString ShownDeviceKey = QStringLiteral("Window/ShownDevice");
// No file name is longer, on any disk the panel runs on.
constexpr qsizetype SceneNameLimit = 255;
const QString RemoteEnabledKey = QStringLiteral("RemoteControl/Enabled");
const QString RemotePortKey = QStringLiteral("RemoteControl/Port");
const QString RemoteAllNetworksKey = QStringLiteral("RemoteControl/AllNetworks");

QString protectionsKey(const QString& host) {
    // A key may not hold a slash; an address never does, a typed name might.
    QString key = host.trimmed();
    key.replace(u'/', u'_').replace(u'\\', u'_');
    // A blank host such as "  " maps to "ProtectedOutputs/_" rather than the bare group, and "a/b"
    // maps to "ProtectedOutputs/a_b".
    return QStringLiteral("ProtectedOutputs/") + (key.isEmpty() ? QStringLiteral("_") : key);
}

} // namespace

QString PanelSettings::fileName() {
    return QSettings().fileName();
}

// A missing key reads as false and logs nothing. A value read from the file is text, or a string
// list when it held an unquoted comma; the list is joined back with commas so the log shows it.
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
    // The once-key holds the text as well, so each different bad value is logged once, and the
    // quoted text is cut to 80 characters.
    tell(key + QLatin1Char('=') + text,
         QStringLiteral("Setting %1 is \u201c%2\u201d, neither true nor false: taken as false")
             .arg(key, text.left(80)));
    return false;
}

// The set is static and shared by every PanelSettings in the process, so a line one instance wrote
// is not written again by another. Without a log nothing is marked as told, so a later instance
// that has a log still writes it.
void PanelSettings::tell(const QString& once, const QString& line) const {
    static QSet<QString> told;
    if (m_log && !told.contains(once)) {
        told.insert(once);
        m_log->write(Origin::Panel, line);
    }
}

int PanelSettings::followSeconds() const {
    // A positive run interval wins. Either value passes through FollowSchedule::clampSeconds, so a
    // hand-edited 0 or 500 is held to the schedule's range; text that is no number reads as 0 and
    // is clamped too.
    if (m_run.followSeconds > 0)
        return FollowSchedule::clampSeconds(m_run.followSeconds);
    return FollowSchedule::clampSeconds(
        QSettings().value(IntervalKey, FollowSchedule::DefaultSeconds).toInt());
}

// Seconds of 0 or less leave the saved interval in effect, as --follow without a number does.
void PanelSettings::followForRun(int seconds) {
    m_run.follow = true;
    if (seconds > 0)
        m_run.followSeconds = seconds;
}

QString PanelSettings::lastHost() const {
    return QSettings().value(LastHostKey).toString();
}

void PanelSettings::setLastHost(const QString& host) {
    // The devices of a run from the command line leave the kept one alone.
    if (m_run.devices)
        return;
    keep(LastHostKey, host);
}

// With 3 devices, a stored "2" gives 2, while "5" or "two" gives 0 and one log line. The once-key
// includes the device count, so the same text is logged again when the count changes.
int PanelSettings::shownDevice(int deviceCount) const {
    const QVariant value = QSettings().value(ShownDeviceKey);
    if (!value.isValid())
        return 0;
    // A number as the file holds it (text), or as this run wrote it.
    bool isNumber = value.typeId() == QMetaType::Int;
    const int index =
        isNumber ? value.toInt()
                 : (value.typeId() == QMetaType::QString ? value.toString().toInt(&isNumber) : 0);
    if (isNumber && index >= 0 && index < deviceCount)
        return index;
    const QString text =
        value.typeId() == QMetaType::QString ? value.toString().left(80) : QString::number(index);
    tell(ShownDeviceKey + QLatin1Char('=') + text + QLatin1Char('/') + QString::number(deviceCount),
         QStringLiteral("Setting %1 is \u201c%2\u201d, not one of the %3 devices: the first "
                        "device shown instead")
             .arg(ShownDeviceKey, text)
             .arg(deviceCount));
    return 0;
}

void PanelSettings::setShownDevice(int index) {
    // Written as an Int, which shownDevice reads back directly until the file is read again.
    QSettings().setValue(ShownDeviceKey, index);
}

bool PanelSettings::scenesOpen() const {
    // While the run has its own folder, the saved open state reads as closed and setScenesOpen
    // writes nothing.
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
    // While the run has its own folder, a change replaces only the run's folder, and the saved one
    // stays for later runs.
    if (m_run.scenesFolder)
        m_run.scenesFolder = folder;
    else
        QSettings().setValue(ScenesFolderKey, folder);
}

// Both keys must be plain strings, and the folders must match after cleanPath, so "a/b/" and "a/b"
// count as the same folder. An empty folder never matches.
QString PanelSettings::selectedScene(const QString& folder) const {
    const QSettings settings;
    const QVariant in = settings.value(SelectedInKey);
    const QVariant name = settings.value(SelectedSceneKey);
    // Plain text each; a list (an unquoted comma) or a number is no scene's.
    if (in.typeId() != QMetaType::QString || name.typeId() != QMetaType::QString ||
        folder.isEmpty() || QDir::cleanPath(in.toString()) != QDir::cleanPath(folder))
        return {};
    const QString scene = name.toString();
    // Names over 255 characters, names holding either separator, and "." or ".." are turned down,
    // so the name joined to the folder names an entry directly inside it.
    if (scene.size() > SceneNameLimit || scene.contains(u'/') || scene.contains(u'\\') ||
        scene == QLatin1String(".") || scene == QLatin1String(".."))
        return {};
    return scene;
}

void PanelSettings::setSelectedScene(const QString& folder, const QString& name) {
    QSettings settings;
    settings.setValue(SelectedInKey, folder);
    settings.setValue(SelectedSceneKey, name);
}

// A port outside 1..65535, or text that is no number (toInt gives 0), keeps RemoteSettings'
// default port.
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
    // Saving from the dialog ends the run's own port, so remote() reports the saved settings from
    // then on.
    m_run.remotePort.reset();
    QSettings settings;
    settings.setValue(RemoteEnabledKey, remote.enabled);
    settings.setValue(RemotePortKey, remote.port);
    settings.setValue(RemoteAllNetworksKey, remote.allNetworks);
}

RemoteSettings PanelSettings::remote() const {
    RemoteSettings s = savedRemote();
    // The run's port forces remote control on and limits it to this computer, whatever was saved.
    if (m_run.remotePort) {
        s.enabled = true;
        s.port = *m_run.remotePort;
        s.allNetworks = false;
    }
    return s;
}

// Returns nullopt only when the key is absent. A key that is present but empty gives an empty
// string, which the caller can tell apart.
std::optional<QString> PanelSettings::oldProtections(const QString& host) const {
    const QSettings settings;
    const QString key = protectionsKey(host);
    if (!settings.contains(key))
        return std::nullopt;
    return settings.value(key).toString();
}

void PanelSettings::forgetOldProtections(const QString& host) {
    // Uses the same key mapping as oldProtections, so a blank host removes "ProtectedOutputs/_".
    QSettings().remove(protectionsKey(host));
}

} // namespace veskar
