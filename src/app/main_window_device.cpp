// The Device menu: what the panel asks of the device, and how it keeps in touch.
#include "app/main_window.h"

#include "app/device_options.h"
#include "app/restore_bar.h"
#include "presets/loading_notice.h"
#include "presets/preset_diff.h"
#include "presets/recall.h"
#include "presets/recall_wording.h"
#include "presets/report_setting.h"
#include "presets/undo_history.h"
#include "protocol/control_id.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTime>

#include "app/layout_geometry.h"

namespace veskar {

void VESKAR24form::buildDeviceMenu() {
    Device = new QMenu(QStringLiteral("&Device"), this);
    Device->setObjectName(QStringLiteral("Device"));
    menuBar()->insertMenu(About, Device);
    // The same action as File's: one shortcut, one enabled state.
    Device->addAction(Refresh);
    Device->addSeparator();
    FollowAction = Device->addAction(QStringLiteral("&Follow Device"));
    FollowAction->setObjectName(QStringLiteral("FollowDevice"));
    FollowAction->setCheckable(true);
    ReconnectAction = Device->addAction(QStringLiteral("Reconnect &Automatically"));
    ReconnectAction->setObjectName(QStringLiteral("ReconnectAutomatically"));
    ReconnectAction->setCheckable(true);
    wireDeviceOptions();
}

void VESKAR24form::wireDeviceOptions() {
    m_device = new DeviceOptions(
        [this](int item) -> QWidget* {
            const auto control = ControlId::fromItem(item);
            if (!control)
                return nullptr;
            if (control->isGain())
                return m_controls.gain(control->gainSelector());
            return m_controls.box(item);
        },
        this);

    ReadLabel = new QLabel(m_client);
    ReadLabel->setObjectName(QStringLiteral("ReadLabel"));
    ReadLabel->setGeometry(layout::twipRect(10500, 630, 1515, 195));
    ReadLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    QFont small = font();
    small.setPointSizeF(7);
    ReadLabel->setFont(small);
    ReadLabel->setAccessibleName(QStringLiteral("Last read"));
    ReadLabel->hide();

    m_device->bar = new RestoreBar(m_client);
    m_device->bar->move(layout::twipRect(120, 870, 10, 10).topLeft());
    connect(m_device->bar, &RestoreBar::restoreChosen, this, &VESKAR24form::restoreLastKnown);
    connect(m_device->bar, &RestoreBar::keepChosen, this, &VESKAR24form::keepDeviceSetting);
    connect(m_device->bar, &RestoreBar::differencesChosen, this, [this] {
        if (m_device->offered)
            showComparison(QStringLiteral("Last known setting"), *m_device->offered);
    });

    m_device->followSeconds = m_settings.followSeconds();
    // The address box holds the device last connected to; the default is for
    // a first start.
    const QString lastHost = m_settings.lastHost();
    if (!lastHost.isEmpty())
        txtHost->setText(lastHost);

    connect(FollowAction, &QAction::toggled, this, [this](bool on) {
        m_settings.setFollow(on);
        m_link.setFollow(on, m_device->followSeconds);
        ReadLabel->setVisible(on);
        m_log.write(Origin::Window,
                    on ? QStringLiteral("Follow Device on, every %1 s").arg(m_device->followSeconds)
                       : QStringLiteral("Follow Device off"));
    });
    connect(ReconnectAction, &QAction::toggled, this, [this](bool on) {
        m_settings.setReconnect(on);
        m_link.setReconnect(on);
        m_log.write(Origin::Window, on ? QStringLiteral("Reconnect Automatically on")
                                       : QStringLiteral("Reconnect Automatically off"));
    });
    FollowAction->setChecked(m_settings.follow());
    ReconnectAction->setChecked(m_settings.reconnect());

    // A new address is the operator taking over from the tries.
    connect(txtHost, &QLineEdit::textChanged, this, [this] { m_link.stopReconnecting(); });
    connect(txtPort, &QLineEdit::textChanged, this, [this] { m_link.stopReconnecting(); });

    connect(&m_link, &DeviceLink::deviceChanged, this, &VESKAR24form::showChangedOnDevice);
    connect(&m_control, &DeviceController::reportArrived, this, &VESKAR24form::deviceReported);
    connect(&m_control, &DeviceController::stepTaken, this, &VESKAR24form::operatorTookAStep);
    connect(&m_link, &DeviceLink::confirmedChanged, this, [this] {
        if (m_device->holding)
            recountOffer();
        else if (m_device->reported)
            m_device->saveTimer.start();
    });
    connect(&m_device->saveTimer, &QTimer::timeout, this, &VESKAR24form::saveLastKnown);
    connect(&m_link, &DeviceLink::connectionReset, this, [this] {
        if (m_device->saveTimer.isActive())
            saveLastKnown();
        releaseLastKnownLock();
        m_device->lockedOut = false;
        m_device->reported = false;
        m_device->holding = false;
        m_device->bar->hide();
        m_device->look.clear();
    });
}

void VESKAR24form::setFollowDevice(bool on) {
    FollowAction->setChecked(on);
}

void VESKAR24form::setReconnectAutomatically(bool on) {
    ReconnectAction->setChecked(on);
}

void VESKAR24form::applyRunOptions(const CommandLine& line) {
    if (line.follow) {
        m_settings.followForRun(line.followSeconds);
        m_device->followSeconds = m_settings.followSeconds();
        if (FollowAction->isChecked())
            m_link.setFollow(true, m_device->followSeconds);
        FollowAction->setChecked(true);
    }
    if (line.reconnect) {
        m_settings.reconnectForRun();
        ReconnectAction->setChecked(true);
    }
}

bool VESKAR24form::isShownChangedOnDevice(int item) const {
    return m_device->look.isShown(item);
}

RestoreBar* VESKAR24form::restoreBar() const {
    return m_device->bar;
}

void VESKAR24form::showChangedOnDevice(const std::vector<int>& items, const MatrixSetting& after) {
    m_device->look.show(items);
    for (int item : items) {
        m_log.write(Origin::Device,
                    changeCaption(item, valueIn(after, *ControlId::fromItem(item))));
    }
}

bool VESKAR24form::holdLastKnownLock() {
    const QString path =
        m_device->store.pathFor(m_device->host, m_device->port) + QStringLiteral(".lock");
    if (m_device->lock && m_device->lockPath == path)
        return true;
    m_device->lock.reset();
    QDir().mkpath(m_device->store.folder());
    auto lock = std::make_unique<QLockFile>(path);
    // Only a lock whose panel has ended is taken over, however old it is.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    m_device->lock = std::move(lock);
    m_device->lockPath = path;
    return true;
}

void VESKAR24form::releaseLastKnownLock() {
    m_device->lock.reset();
    m_device->lockPath.clear();
}

void VESKAR24form::deviceReported(bool first) {
    if (m_link.following())
        ReadLabel->setText(QStringLiteral("read ") + QTime::currentTime().toString(u"HH:mm:ss"));
    if (!first)
        return;
    m_device->host = m_link.host();
    m_device->port = m_link.port();
    m_device->reported = true;
    m_settings.setLastHost(m_device->host);
    const QString where = m_device->host + QLatin1Char(':') + m_device->port;
    m_device->lockedOut = !holdLastKnownLock();
    if (m_device->lockedOut) {
        const QString note = QStringLiteral("Another panel keeps the last known setting of %1: "
                                            "this one does not write it.")
                                 .arg(where);
        const OriginScope panel(*this, Origin::Panel);
        showNote(note); // logged as it shows
        return;
    }
    const LastKnownStore::Kept kept = m_device->store.take(m_device->host, m_device->port);
    if (kept.damaged) {
        const QString note =
            QStringLiteral("The last known setting of %1 could not be read: %2. The file is kept "
                           "as %3; the device's setting is kept from now on.")
                .arg(where, kept.problem,
                     QDir::toNativeSeparators(
                         kept.setAside.isEmpty()
                             ? m_device->store.pathFor(m_device->host, m_device->port)
                             : kept.setAside));
        const OriginScope panel(*this, Origin::Panel);
        showNote(note); // logged as it shows
    }
    // Only a connect of its own: a start from the command line goes on to its
    // preset, which decides what the device holds.
    const auto known = m_link.inProcedure() ? std::nullopt : kept.setting;
    const std::size_t differences = known ? lastKnownDifferences(*known, m_link.confirmed()) : 0;
    // The names are the operator's: kept where the device matches, or where
    // the window has no names of its own yet.
    if (known && (differences == 0 || showsDefaultNames()))
        for (int n = 0; n < NameCount; ++n)
            setChannelName(n, known->names[static_cast<std::size_t>(n)]);
    if (differences == 0) {
        m_device->saveTimer.start();
        return;
    }
    m_device->holding = true;
    m_device->offered = known;
    m_device->saveTimer.stop();
    m_device->bar->offer(differences);
    m_log.write(Origin::Panel,
                QStringLiteral("%1 differs from the last known setting: %2 differences")
                    .arg(where)
                    .arg(differences));
}

bool VESKAR24form::showsDefaultNames() const {
    const auto defaults = defaultNames();
    for (int n = 0; n < NameCount; ++n)
        if (channelName(n) != defaults[static_cast<std::size_t>(n)])
            return false;
    return true;
}

void VESKAR24form::recountOffer() {
    // Whatever changed the device since (a remote recall, a script seen with
    // Follow), the offer counts what a restore would send now.
    const std::size_t differences =
        m_device->offered ? lastKnownDifferences(*m_device->offered, m_link.confirmed()) : 0;
    if (differences == m_device->bar->differences())
        return;
    if (differences > 0) {
        m_device->bar->offer(differences);
        return;
    }
    m_device->bar->hide();
    m_device->holding = false;
    m_device->offered.reset();
    m_log.write(Origin::Panel, QStringLiteral("The device holds the last known setting again"));
    m_device->saveTimer.start();
}

void VESKAR24form::restoreLastKnown() {
    // Send what the bar counted and Differences… listed, not a file that may
    // have been edited since.
    const auto known = m_device->offered;
    if (!known || !m_link.isConnected()) {
        keepDeviceSetting();
        return;
    }
    if (const Refused refused = m_control.mayStart(DeviceController::Procedure::Restore)) {
        showNote(refused->words());
        return;
    }
    const SlotLease lease(presetSlot());
    m_device->bar->hide();
    m_device->holding = false;
    m_device->offered.reset();
    m_log.write(Origin::Window, QStringLiteral("Restore the last known setting"));
    DifferenceOutcome outcome;
    m_control.runAsStep(
        [&]() -> std::optional<QString> {
            LoadingNotice notice(*this);
            notice.show();
            outcome = sendDifference(*this, m_link, matrixOf(*known), {}, m_protection);
            if (!outcome.finished)
                return std::nullopt;
            for (int n = 0; n < NameCount; ++n)
                setChannelName(n, known->names[static_cast<std::size_t>(n)]);
            return QStringLiteral("Restore Last Known Setting");
        },
        QStringLiteral("Restore"));
    if (outcome.finished)
        showNote(outcomeText(QStringLiteral("Restore Last Known Setting: %1")
                                 .arg(recalledText(outcome.sent).section(QStringLiteral(": "), 1)),
                             outcome));
    saveLastKnown();
}

void VESKAR24form::operatorTookAStep(Origin origin) {
    // Left waiting through a show, the bar would keep the last known setting
    // from following it, and a later restore would bring back the old one. A
    // remote controller's step does not answer the bar for the operator.
    if (m_device && m_device->holding && origin == Origin::Window)
        keepDeviceSetting();
}

void VESKAR24form::keepDeviceSetting() {
    m_device->bar->hide();
    m_device->offered.reset();
    if (!m_device->holding)
        return;
    m_device->holding = false;
    m_log.write(Origin::Window, QStringLiteral("Keep the device's setting"));
    saveLastKnown();
}

void VESKAR24form::saveLastKnown() {
    m_device->saveTimer.stop();
    if (!m_device->reported || m_device->holding || m_device->lockedOut)
        return;
    PresetSetting setting;
    for (int n = 0; n < NameCount; ++n)
        setting.names[static_cast<std::size_t>(n)] = channelName(n);
    setting = withMatrix(setting, m_link.confirmed());
    if (!m_device->store.save(m_device->host, m_device->port, setting))
        m_log.write(Origin::Panel,
                    QStringLiteral("cannot keep the last known setting in %1")
                        .arg(m_device->store.pathFor(m_device->host, m_device->port)));
}

void VESKAR24form::deviceOptionsClosing() {
    if (!m_device)
        return;
    if (m_device->saveTimer.isActive() || (m_device->reported && !m_device->holding))
        saveLastKnown();
    releaseLastKnownLock();
    m_device->reported = false;
}

} // namespace veskar
