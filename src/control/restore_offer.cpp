/*
 * On a connection's first report, takes the device's last known setting from its file, under a
 * lock file so one panel keeps it, and compares it with what the device confirmed. A match, or no
 * setting, leads to saving again a second after each confirmed change; a difference holds an
 * offer, during which nothing is saved, until the operator takes or keeps it or the device comes
 * back to the setting. connectionReset and closing write a pending save before the lock is
 * released.
 */
#include "control/restore_offer.h"

#include "link/device_link.h"
#include "link/event_log.h"
#include "presets/preset_diff.h"
#include "presets/recall_wording.h"
#include "presets/report_setting.h"
#include "settings/panel_settings.h"

#include <QDir>

namespace veskar {

RestoreOffer::RestoreOffer(Panel& panel, DeviceLink& link, EventLog& log, PanelSettings& settings,
                           QObject* parent)
    : QObject(parent), m_panel(panel), m_link(link), m_log(log), m_settings(settings) {
    m_saveTimer.setSingleShot(true);
    connect(&m_saveTimer, &QTimer::timeout, this, &RestoreOffer::saveTimerFired);
}

void RestoreOffer::queueSave() {
    m_sinceChange.start();
    if (!m_saveTimer.isActive())
        m_saveTimer.start(SaveDelayMs);
}

// Each change restarts only the clock: a change at 0 ms arms the timer, one at 700 ms restarts the
// clock, so at 1000 ms quiet is 300 and the timer waits 700 more; at 1700 ms it saves.
void RestoreOffer::saveTimerFired() {
    const qint64 quiet = m_sinceChange.isValid() ? m_sinceChange.elapsed() : SaveDelayMs;
    if (quiet < SaveDelayMs) {
        m_saveTimer.start(static_cast<int>(SaveDelayMs - quiet));
        return;
    }
    save();
}

bool RestoreOffer::holdLock() {
    const QString path = m_store.pathFor(m_device) + QStringLiteral(".lock");
    // The same path already held is kept; a different device's lock is released before the new one
    // is tried.
    if (m_lock && m_lockPath == path)
        return true;
    m_lock.reset();
    QDir().mkpath(m_store.folder());
    auto lock = std::make_unique<QLockFile>(path);
    // Only a lock whose panel has ended is taken over, however old it is.
    lock->setStaleLockTime(0);
    // tryLock(0) gives up at once instead of waiting for the other panel.
    if (!lock->tryLock(0))
        return false;
    m_lock = std::move(lock);
    m_lockPath = path;
    return true;
}

void RestoreOffer::releaseLock() {
    m_lock.reset();
    m_lockPath.clear();
}

void RestoreOffer::deviceReported(bool first) {
    if (!first)
        return;
    // The device the link reached, whatever spelling the box holds: one
    // device, one last known setting and one panel keeping it.
    if (!m_link.device())
        return;
    m_device = *m_link.device();
    m_reported = true;
    m_settings.setLastHost(keptDeviceAddress(m_link.host()));
    const QString where = QString::fromStdString(m_device.where());
    // Locked out, this panel neither takes the file nor offers it, and save returns early until
    // the connection resets.
    m_lockedOut = !holdLock();
    if (m_lockedOut) {
        Q_EMIT note(QStringLiteral("Another panel keeps the last known setting of %1: "
                                   "this one does not write it.")
                        .arg(where));
        return;
    }
    const LastKnownStore::Kept kept = m_store.take(m_device);
    if (kept.damaged)
        Q_EMIT note(
            QStringLiteral("The last known setting of %1 could not be read: %2. The file is kept "
                           "as %3; the device's setting is kept from now on.")
                .arg(where, kept.problem,
                     QDir::toNativeSeparators(kept.setAside.isEmpty() ? m_store.pathFor(m_device)
                                                                      : kept.setAside)));
    // Only a connect of its own: a start from the command line goes on to its
    // preset, which decides what the device holds.
    const auto known = m_link.inProcedure() ? std::nullopt : kept.setting;
    const std::size_t differences = known ? lastKnownDifferences(*known, m_link.confirmed()) : 0;
    // The names are the operator's: kept where the device matches, or where
    // the window has no names of its own yet.
    if (known && (differences == 0 || showsDefaultNames()))
        for (int n = 0; n < NameCount; ++n)
            m_panel.setChannelName(n, known->names[static_cast<std::size_t>(n)]);
    // No difference, including no kept setting, saves the device's setting soon instead of
    // offering anything.
    if (differences == 0) {
        queueSave();
        return;
    }
    m_holding = true;
    m_offered = known;
    // The pending save is stopped so the kept file is not overwritten while the operator decides;
    // save() also refuses while holding.
    m_saveTimer.stop();
    m_differences = differences;
    Q_EMIT offerChanged(differences);
    m_log.write(Origin::Panel, QStringLiteral("%1 differs from the last known setting: %2")
                                   .arg(where, counted(differences, QStringLiteral("difference"),
                                                       QStringLiteral("differences"))));
}

bool RestoreOffer::showsDefaultNames() const {
    const auto defaults = defaultNames();
    for (int n = 0; n < NameCount; ++n)
        if (m_panel.channelName(n) != defaults[static_cast<std::size_t>(n)])
            return false;
    return true;
}

void RestoreOffer::confirmedChanged() {
    if (!m_holding) {
        if (m_reported)
            queueSave();
        return;
    }
    // Whatever changed the device since (a remote recall, a script seen with
    // Follow), the offer counts what a restore would send now.
    const std::size_t differences =
        m_offered ? lastKnownDifferences(*m_offered, m_link.confirmed()) : 0;
    // An unchanged count sends no signal.
    if (differences == m_differences)
        return;
    if (differences > 0) {
        m_differences = differences;
        Q_EMIT offerChanged(differences);
        return;
    }
    withdraw();
    m_log.write(Origin::Panel, QStringLiteral("The device holds the last known setting again"));
    queueSave();
}

void RestoreOffer::withdraw() {
    m_holding = false;
    m_offered.reset();
    m_differences = 0;
    Q_EMIT offerChanged(0);
}

void RestoreOffer::connectionReset() {
    // A pending save is written first, while m_reported and the lock still let save() write.
    if (m_saveTimer.isActive())
        save();
    releaseLock();
    m_lockedOut = false;
    m_reported = false;
    withdraw();
}

std::optional<PresetSetting> RestoreOffer::take() {
    // Copied before withdraw() resets m_offered.
    const auto known = m_offered;
    if (known) {
        withdraw();
        m_log.write(Origin::Window, QStringLiteral("Restore the last known setting"));
    }
    return known;
}

void RestoreOffer::keep() {
    const bool holding = m_holding;
    withdraw();
    // Nothing was held: no log line and no save.
    if (!holding)
        return;
    m_log.write(Origin::Window, QStringLiteral("Keep the device's setting"));
    // Saves at once, since withdraw() has cleared m_holding; the device's setting replaces the
    // kept one.
    save();
}

void RestoreOffer::save() {
    m_saveTimer.stop();
    if (!m_reported || m_holding || m_lockedOut)
        return;
    PresetSetting setting;
    for (int n = 0; n < NameCount; ++n)
        setting.names[static_cast<std::size_t>(n)] = m_panel.channelName(n);
    setting = withMatrix(setting, m_link.confirmed());
    if (!m_store.save(m_device, setting))
        m_log.write(Origin::Panel, QStringLiteral("cannot keep the last known setting in %1")
                                       .arg(m_store.pathFor(m_device)));
}

void RestoreOffer::closing() {
    // Saves even with no save pending when a report came and no offer waits; save() still checks
    // the lock.
    if (m_saveTimer.isActive() || (m_reported && !m_holding))
        save();
    releaseLock();
    m_reported = false;
}

} // namespace veskar
