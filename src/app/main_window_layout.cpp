// The menu bar, and the page in a scroll area on a screen too small for it.
#include "app/main_window.h"

#include "app/crosspoint_grid.h"
#include "app/frozen_panes.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace veskar {

QScrollArea* VESKAR24form::buildScrolledClient(DevicePage& page, bool across, bool down) {
    auto* scroll = new FrozenPaneArea(&page, page.frozenAreas(), this);
    // A box comes into view with its input's and its output's headers.
    scroll->setCompanions([shown = &page](QWidget* widget) { return shown->headersOf(widget); });
    // The grid is one widget: its box with the focus comes into view as the
    // keys move it.
    scroll->setFocusPart([shown = &page](QWidget* widget) { return shown->focusPart(widget); });
    CrosspointGrid* grid = page.controls().grid();
    connect(grid, &CrosspointGrid::currentChanged, scroll, [scroll, grid] {
        if (grid->hasFocus())
            scroll->bringIntoView(grid);
    });
    for (QWidget* notice : page.notices())
        scroll->keepInView(notice);
    // Only a direction that does not fit scrolls, and only it has a bar.
    scroll->setHorizontalScrollBarPolicy(across ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(down ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    return scroll;
}

namespace {

// A File item: the public pointer it fills, its object name, caption and
// shortcut, and what it does.
struct FileItem {
    QAction* VESKAR24form::*action;
    const char* name;
    QString caption;
    QKeySequence keys;
    // A procedure it starts goes on after the click has returned.
    void (*handler)(VESKAR24form&);
    // Waits for the device's routing: it reads or changes what the device
    // holds. Names and files alone need no device.
    bool needsDevice = true;
    bool separatorBefore = false;
};

} // namespace

void VESKAR24form::buildMenus() {
    QMenuBar* bar = menuBar();
    File = bar->addMenu(QStringLiteral("&File"));
    File->setObjectName(QStringLiteral("File"));
    // The items of this list that need the device wait for its routing:
    // they are the ones setFileMenuEnabled() turns on and off. The menu
    // itself stays open for the others, and for those of a preset opened
    // for editing (buildOfflineItems()).
    const FileItem items[] = {
        {&VESKAR24form::Open, "Open", QStringLiteral("&Load Preset with IP addr"),
         QKeySequence(Qt::CTRL | Qt::Key_O), [](VESKAR24form& w) { w.loadPresetWithAddress(); }},
        {&VESKAR24form::Open1, "Open1", QStringLiteral("Load Preset &without IP addr"),
         QKeySequence(), [](VESKAR24form& w) { w.loadPresetWithoutAddress(); }},
        {&VESKAR24form::Save, "Save", QStringLiteral("&Save Preset"),
         QKeySequence(Qt::CTRL | Qt::Key_S), [](VESKAR24form& w) { w.savePreset(); }},
        {&VESKAR24form::Refresh, "Refresh", QStringLiteral("&Refresh from Device"),
         QKeySequence(Qt::Key_F5), [](VESKAR24form& w) { w.refreshFromDevice(); }},
        {&VESKAR24form::Compare, "Compare", QStringLiteral("&Compare with Preset\u2026"),
         QKeySequence(), [](VESKAR24form& w) { w.compareWithPreset(); }},
        {&VESKAR24form::RecallChanges, "RecallChanges",
         QStringLiteral("Recall Changes &Only\u2026"),
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O),
         [](VESKAR24form& w) { w.recallChangesOnly(); }},
        {&VESKAR24form::ExportNamesAction, "ExportNames", QStringLiteral("Export &Names\u2026"),
         QKeySequence(), [](VESKAR24form& w) { w.exportNames(); }, false, true},
        {&VESKAR24form::ImportNamesAction, "ImportNames", QStringLiteral("&Import Names\u2026"),
         QKeySequence(), [](VESKAR24form& w) { w.importNames(); }, false},
        // A sheet or a print of a page whose routing is not the device's
        // (before its report, or after a loss, which sets every gain back to
        // "0") would hand the crew a patch that is not on stage.
        {&VESKAR24form::ExportSheetAction, "ExportPatchSheet",
         QStringLiteral("Export Patch S&heet\u2026"), QKeySequence(),
         [](VESKAR24form& w) { w.exportPatchSheet(); }, true, true},
        {&VESKAR24form::PrintAction, "Print", QStringLiteral("&Print\u2026"),
         QKeySequence(Qt::CTRL | Qt::Key_P), [](VESKAR24form& w) { w.printPatchSheet(); }},
        {&VESKAR24form::CompareTwoAction, "CompareTwoPresets",
         QStringLiteral("Comp&are Two Presets\u2026"), QKeySequence(),
         [](VESKAR24form& w) { w.compareTwoPresets(); }, false, true},
    };
    QList<QAction*> all;
    for (const FileItem& item : items) {
        if (item.separatorBefore)
            File->addSeparator();
        QAction* action = File->addAction(item.caption);
        action->setObjectName(QLatin1String(item.name));
        if (!item.keys.isEmpty())
            action->setShortcut(item.keys);
        connect(action, &QAction::triggered, this,
                [this, handler = item.handler] { handler(*this); });
        this->*item.action = action;
        all << action;
        if (item.needsDevice)
            m_fileActions << action;
    }
    addActions(all);
    buildOfflineItems();
    About = bar->addAction(QStringLiteral("&About"));
    About->setObjectName(QStringLiteral("About"));
    Help = bar->addAction(QStringLiteral("&Help"));
    Help->setObjectName(QStringLiteral("Help"));
}

} // namespace veskar
