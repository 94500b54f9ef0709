// What the operator's actions do, and the two matrix change handlers.
#include "app/main_window.h"

#include "app/about_box.h"
#include "app/compare_window.h"
#include "app/help_dialog.h"
#include "app/offline_page.h"
#include "app/screen_fit.h"
#include "presets/load_preset.h"
#include "presets/preset_diff.h"
#include "presets/save_preset.h"

#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

namespace veskar {

void VESKAR24form::wireHandlers() {
    connect(About, &QAction::triggered, this, &VESKAR24form::showAbout);
    connect(Help, &QAction::triggered, this, &VESKAR24form::showHelp);
}

void VESKAR24form::refreshFromDevice() {
    controller().refresh();
}

QCoro::Task<> VESKAR24form::pressConnect(int index) {
    page(index).cmdConnect->click();
    DeviceLink& link = controller(index).link();
    if (link.connecting())
        co_await link.waits().until([&link] { return !link.connecting(); });
}

QCoro::Task<> VESKAR24form::startFrom(CommandLine line) {
    // The devices for this run already hold their addresses.
    const QString host = line.hosts.size() == 1 ? line.hosts.front().address : QString();
    QCoro::Task<> first = controller(0).startFrom(
        {host, line.connect, line.presetPath, line.fullLoad}, [this] { return pressConnect(0); });
    // Every device connects at once: one that does not answer holds up none.
    std::vector<QCoro::Task<>> others;
    if (line.connect)
        for (int n = 1; n < deviceCount(); ++n)
            others.push_back(pressConnect(n));
    co_await first;
    for (QCoro::Task<>& other : others)
        co_await other;
}

QCoro::Task<> VESKAR24form::compareWithPreset() {
    if (!controller().startsFileItem(DeviceController::Procedure::Compare))
        return comparePresetOn(nullptr);
    return comparePresetOn(&page());
}

QCoro::Task<> VESKAR24form::comparePresetOn(QPointer<DevicePage> on) {
    if (!on)
        co_return;
    const auto path = co_await choosePresetFile(*on);
    // The page may have gone, or another be shown, while the dialog was open:
    // the comparison is with the page it was chosen on.
    if (!path || !on)
        co_return;
    const auto preset = readCheckedPreset(*on, *path);
    if (!preset || !on)
        co_return;
    if (on == &page())
        showComparison(QFileInfo(*path).fileName(), *preset);
}

void VESKAR24form::showComparison(const QString& title, const PresetSetting& preset) {
    const PresetSetting now = settingOnPanel(page());
    QStringList lines;
    std::vector<int> marked;
    for (const PresetDifference& d : comparePreset(preset, now)) {
        lines << describe(d, now);
        if (d.kind == PresetDifference::Kind::RouteAdded ||
            d.kind == PresetDifference::Kind::RouteRemoved)
            marked.push_back(d.index);
    }
    if (m_compare)
        m_compare->close();
    m_compare = new CompareWindow(title, lines, this);
    m_compare->setWindowFlag(Qt::Window);
    // The marks are on the page compared, whichever is shown when it closes.
    QPointer<DevicePage> compared(&page());
    connect(m_compare, &QObject::destroyed, this, [compared] {
        if (compared)
            compared->markCrosspoints({});
    });
    compared->markCrosspoints(marked);
    // Beside the panel where there is room: the marks it explains are on the grid.
    placeBeside(m_compare);
    m_compare->show();
}

CompareWindow* VESKAR24form::compareWindow() const {
    return m_compare.data();
}

QCoro::Task<> VESKAR24form::recallChangesOnly() {
    return controller().recallChangesOnly();
}

void VESKAR24form::showHelp() {
    if (!m_help)
        m_help = new HelpDialog(windowIcon());
    m_help->show();
    m_help->raise();
    m_help->activateWindow();
}

HelpDialog* VESKAR24form::helpWindow() const {
    return m_help.data();
}

void VESKAR24form::showAbout() {
    m_prompts.message(aboutText(PanelSettings::fileName(), m_log.folder()));
}

QCoro::Task<> VESKAR24form::loadPresetWithAddress() {
    return controller().loadPreset(PresetAddress::Use);
}

QCoro::Task<> VESKAR24form::loadPresetWithoutAddress() {
    return controller().loadPreset(PresetAddress::Keep);
}

QCoro::Task<> VESKAR24form::savePreset() {
    // A preset opened for editing is written to its own file.
    if (OfflinePage* offline = shownOffline()) {
        offline->save();
        co_return;
    }
    co_await controller().savePreset();
}

} // namespace veskar
