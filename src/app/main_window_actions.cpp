// What the operator's actions do, and the two matrix change handlers.
#include "app/main_window.h"

#include "app/about_box.h"
#include "app/compare_window.h"
#include "app/help_dialog.h"
#include "app/screen_fit.h"
#include "link/procedure_stacks.h"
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

void VESKAR24form::startFrom(const CommandLine& line) {
    // The devices for this run already hold their addresses.
    const QString host = line.hosts.size() == 1 ? line.hosts.front().address : QString();
    const auto first = [this, &line, &host] {
        controller(0).startFrom({host, line.connect, line.presetPath, line.fullLoad},
                                [this] { page(0).cmdConnect->click(); });
    };
    if (!line.connect || deviceCount() == 1) {
        first();
        return;
    }
    // Every device connects at once: one that does not answer holds up none.
    std::vector<ProcedureStacks::Procedure> connects{first};
    for (int n = 1; n < deviceCount(); ++n)
        connects.push_back([this, n] { page(n).cmdConnect->click(); });
    ProcedureStacks::runAtOnce(connects);
}

void VESKAR24form::compareWithPreset() {
    if (!controller().startsFileItem(DeviceController::Procedure::Compare))
        return;
    const auto path = choosePresetFile(page());
    if (!path)
        return;
    const auto preset = readCheckedPreset(page(), *path);
    if (!preset)
        return;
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
    if (const QScreen* shown = screen()) {
        m_compare->adjustSize();
        m_compare->move(besideMainWindow(frameGeometry(), m_compare->size() + FrameAllowance,
                                         shown->availableGeometry()));
    }
    m_compare->show();
}

CompareWindow* VESKAR24form::compareWindow() const {
    return m_compare.data();
}

void VESKAR24form::recallChangesOnly() {
    controller().recallChangesOnly();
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

void VESKAR24form::loadPresetWithAddress() {
    controller().loadPreset(PresetAddress::Use);
}

void VESKAR24form::loadPresetWithoutAddress() {
    controller().loadPreset(PresetAddress::Keep);
}

void VESKAR24form::savePreset() {
    controller().savePreset();
}

} // namespace veskar
