// The panel's devices: a page and a controller each, one page shown at a time.
#include "app/main_window.h"

#include "app/add_device_dialog.h"
#include "app/scene_dock.h"

#include <QAction>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>

namespace veskar {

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
    wireController(control);
    control.startOptions();
    connect(&page, &DevicePage::progressShown, this, [this, &control](const QString& text) {
        if (m_sceneDock && &control == &controller() && control.sceneGoing())
            m_sceneDock->showProgress(text);
    });
    connect(&page, &DevicePage::comparisonAsked, this, &VESKAR24form::showComparison);
    // A kept list follows the address the device was last reached at.
    connect(&control, &DeviceController::reportArrived, this, [this, &control](bool first) {
        const int at = m_set.indexOf(control);
        if (!first || at < 0 || (deviceCount() == 1 && m_set.name(at).isEmpty()))
            return;
        const QString host = this->page(at).hostText().trimmed();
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
    if (index < 0 || index >= deviceCount() || index == shownIndex())
        return;
    PanelDevice& from = *m_devices[static_cast<std::size_t>(shownIndex())];
    PanelDevice& to = *m_devices[static_cast<std::size_t>(index)];
    from.page->setShown(false);
    takeCentralWidget();
    from.view->setParent(this);
    from.view->hide();
    if (m_scrolling && to.view == to.page)
        to.view = buildScrolledClient(*to.page, m_scrolling->first, m_scrolling->second);
    m_shown = index;
    to.page->setShown(true);
    setCentralWidget(to.view);
    to.view->show();
    to.page->show();
    m_scroll = qobject_cast<QScrollArea*>(to.view);
    showControllerState();
    showDeviceCount();
    // The page's own focus, else its address box, as at start.
    if (QWidget* focus = to.page->focusWidget())
        focus->setFocus(Qt::OtherFocusReason);
    else
        to.page->txtHost->setFocus(Qt::OtherFocusReason);
}

QString VESKAR24form::addDevice(const DeviceEntry& entry, const QString& firstName) {
    // A Go under way walks the set as it stands.
    if (m_set.going())
        return Refusal::busy(QStringLiteral("Add Device")).words();
    std::vector<DeviceEntry> entries = deviceEntries();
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
    page(added).build();
    attachDevice(added);
    m_log.write(Origin::Window,
                QStringLiteral("Device %1 added at %2").arg(entry.name, entry.address));
    showDevice(added);
    return {};
}

QString VESKAR24form::removeDevice(int index) {
    if (index < 0 || index >= deviceCount())
        return {};
    if (deviceCount() == 1)
        return QStringLiteral("The panel keeps one device at least.");
    // The remote control answers for the first device.
    if (index == 0)
        return QStringLiteral("The first device stays: remove the others.");
    if (controller(index).busy() || m_set.going())
        return Refusal::busy(QStringLiteral("Remove")).words();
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
        --m_shown;
    // Its controller goes first: its link works on the page.
    device->control->closing();
    device->control.reset();
    delete device->view;
    m_log.write(Origin::Window, QStringLiteral("Device %1 removed").arg(removed.name));
    showDeviceCount();
    return {};
}

QString VESKAR24form::renameDevice(int index, const QString& name) {
    if (index < 0 || index >= deviceCount())
        return {};
    std::vector<DeviceEntry> entries = deviceEntries();
    const QString before = entries[static_cast<std::size_t>(index)].name;
    entries[static_cast<std::size_t>(index)].name = name;
    if (const QString fault = m_settings.setDevices(entries); !fault.isEmpty())
        return fault;
    m_set.rename(index, name);
    m_log.write(Origin::Window, QStringLiteral("Device %1 renamed %2").arg(before, name));
    showDeviceCount();
    return {};
}

void VESKAR24form::buildDevicesMenu() {
    Device->addSeparator();
    AddDeviceAction = Device->addAction(QStringLiteral("Add D&evice\u2026"));
    AddDeviceAction->setObjectName(QStringLiteral("AddDevice"));
    RenameDeviceAction = Device->addAction(QStringLiteral("Re&name Device\u2026"));
    RenameDeviceAction->setObjectName(QStringLiteral("RenameDevice"));
    RemoveDeviceAction = Device->addAction(QStringLiteral("Remo&ve Device"));
    RemoveDeviceAction->setObjectName(QStringLiteral("RemoveDevice"));
    askNewDevice = [this](const QString& firstAddress) { return askForDevice(this, firstAddress); };
    askDeviceName = [this](const QString& name) -> std::optional<QString> {
        bool ok = false;
        const QString chosen =
            QInputDialog::getText(this, QStringLiteral("Rename Device"), QStringLiteral("Name:"),
                                  QLineEdit::Normal, name, &ok);
        return ok ? std::optional<QString>(chosen.trimmed()) : std::nullopt;
    };
    buildDeviceSwitching();
    connect(AddDeviceAction, &QAction::triggered, this, &VESKAR24form::addDeviceChosen);
    connect(RenameDeviceAction, &QAction::triggered, this, &VESKAR24form::renameDeviceChosen);
    connect(RemoveDeviceAction, &QAction::triggered, this, [this] {
        if (const QString refused = removeDevice(shownIndex()); !refused.isEmpty())
            page().showNote(refused);
    });
}

bool VESKAR24form::noDeviceBusy(const QString& item) {
    // Before its box: a box opened inside a procedure's wait would hold that
    // procedure, on whichever device, until it is closed.
    for (int n = 0; n < deviceCount(); ++n)
        if (m_set.controller(n).busy()) {
            page().showNote(Refusal::busy(item).words());
            return false;
        }
    return true;
}

void VESKAR24form::addDeviceChosen() {
    if (!noDeviceBusy(QStringLiteral("Add Device")))
        return;
    const bool nameFirst = deviceCount() == 1 && m_set.name(0).isEmpty();
    const auto asked = askNewDevice(nameFirst ? deviceEntries().front().address : QString());
    if (!asked)
        return;
    if (const QString refused = addDevice(asked->first, asked->second); !refused.isEmpty())
        page().showNote(QStringLiteral("Device not added: %1").arg(refused));
}

void VESKAR24form::renameDeviceChosen() {
    if (!noDeviceBusy(QStringLiteral("Rename Device")))
        return;
    const auto name = askDeviceName(m_set.name(shownIndex()));
    if (!name)
        return;
    if (const QString refused = renameDevice(shownIndex(), *name); !refused.isEmpty())
        page().showNote(QStringLiteral("Device not renamed: %1").arg(refused));
}

void VESKAR24form::showDeviceCount() {
    RemoveDeviceAction->setEnabled(deviceCount() > 1 && shownIndex() > 0);
    if (const bool several = deviceCount() > 1; sceneCue().current().listsFolders() != several)
        sceneCue().setListsFolders(several);
    showDeviceTabs();
    updateEditMenu();
}

} // namespace veskar
