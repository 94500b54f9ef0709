// The panel's devices: a page and a controller each, one page shown at a time.
#include "app/main_window.h"

#include "app/device_dialogs.h"
#include "app/scene_dock.h"
#include "app/yes_no_box.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>

namespace veskar {

namespace {

// "Stage is at 127.0.0.2", or "device 1 is at ..." for one without a name.
QString addressTaken(const DeviceSet& set, int at) {
    const QString who =
        set.name(at).isEmpty() ? QStringLiteral("device %1").arg(at + 1) : set.name(at);
    return QStringLiteral("%1 is at %2").arg(who, set.address(at));
}

} // namespace

void VESKAR24form::makeDevice(const DeviceEntry& entry) {
    auto device = std::make_unique<PanelDevice>();
    device->page = new DevicePage(m_prompts, this);
    device->view = device->page;
    device->control = std::make_unique<DeviceController>(*device->page, m_log, m_settings);
    m_set.add(*device->control, entry.name, entry.address);
    m_devices.push_back(std::move(device));
}

void VESKAR24form::attachDevice(int index) {
    DevicePage& page = this->page(index);
    DeviceController& control = controller(index);
    // The address box holds the device's address; the default is for a
    // first start.
    if (const QString& address = m_set.address(index); !address.isEmpty())
        page.setHostText(address);
    page.attach(control);
    // Beside others, the page keeps its device's address whatever a preset says.
    page.presetAddressRule = [this, &control](const QString& host) {
        return m_set.presetAddressNote(m_set.indexOf(control), host);
    };
    wireController(control);
    control.startOptions();
    connect(&page, &DevicePage::progressShown, this, [this, &control](const QString& text) {
        if (!m_sceneDock)
            return;
        if (&control == &controller() && control.sceneGoing()) {
            m_sceneDock->showProgress(text);
        } else if (m_set.going() && !m_goScene.isEmpty() && control.stepName() == m_goScene) {
            // Each device of a Go across devices, named.
            if (const int at = m_set.indexOf(control); at >= 0)
                m_sceneDock->showProgress(QStringLiteral("%1 on %2").arg(text, m_set.label(at)));
        }
    });
    connect(&page, &DevicePage::comparisonAsked, this, &VESKAR24form::showComparison);
    // A kept list follows the address the device was last reached at.
    connect(&control, &DeviceController::reportArrived, this, [this, &control](bool first) {
        const int at = m_set.indexOf(control);
        if (!first || at < 0 || (deviceCount() == 1 && m_set.name(at).isEmpty()))
            return;
        // As the list keeps it: "127.1" is the 127.0.0.1 it lists.
        const QString host = keptDeviceAddress(this->page(at).hostText().trimmed());
        if (host == m_set.address(at))
            return;
        auto entries = deviceEntries();
        entries[static_cast<std::size_t>(at)].address = host;
        if (m_settings.setDevices(entries).isEmpty())
            m_set.setAddress(at, host);
    });
    page.setShown(index == shownIndex());
    if (index != shownIndex())
        page.hide();
    // The window's load step.
    page.LockMatrix();
}

std::vector<DeviceEntry> VESKAR24form::deviceEntries() const {
    // Alone, the device is the one its address box names, as typed or as
    // a preset put it there: the next Connect goes there.
    if (deviceCount() == 1)
        return {{m_devices.front()->page->hostText().trimmed(), m_set.name(0)}};
    std::vector<DeviceEntry> entries;
    for (int n = 0; n < deviceCount(); ++n) {
        const QString& address = m_set.address(n);
        entries.push_back(
            {address.isEmpty() ? m_devices[static_cast<std::size_t>(n)]->page->hostText() : address,
             m_set.name(n)});
    }
    return entries;
}

void VESKAR24form::showDevice(int index) {
    // A preset opened for editing may be shown in its place.
    if (index < 0 || index >= deviceCount() || (index == shownIndex() && !shownOffline()))
        return;
    PanelDevice& to = *m_devices[static_cast<std::size_t>(index)];
    putShownAway();
    to.page->setShown(true);
    if (m_scrolling && to.view == to.page)
        to.view = buildScrolledClient(*to.page, m_scrolling->first, m_scrolling->second);
    m_shown = index;
    m_settings.setShownDevice(index); // a restart shows it again
    showInMiddle(to.view);
    to.page->show();
    showControllerState();
    showOfflineState();
    showDeviceCount();
    // The page's own focus, else its address box, as at start.
    if (QWidget* focus = to.page->keptFocus())
        focus->setFocus(Qt::OtherFocusReason);
    else
        to.page->txtHost->setFocus(Qt::OtherFocusReason);
}

QString VESKAR24form::addDevice(const DeviceEntry& entry, const QString& firstName) {
    // A Go under way walks the set as it stands.
    if (m_set.going())
        return Refusal::busy(QStringLiteral("Add Device")).words();
    std::vector<DeviceEntry> entries = deviceEntries();
    if (entries.size() == 1 && entries.front().address != m_set.address(0))
        m_set.setAddress(0, entries.front().address);
    if (const int at = m_set.indexOfAddress(entry.address); at >= 0)
        return addressTaken(m_set, at);
    if (entries.size() == 1 && entries.front().name.isEmpty())
        entries.front().name = firstName;
    entries.push_back(entry);
    if (const QString fault = m_settings.setDevices(entries); !fault.isEmpty())
        return fault;
    for (int n = 0; n < deviceCount(); ++n) {
        m_set.rename(n, entries[static_cast<std::size_t>(n)].name);
        m_set.setAddress(n, entries[static_cast<std::size_t>(n)].address);
    }
    makeDevice(entry);
    const int added = deviceCount() - 1;
    page(added).setShown(false); // made whole as it is shown, below
    page(added).build();
    attachDevice(added);
    m_log.write(Origin::Window,
                QStringLiteral("Device %1 added at %2").arg(entry.name, entry.address));
    showDevice(added);
    return {};
}

QString VESKAR24form::whyNotRemove(int index) const {
    if (deviceCount() == 1)
        return QStringLiteral("The panel keeps one device at least.");
    // The remote control answers for the first device.
    if (index == 0)
        return QStringLiteral("The first device stays: remove the others.");
    // A Go walks the set; a procedure of the device's own ends with it.
    if (m_set.going())
        return Refusal::busy(QStringLiteral("Remove")).words();
    return {};
}

QString VESKAR24form::removeDevice(int index) {
    if (index < 0 || index >= deviceCount())
        return {};
    if (const QString refused = whyNotRemove(index); !refused.isEmpty())
        return refused;
    std::vector<DeviceEntry> entries = deviceEntries();
    const DeviceEntry removed = entries[static_cast<std::size_t>(index)];
    entries.erase(entries.begin() + index);
    if (const QString fault = m_settings.setDevices(entries); !fault.isEmpty())
        return fault;
    if (index == shownIndex())
        showDevice(index - 1);
    if (!m_set.remove(index))
        return Refusal::busy(QStringLiteral("Remove")).words();
    auto device = std::move(m_devices[static_cast<std::size_t>(index)]);
    m_devices.erase(m_devices.begin() + index);
    if (m_shown > index)
        m_settings.setShownDevice(--m_shown);
    // Its controller goes first: its link works on the page. Its procedures
    // end at their waits, and one awaiting a dialog ends as it closes.
    device->control->closing();
    rejectDialogs();
    device->control.reset();
    delete device->view;
    m_log.write(Origin::Window, QStringLiteral("Device %1 removed").arg(removed.name));
    showDeviceCount();
    return {};
}

QString VESKAR24form::editDevice(int index, const DeviceEntry& entry) {
    if (index < 0 || index >= deviceCount())
        return {};
    // The dialog waits for the operator: a Go or a procedure may have begun.
    if (m_set.going() || controller(index).busy())
        return Refusal::busy(QStringLiteral("Edit Device")).words();
    std::vector<DeviceEntry> entries = deviceEntries();
    const DeviceEntry before = entries[static_cast<std::size_t>(index)];
    const bool moved = entry.address != before.address;
    DeviceLink& link = controller(index).link();
    if (moved) {
        if (const int at = m_set.indexOfAddress(entry.address); at >= 0 && at != index)
            return addressTaken(m_set, at);
        // Its sequence goes on to the address it began with.
        if (link.connecting() && !link.trying())
            return QStringLiteral("%1 is connecting: its address can change once it has ended")
                .arg(m_set.label(index));
    }
    entries[static_cast<std::size_t>(index)] = entry;
    if (const QString fault = m_settings.setDevices(entries); !fault.isEmpty())
        return fault;
    const bool wasUp = link.isConnected();
    m_set.rename(index, entry.name);
    m_set.setAddress(index, entry.address);
    if (entry.name != before.name)
        m_log.write(Origin::Window,
                    QStringLiteral("Device %1 renamed %2").arg(before.name, entry.name));
    if (moved) {
        page(index).setHostText(entry.address);
        const QString device = entry.name.isEmpty() ? QStringLiteral("Device")
                                                    : QStringLiteral("Device ") + entry.name;
        m_log.write(
            Origin::Window,
            QStringLiteral("%1 moved from %2 to %3").arg(device, before.address, entry.address));
        // The page drives the device at its address and no other: its link
        // goes there at once, as Connect would.
        if (wasUp)
            pressConnect(index);
    }
    showDeviceCount();
    return {};
}

void VESKAR24form::buildDevicesMenu() {
    Device->addSeparator();
    AddDeviceAction = Device->addAction(QStringLiteral("Add D&evice\u2026"));
    AddDeviceAction->setObjectName(QStringLiteral("AddDevice"));
    EditDeviceAction = Device->addAction(QStringLiteral("Edi&t Device\u2026"));
    EditDeviceAction->setObjectName(QStringLiteral("EditDevice"));
    RemoveDeviceAction = Device->addAction(QStringLiteral("Remo&ve Device"));
    RemoveDeviceAction->setObjectName(QStringLiteral("RemoveDevice"));
    askNewDevice = [this](QString firstAddress, DeviceTry tryIt) {
        return askForDevice(this, std::move(firstAddress), std::move(tryIt));
    };
    askEditDevice = [this](DeviceEntry now, DeviceTry tryIt) {
        return askToEditDevice(this, std::move(now), std::move(tryIt));
    };
    // Remove Device, for a device that is connected: whether to go on.
    askRemoveDevice = [this](QString question) { return askYesNo(this, std::move(question)); };
    buildDeviceSwitching();
    connect(AddDeviceAction, &QAction::triggered, this, [this] { addDeviceChosen(); });
    connect(EditDeviceAction, &QAction::triggered, this, [this] { editDeviceChosen(); });
    connect(RemoveDeviceAction, &QAction::triggered, this, [this] { removeDeviceChosen(); });
}

void VESKAR24form::panelNote(const QString& note) {
    m_log.write(Origin::Window, note);
    page().showLine(note);
}

bool VESKAR24form::noDeviceBusy(const QString& item) {
    // The list of devices does not change under a procedure on any of them:
    // a Go or a load is planned for the devices it began with.
    for (int n = 0; n < deviceCount(); ++n)
        if (m_set.controller(n).busy()) {
            panelNote(Refusal::busy(item).words());
            return false;
        }
    return true;
}

// A window closed under its dialog resumes these with nothing: they return
// without touching it.
QCoro::Task<> VESKAR24form::addDeviceChosen() {
    if (!noDeviceBusy(QStringLiteral("Add Device")))
        co_return;
    const bool nameFirst = deviceCount() == 1 && m_set.name(0).isEmpty();
    // Made before the co_await: gcc 12 destroys a temporary that a ?: makes
    // inside a co_await expression twice.
    const QString firstAddress = nameFirst ? deviceEntries().front().address : QString();
    // The refusal is the panel's: the dialog shows it and the log keeps it.
    DeviceTry tryIt = [this](const DeviceEntry& entry, const QString& firstName) {
        const QString refused = addDevice(entry, firstName);
        if (refused.isEmpty())
            return refused;
        const QString note = QStringLiteral("Device not added: %1").arg(refused);
        m_log.write(Origin::Window, note);
        return note;
    };
    QCoro::Task<bool> asking = askNewDevice(firstAddress, std::move(tryIt));
    co_await asking;
}

QCoro::Task<> VESKAR24form::editDeviceChosen() {
    if (!noDeviceBusy(QStringLiteral("Edit Device")))
        co_return;
    const QPointer<DeviceController> control = &controller();
    DeviceTry tryIt = [this, control](const DeviceEntry& entry, const QString&) {
        const QString refused = control ? editDevice(m_set.indexOf(*control), entry)
                                        : QStringLiteral("the device has gone");
        if (refused.isEmpty())
            return refused;
        const QString note = QStringLiteral("Device not changed: %1").arg(refused);
        m_log.write(Origin::Window, note);
        return note;
    };
    const DeviceEntry now = deviceEntries()[static_cast<std::size_t>(shownIndex())];
    QCoro::Task<bool> asking = askEditDevice(now, std::move(tryIt));
    co_await asking;
}

QCoro::Task<> VESKAR24form::removeDeviceChosen() {
    const int index = shownIndex();
    if (const QString refused = whyNotRemove(index); !refused.isEmpty()) {
        panelNote(refused);
        co_return;
    }
    // A device in use is not taken away on a slip of the hand.
    const QPointer<DeviceController> control = &controller(index);
    const DeviceSet::Connection connection = m_set.summary(index).connection;
    if (connection == DeviceSet::Connection::Connected ||
        connection == DeviceSet::Connection::Connecting) {
        const QString question =
            QStringLiteral("Remove %1 from the panel?\n%1 is %2: its connection closes.")
                .arg(m_set.label(index), DeviceSet::connectionText(connection).toLower());
        const bool yes = co_await askRemoveDevice(question);
        if (!yes || !control)
            co_return;
    }
    const int at = m_set.indexOf(*control);
    if (const QString refused = removeDevice(at); !refused.isEmpty())
        panelNote(refused);
}

void VESKAR24form::showDeviceCount() {
    RemoveDeviceAction->setEnabled(deviceCount() > 1 && shownIndex() > 0);
    // Beside others each page is one device, named in its file dialogs; alone
    // it is the panel of one device as ever.
    const bool several = deviceCount() > 1;
    for (int n = 0; n < deviceCount(); ++n) {
        DevicePage& shown = page(n);
        if (several && !m_set.address(n).isEmpty() && shown.hostText() != m_set.address(n))
            shown.setHostText(m_set.address(n));
        shown.setAddressFixed(several);
        shown.setDeviceTitle(several ? m_set.label(n) : QString());
    }
    if (sceneCue().current().listsFolders() != several)
        sceneCue().setListsFolders(several);
    showDeviceTabs();
    updateEditMenu();
}

} // namespace veskar
