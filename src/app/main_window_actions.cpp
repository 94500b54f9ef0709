// What the operator's actions do, and the two matrix change handlers.
#include "app/main_window.h"

#include "app/about_box.h"
#include "app/compare_window.h"
#include "app/help_dialog.h"
#include "app/screen_fit.h"
#include "app/undo_keys.h"
#include "presets/load_preset.h"
#include "presets/preset_diff.h"
#include "presets/save_preset.h"

#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace veskar {

void VESKAR24form::wireHandlers() {
    connect(cmdConnect, &QPushButton::clicked, this, [this] {
        // The address typed is sent: Ctrl+Z is the device's again.
        m_undoKeys->stepTaken();
        m_control.connectToDevice();
    });

    connect(About, &QAction::triggered, this, &VESKAR24form::showAbout);
    connect(Help, &QAction::triggered, this, &VESKAR24form::showHelp);
}

void VESKAR24form::refreshFromDevice() {
    m_control.refresh();
}

void VESKAR24form::startFrom(const CommandLine& line) {
    m_control.startFrom({line.host, line.connect, line.presetPath, line.fullLoad},
                        [this] { cmdConnect->click(); });
}

void VESKAR24form::compareWithPreset() {
    if (!m_control.startsFileItem(DeviceController::Procedure::Compare))
        return;
    const auto path = choosePresetFile(*this);
    if (!path)
        return;
    const auto preset = readCheckedPreset(*this, *path);
    if (!preset)
        return;
    showComparison(QFileInfo(*path).fileName(), *preset);
}

void VESKAR24form::showComparison(const QString& title, const PresetSetting& preset) {
    const PresetSetting now = settingOnPanel(*this);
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
    connect(m_compare, &QObject::destroyed, this, [this] { m_page->markCrosspoints({}); });
    m_page->markCrosspoints(marked);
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
    m_control.recallChangesOnly();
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
    m_control.loadPreset(PresetAddress::Use);
}

void VESKAR24form::loadPresetWithoutAddress() {
    m_control.loadPreset(PresetAddress::Keep);
}

void VESKAR24form::savePreset() {
    m_control.savePreset();
}

} // namespace veskar
