/*
 * Keeps the protected outputs of one device at a time, read from a ProtectionStore file per
 * device, and emits changed only for outputs whose state flips. readFor switches device: it moves
 * old entries out of the settings, keeps protections set before any device was known, reads the
 * file, marks a damaged one as unchecked and watches the store's folder through one shared watcher
 * so another panel's write is taken up. toggle keeps each change in the file; a change the file
 * refuses is held in m_forRun and laid over every later read for the run.
 */
#include "control/protections.h"

#include "protocol/channels.h"
#include "settings/panel_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileSystemWatcher>
#include <QPointer>

namespace veskar {

namespace {

QString keyOf(const DeviceIdentity& device) {
    return QString::fromStdString(device.key());
}

// Earlier versions kept protections in the settings, where one stray
// character elsewhere in the file lost them: moved to the store once.
void migrateProtection(PanelSettings& settings, const ProtectionStore& store,
                       const DeviceIdentity& device, const QString& typed) {
    // Both spellings are tried, the typed one and the device's address. Old entries are written
    // only when the store holds nothing for the device; a failed save returns and leaves them in
    // the settings for the next read, otherwise they are forgotten.
    for (const QString& host : {typed, QString::fromStdString(device.address)}) {
        const std::optional<QString> old = settings.oldProtections(host);
        if (!old)
            continue;
        if (store.load(device, false, typed).state == ProtectionStore::Read::State::None &&
            !store.save(device, ProtectedOutputs::fromText(old->toStdString())))
            return;
        settings.forgetOldProtections(host);
    }
}

// One watcher for every device of the program: each costs the system a
// scarce handle.
QFileSystemWatcher& folderWatcher() {
    // The QPointer goes null if the watcher is destroyed with the application object, and a new
    // one is made on the next call.
    static QPointer<QFileSystemWatcher> watcher;
    if (!watcher)
        watcher = new QFileSystemWatcher(QCoreApplication::instance());
    return *watcher;
}

} // namespace

Protections::Protections(PanelSettings& settings, QString folder, QObject* parent)
    : QObject(parent), m_settings(settings), m_store(std::move(folder)) {}

bool Protections::unchecked() const {
    return m_device && m_unchecked.contains(keyOf(*m_device));
}

QString Protections::label() const {
    return m_device ? QString::fromStdString(m_device->label()) : QString();
}

QString Protections::readFor(const DeviceIdentity& device, const QString& typed) {
    // Run changes belong to the device they were made for: reading another device drops them,
    // reading the same one keeps them.
    if (m_device != device)
        m_forRun.clear();
    m_device = device;
    m_typed = typed;
    migrateProtection(m_settings, m_store, device, typed);
    // Set before the device was known: kept for it now, with what is kept.
    for (const auto& [output, on] : std::exchange(m_unkept, {}))
        m_store.change(device, output, on, typed);
    const ProtectionStore::Read read = m_store.load(device, true, typed);
    QString note;
    if (read.state == ProtectionStore::Read::State::Damaged) {
        // Keyed by device, so the flag outlasts reading another device, until toggle or checked
        // clears it.
        m_unchecked.insert(keyOf(device));
        const QString where = QDir::toNativeSeparators(
            read.setAside.isEmpty() ? m_store.pathFor(device) : read.setAside);
        note = QStringLiteral("The protected outputs of %1 could not be read: %2. The file is kept "
                              "as %3. Remote changes are refused until you choose Edit > "
                              "Protections Checked.")
                   .arg(label(), read.problem, where);
    } else if (read.unchecked) {
        m_unchecked.insert(keyOf(device));
        note = QStringLiteral("The protected outputs of %1 were found damaged and have not been "
                              "checked: remote changes are refused until you choose Edit > "
                              "Protections Checked.")
                   .arg(label());
    }
    Q_EMIT uncheckedChanged(unchecked());
    replace(withRunChanges(read.outputs));
    // A file is replaced whole, so its folder is what changes.
    QFileSystemWatcher& watcher = folderWatcher();
    // mkpath comes first because a missing folder cannot be watched; the contains check keeps
    // instances sharing the one watcher from adding the folder twice.
    if (QDir().mkpath(m_store.folder()) && !watcher.directories().contains(m_store.folder()))
        watcher.addPath(m_store.folder());
    // Connected once per object; the shared watcher reports every watched folder, so each object
    // keeps only its own.
    if (!std::exchange(m_watching, true))
        connect(&watcher, &QFileSystemWatcher::directoryChanged, this,
                [this](const QString& folder) {
                    if (folder == m_store.folder())
                        takeUp();
                });
    return note;
}

void Protections::takeUp() {
    if (!m_device)
        return;
    // Only a file read whole: a damaged one is the next connect's to report.
    const ProtectionStore::Read read = m_store.load(*m_device, false, m_typed);
    if (read.state == ProtectionStore::Read::State::Read)
        replace(withRunChanges(read.outputs));
}

ProtectedOutputs Protections::withRunChanges(ProtectedOutputs kept) const {
    // Run changes win: kept {3} with m_forRun {3: off, 5: on} gives {5}.
    for (const auto& [output, on] : m_forRun)
        kept.set(output, on);
    return kept;
}

void Protections::replace(const ProtectedOutputs& outputs) {
    const ProtectedOutputs old = m_outputs;
    m_outputs = outputs;
    // Outputs 1..ChannelsPerSide compared one by one: old {2, 4} and new {4, 7} emit changed(2,
    // false) and changed(7, true), nothing for 4.
    for (int output = 1; output <= ChannelsPerSide; ++output)
        if (old.contains(output) != m_outputs.contains(output))
            Q_EMIT changed(output, m_outputs.contains(output));
}

QString Protections::toggle(int output, const std::optional<DeviceIdentity>& shown) {
    const bool on = !m_outputs.contains(output);
    QString note =
        QStringLiteral("Output %1 %2.")
            .arg(QString::fromStdString(channelText(output, ChannelStyle::Label)),
                 on ? QStringLiteral("is protected") : QStringLiteral("is no longer protected"));
    // Kept for the device they were read for, whatever the box shows now.
    const std::optional<DeviceIdentity> device = m_device ? m_device : shown;
    // No device yet: the change is shown and queued in order in m_unkept, replayed by the next
    // readFor, so a later toggle of the same output wins.
    if (!device) {
        m_outputs.set(output, on);
        Q_EMIT changed(output, on);
        m_unkept.emplace_back(output, on);
        return note + QStringLiteral(" It is kept for the device once it is connected.");
    }
    const ProtectionStore::Changed kept = m_store.change(*device, output, on, m_typed);
    if (kept.ok) {
        // What another panel protected meanwhile comes with it.
        m_forRun.erase(output);
        // The store answers with what the file holds now, so replace applies this change and emits
        // for outputs another panel changed.
        replace(withRunChanges(kept.outputs));
    } else {
        // Held for the run, so the next readFor of this device or a folder change lays it again
        // over what the file holds.
        m_forRun[output] = on;
        m_outputs.set(output, on);
        Q_EMIT changed(output, on);
        note += QStringLiteral(" It could not be kept in %1 (%2): it lasts until the panel closes.")
                    .arg(QDir::toNativeSeparators(m_store.pathFor(*device)), kept.problem);
    }
    // Setting a protection by hand is looking at them.
    if (m_unchecked.remove(keyOf(*device))) {
        m_store.setChecked(*device);
        Q_EMIT uncheckedChanged(unchecked());
    }
    return note;
}

QString Protections::checked() {
    if (m_device) {
        m_unchecked.remove(keyOf(*m_device));
        m_store.setChecked(*m_device);
    }
    Q_EMIT uncheckedChanged(false);
    return QStringLiteral("Protections of %1 checked: remote changes are taken again").arg(label());
}

} // namespace veskar
