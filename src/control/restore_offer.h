#pragma once

#include "presets/last_known_store.h"

#include <QElapsedTimer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstddef>
#include <memory>
#include <optional>

namespace veskar {

class DeviceLink;
class EventLog;
class Panel;
class PanelSettings;

// The last setting the panel knew at the device, kept a moment
// after each change, and the offer to give it back when the device reports
// something else: it waits for the operator (restore or keep), and nothing
// is kept while it does.
class RestoreOffer : public QObject {
    Q_OBJECT
public:
    // The last known setting is written this long after its last change.
    static constexpr int SaveDelayMs = 1000;

    RestoreOffer(Panel& panel, DeviceLink& link, EventLog& log, PanelSettings& settings,
                 QObject* parent = nullptr);

    // What the offer would restore, while it waits.
    const std::optional<PresetSetting>& offered() const { return m_offered; }
    // What a restore would send now; 0 while nothing is offered.
    std::size_t differences() const { return m_differences; }

    // The device's report is on the panel; `first` for the connection's first.
    void deviceReported(bool first);
    // What the device confirmed changed, by whoever.
    void confirmedChanged();
    void connectionReset();
    // The operator chose to restore: the offer is taken, or nothing when
    // none waits.
    std::optional<PresetSetting> take();
    // The operator keeps what the device holds (or took a step, which says so).
    void keep();
    // Writes what the panel confirmed now, unless the offer waits.
    void save();
    // The panel closes: what it last confirmed is kept at once.
    void closing();

Q_SIGNALS:
    // The offer shows `differences`, or goes away at 0.
    void offerChanged(std::size_t differences);
    // Something the operator must know, told by the panel.
    void note(const QString& text);

private:
    void withdraw();
    // Keeps the setting once a second has passed without a change.
    void queueSave();
    void saveTimerFired();
    bool holdLock();
    void releaseLock();
    bool showsDefaultNames() const;

    Panel& m_panel;
    DeviceLink& m_link;
    EventLog& m_log;
    PanelSettings& m_settings;
    LastKnownStore m_store;
    QTimer m_saveTimer;
    // Since the last change: a running save timer is not restarted on each
    // one (that cost more than the rest of a load's change), but waits out
    // the rest of the delay when it fires.
    QElapsedTimer m_sinceChange;
    // The device at the latest connect has reported: its setting is the one kept.
    bool m_reported = false;
    // The offer waits for the operator: nothing is kept until they choose.
    bool m_holding = false;
    std::optional<PresetSetting> m_offered;
    std::size_t m_differences = 0;
    // The device reported: what is kept is kept for it.
    DeviceIdentity m_device;
    // Held while this panel keeps the device's last known setting: a second
    // panel on the same home folder must not write it too.
    std::unique_ptr<QLockFile> m_lock;
    QString m_lockPath;
    // Another panel keeps it: this one neither writes it nor offers it.
    bool m_lockedOut = false;
};

} // namespace veskar
