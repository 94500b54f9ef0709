// Presets opened for editing without a device: each a page of its own beside
// the devices' pages, saved to its file, and sent to a device on demand.
#include "app/main_window.h"

#include "app/offline_page.h"
#include "presets/load_preset.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QScrollArea>

#include <algorithm>

namespace veskar {

// Adds the three items for presets opened for editing. It also sets the two question callbacks
// that closeOffline and sendToDevice await, so replacing askUnsaved or askSendTarget changes the
// dialog those procedures wait on.
void VESKAR24form::buildOfflineItems() {
    // Needs no device: a show is prepared away from the rack.
    File->addSeparator();
    OpenForEditing = File->addAction(QStringLiteral("Open Preset for &Editing\u2026"));
    OpenForEditing->setObjectName(QStringLiteral("OpenForEditing"));
    OpenForEditing->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    connect(OpenForEditing, &QAction::triggered, this, [this] { openPresetForEditing(); });
    SendToDevice = File->addAction(QStringLiteral("Sen&d to Device\u2026"));
    SendToDevice->setObjectName(QStringLiteral("SendToDevice"));
    connect(SendToDevice, &QAction::triggered, this, [this] { sendToDevice(); });
    ClosePreset = File->addAction(QStringLiteral("Close Prese&t"));
    ClosePreset->setObjectName(QStringLiteral("ClosePreset"));
    ClosePreset->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    // On a device's page Ctrl+W does nothing: only a shown preset page closes.
    connect(ClosePreset, &QAction::triggered, this, [this] {
        if (m_shownOffline >= 0)
            closeOffline(m_shownOffline);
    });
    // Added to the window as well as to the menu, as buildMenus does for its own items.
    addActions({OpenForEditing, SendToDevice, ClosePreset});
    askUnsaved = [this](QString fileName) { return askToSaveChanges(this, std::move(fileName)); };
    askSendTarget = [this](QString fileName, QStringList devices, int current) {
        return askForTargetDevice(this, std::move(fileName), std::move(devices), current);
    };
}

// Null while a device's page is shown (m_shownOffline is -1) or when the index is out of range, so
// callers use it both as a test and as the page.
OfflinePage* VESKAR24form::shownOffline() const {
    return m_shownOffline >= 0 && m_shownOffline < offlineCount()
               ? m_offline[static_cast<std::size_t>(m_shownOffline)].get()
               : nullptr;
}

// A coroutine: it copies m_lifetime into a weak pointer, and if the window is destroyed while the
// dialog is open, the procedure stops before touching any member.
QCoro::Task<> VESKAR24form::openPresetForEditing() {
    // The dialog of the page shown, as every file dialog is.
    Panel& asking =
        shownOffline() ? static_cast<Panel&>(shownOffline()->page()) : static_cast<Panel&>(page());
    const std::weak_ptr<int> life = m_lifetime;
    FileDialogRequest request = loadDialogRequest(asking.programFolder());
    QCoro::Task<std::optional<QString>> choosing = asking.prompts().openFile(std::move(request));
    const std::optional<QString> path = co_await choosing;
    if (life.expired() || !path || path->isEmpty())
        co_return;
    // Made absolute so that choosing a file already open matches its page by path; that page is
    // then shown instead of being opened a second time.
    const QString chosen = QFileInfo(*path).absoluteFilePath();
    for (int n = 0; n < offlineCount(); ++n)
        if (m_offline[static_cast<std::size_t>(n)]->path() == chosen) {
            showOffline(n);
            co_return;
        }
    // Checked whole, as a load checks it: a file is never half shown.
    Panel& shown =
        shownOffline() ? static_cast<Panel&>(shownOffline()->page()) : static_cast<Panel&>(page());
    if (!presetFileExists(chosen)) {
        shown.prompts().message(QStringLiteral("No such Name"));
        co_return;
    }
    const std::optional<PresetSetting> preset = readCheckedPreset(shown, chosen);
    if (!preset)
        co_return;
    // Kept hidden until showOffline places it in the middle. editsChanged refreshes the title and
    // menus only while some preset page is in view.
    auto offline = std::make_unique<OfflinePage>(m_prompts, this, chosen, *preset);
    offline->page().hide();
    connect(offline.get(), &OfflinePage::editsChanged, this, [this] {
        if (shownOffline())
            showOfflineState();
    });
    m_offline.push_back(std::move(offline));
    m_log.write(Origin::Window, QStringLiteral("Opened %1 for editing").arg(chosen));
    // The page just pushed is the last one, at offlineCount() - 1.
    showOffline(offlineCount() - 1);
}

// takeCentralWidget keeps the view from being deleted; reparenting it to the window and hiding it
// lets it be shown again later. Leaving a preset page does not change shownIndex(), so the device
// shown last is still known.
void VESKAR24form::putShownAway() {
    if (OfflinePage* offline = shownOffline()) {
        takeCentralWidget();
        offline->view->setParent(this);
        offline->view->hide();
        m_shownOffline = -1;
        return;
    }
    PanelDevice& from = *m_devices[static_cast<std::size_t>(shownIndex())];
    from.page->setShown(false);
    takeCentralWidget();
    from.view->setParent(this);
    from.view->hide();
}

// m_scroll is null when the view is the bare page, which placeScenes relies on.
void VESKAR24form::showInMiddle(QWidget* view) {
    setCentralWidget(view);
    view->show();
    m_scroll = qobject_cast<QScrollArea*>(view);
}

// Does nothing for an index out of range or for the page already shown.
void VESKAR24form::showOffline(int index) {
    if (index < 0 || index >= offlineCount() || index == m_shownOffline)
        return;
    OfflinePage& to = *m_offline[static_cast<std::size_t>(index)];
    putShownAway();
    // A page's view is the page itself until the window scrolls; then it is wrapped once, on its
    // first showing, and view keeps the scroll area from then on.
    if (m_scrolling && to.view == &to.page())
        to.view = buildScrolledClient(to.page(), m_scrolling->first, m_scrolling->second);
    m_shownOffline = index;
    showInMiddle(to.view);
    to.page().show();
    showOfflineState();
    showDeviceTabs();
    // Focus goes back to the widget last focused on the page, or to the host field when none was.
    if (QWidget* focus = to.page().focusWidget())
        focus->setFocus(Qt::OtherFocusReason);
    else
        to.page().txtHost->setFocus(Qt::OtherFocusReason);
}

void VESKAR24form::showOfflineState() {
    OfflinePage* offline = shownOffline();
    setWindowTitle(offline ? offline->title() : QStringLiteral("VESKAR24 Switcher"));
    setFileMenuEnabled(controller().fileItemsOpen());
    updateEditMenu();
    // Protections, Follow and the device's own items are a device's.
    ProtectAction->setEnabled(!offline);
    for (QAction* action : {FollowAction, ReconnectAction, EditDeviceAction})
        action->setEnabled(!offline);
    // Removing a device needs a device's page, more than one device, and a device other than the
    // first.
    RemoveDeviceAction->setEnabled(!offline && deviceCount() > 1 && shownIndex() > 0);
}

// Returns true once the page is gone, whether closed here or meanwhile, and false while it stays
// open.
QCoro::Task<bool> VESKAR24form::closeOffline(int index) {
    if (index < 0 || index >= offlineCount())
        co_return false;
    const std::weak_ptr<int> life = m_lifetime;
    OfflinePage* offline = m_offline[static_cast<std::size_t>(index)].get();
    // A page already being asked about is not asked again; the second request just returns false.
    if (offline->asking)
        co_return false;
    if (offline->unsaved()) {
        // The page asked about is the one in view.
        showOffline(index);
        offline->asking = true;
        QCoro::Task<UnsavedAnswer> asking = askUnsaved(offline->fileName());
        const UnsavedAnswer answer = co_await asking;
        if (life.expired())
            co_return false;
        // The page may have been closed meanwhile.
        const auto at = std::find_if(m_offline.begin(), m_offline.end(),
                                     [offline](const auto& open) { return open.get() == offline; });
        if (at == m_offline.end())
            co_return true;
        offline->asking = false;
        if (answer == UnsavedAnswer::Cancel)
            co_return false;
        index = static_cast<int>(at - m_offline.begin());
        // When the save fails, the page stays open and nothing is lost.
        if (answer == UnsavedAnswer::Save && !offline->save())
            co_return false;
    }
    const bool wasShown = index == m_shownOffline;
    // putShownAway clears m_shownOffline, and the device at shownIndex() takes the middle again.
    if (wasShown) {
        // Back to the device shown last.
        putShownAway();
        PanelDevice& to = *m_devices[static_cast<std::size_t>(shownIndex())];
        to.page->setShown(true);
        showInMiddle(to.view);
        to.page->show();
    } else if (m_shownOffline > index) {
        --m_shownOffline;
    }
    std::unique_ptr<OfflinePage> closed = std::move(m_offline[static_cast<std::size_t>(index)]);
    m_offline.erase(m_offline.begin() + index);
    m_log.write(Origin::Window, QStringLiteral("Closed %1").arg(closed->path()));
    QWidget* view = closed->view;
    closed.reset();
    delete view;
    // The state is redrawn only when the middle changed to a device's page.
    if (wasShown) {
        showControllerState();
        showOfflineState();
    }
    showDeviceTabs();
    co_return true;
}

// Each round takes the first unsaved page, because indexes shift after every close. A Cancel or a
// failed save stops the loop and leaves the window open. m_askingToClose is true throughout and is
// cleared on every exit except when the window is destroyed.
QCoro::Task<> VESKAR24form::closeAfterAsking() {
    const std::weak_ptr<int> life = m_lifetime;
    m_askingToClose = true;
    for (;;) {
        // Stays -1 once every page is saved, which ends the loop.
        int unsaved = -1;
        for (int n = 0; n < offlineCount() && unsaved < 0; ++n)
            if (m_offline[static_cast<std::size_t>(n)]->unsaved())
                unsaved = n;
        if (unsaved < 0)
            break;
        const bool closed = co_await closeOffline(unsaved);
        if (life.expired())
            co_return;
        if (!closed) {
            m_askingToClose = false;
            co_return;
        }
    }
    m_askingToClose = false;
    // Not from inside the close being answered: a close within it is ignored.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

// Falls back to the device's trimmed host text when the set gives it no label.
QString VESKAR24form::deviceLabel(int index) const {
    const QString label = m_set.label(index);
    return label.isEmpty()
               ? m_devices.at(static_cast<std::size_t>(index))->page->hostText().trimmed()
               : label;
}

QCoro::Task<> VESKAR24form::sendToDevice() {
    OfflinePage* shown = shownOffline();
    if (!shown)
        co_return;
    const std::weak_ptr<int> life = m_lifetime;
    const QString fileName = shown->fileName();
    // What was chosen is held by pointer: the list may change under the dialog.
    QList<QPointer<DeviceController>> devices;
    QStringList labels;
    for (int n = 0; n < deviceCount(); ++n) {
        devices << &controller(n);
        labels << deviceLabel(n);
    }
    // With a single device there is nothing to ask, and device 0 is the target.
    int chosen = 0;
    if (deviceCount() > 1) {
        QCoro::Task<std::optional<int>> asking = askSendTarget(fileName, labels, shownIndex());
        const std::optional<int> answer = co_await asking;
        // The answer is checked against the list captured before the dialog, not against the
        // current devices.
        if (life.expired() || !answer || *answer < 0 || *answer >= devices.size())
            co_return;
        chosen = *answer;
    }
    // The page may have closed under the dialog, and the device gone.
    OfflinePage* from = nullptr;
    // The page is found by comparing pointers, so shown is never dereferenced if it has been
    // closed.
    for (const auto& open : m_offline)
        if (open.get() == shown)
            from = shown;
    const QPointer<DeviceController> target = devices.at(chosen);
    if (!from || !target)
        co_return;
    const QString device = labels.at(chosen);
    DevicePage& note = from->page();
    // A refusal is shown as a line on the preset's own page, and nothing is sent.
    if (!target->acceptsChanges()) {
        note.showLine(QStringLiteral("Not sent: %1 is not connected.").arg(device));
        co_return;
    }
    // mayStart returns a refusal when Go cannot start now, for example while another procedure
    // runs.
    if (const Refused busy = target->mayStart(DeviceController::Procedure::Go)) {
        note.showLine(QStringLiteral("Not sent to %1: %2").arg(device, busy->words()));
        co_return;
    }
    // Held in a local so the recall uses the preset as it was when sending began.
    const PresetSetting setting = from->setting();
    const QString caption = QStringLiteral("Send %1").arg(fileName);
    note.showLine(QStringLiteral("Sending %1 to %2\u2026").arg(fileName, device));
    QCoro::Task<Refused> sending =
        target->recallChecked(setting, caption, Actor::window(), fileName);
    const Refused refused = co_await sending;
    if (life.expired())
        co_return;
    QString outcome;
    // No refusal means the preset was sent. StillDiffers means it was sent but the device still
    // differs, so the reason is added. NotFinished means the send broke off. Any other refusal
    // means nothing was sent.
    if (!refused)
        outcome = QStringLiteral("Sent %1 to %2").arg(fileName, device);
    else if (refused->kind() == Refusal::Kind::StillDiffers)
        outcome = QStringLiteral("Sent %1 to %2: %3").arg(fileName, device, refused->reasonText());
    else if (refused->kind() == Refusal::Kind::NotFinished)
        outcome = QStringLiteral("Sending %1 to %2 did not finish").arg(fileName, device);
    else
        outcome = QStringLiteral("Not sent to %1: %2").arg(device, refused->words());
    // The outcome is shown only if the page is still open after the send.
    for (const auto& open : m_offline)
        if (open.get() == from)
            from->page().showLine(outcome);
}

} // namespace veskar
