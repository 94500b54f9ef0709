// Builds the controls of the main window at their fixed places.
#include "app/main_window.h"

#include "app/control_makers.h"
#include "app/frozen_panes.h"
#include "app/layout_geometry.h"
#include "app/pending_look.h"
#include "app/program_art.h"
#include "protocol/control_id.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStringListModel>

#include <algorithm>

namespace veskar {

using layout::twipRect;

QScrollArea* VESKAR24form::buildScrolledClient(bool across, bool down) {
    // The grid, and the output column beside it, wherever the layout puts it.
    QRect grid;
    for (const CrosspointBox* box : m_page->controls().boxes())
        grid |= box->geometry();
    QRect outputs;
    for (int r = ChannelsPerSide; r < NameCount; ++r)
        outputs |= m_page->controls().name(r)->geometry() | m_page->controls().gain(r)->geometry();
    const QSize client = m_page->size();
    FrozenPaneArea::Areas areas;
    // Everything above the grid and the column: the connection bar, the
    // input names and their gain lists.
    // The connection bar, between its two lines, stays whole in view.
    areas.bar = QRect(0, 0, client.width(), layout::bar::BottomLine.bottom() + 1);
    areas.barKeep = layout::bar::AddressLabel.united(layout::bar::Status);
    areas.rows = QRect(0, areas.bar.bottom() + 1, client.width(),
                       std::min(grid.top(), outputs.top()) - areas.bar.bottom() - 1);
    // The column reaches the client's edge, so nothing scrolls in beside it.
    // On the left it reaches the grid, so a protected output's padlock
    // beside its gain list stays with it.
    areas.column =
        outputs.center().x() < grid.center().x()
            ? QRect(0, 0, std::max(outputs.right() + 1, grid.left() - 1), client.height())
            : QRect(outputs.left(), 0, client.width() - outputs.left(), client.height());
    // The column's caption, between the input names and the column.
    areas.corner = QRect(QPoint(areas.column.left(), Label8->geometry().top() - 4),
                         QPoint(areas.column.right(), areas.rows.bottom()));
    auto* scroll = new FrozenPaneArea(takeCentralWidget(), areas, this);
    // A box comes into view with its input's and its output's headers.
    scroll->setCompanions([this](QWidget* widget) {
        std::vector<QWidget*> headers;
        const auto& boxes = m_page->controls().boxes();
        const auto box = std::find(boxes.begin(), boxes.end(), widget);
        if (box == boxes.end())
            return headers;
        const int k = static_cast<int>(box - boxes.begin());
        for (const int n : {crosspointInput(k) - 1, ChannelsPerSide + crosspointOutput(k) - 1}) {
            headers.push_back(m_page->controls().name(n));
            headers.push_back(m_page->controls().gain(n));
        }
        return headers;
    });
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
    void (VESKAR24form::*handler)();
};

} // namespace

void VESKAR24form::buildMenus() {
    QMenuBar* bar = menuBar();
    File = bar->addMenu(QStringLiteral("&File"));
    File->setObjectName(QStringLiteral("File"));
    // Every File item waits for the device's routing: the items this list
    // makes are the ones setFileMenuEnabled() turns on and off.
    const FileItem items[] = {
        {&VESKAR24form::Open, "Open", QStringLiteral("&Load Preset with IP addr"),
         QKeySequence(Qt::CTRL | Qt::Key_O), &VESKAR24form::loadPresetWithAddress},
        {&VESKAR24form::Open1, "Open1", QStringLiteral("Load Preset &without IP addr"),
         QKeySequence(), &VESKAR24form::loadPresetWithoutAddress},
        {&VESKAR24form::Save, "Save", QStringLiteral("&Save Preset"),
         QKeySequence(Qt::CTRL | Qt::Key_S), &VESKAR24form::savePreset},
        {&VESKAR24form::Refresh, "Refresh", QStringLiteral("&Refresh from Device"),
         QKeySequence(Qt::Key_F5), &VESKAR24form::refreshFromDevice},
        {&VESKAR24form::Compare, "Compare", QStringLiteral("&Compare with Preset\u2026"),
         QKeySequence(), &VESKAR24form::compareWithPreset},
        {&VESKAR24form::RecallChanges, "RecallChanges",
         QStringLiteral("Recall Changes &Only\u2026"),
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), &VESKAR24form::recallChangesOnly},
    };
    for (const FileItem& item : items) {
        QAction* action = File->addAction(item.caption);
        action->setObjectName(QLatin1String(item.name));
        if (!item.keys.isEmpty())
            action->setShortcut(item.keys);
        connect(action, &QAction::triggered, this, item.handler);
        this->*item.action = action;
        m_fileActions << action;
    }
    addActions(m_fileActions);
    About = bar->addAction(QStringLiteral("&About"));
    About->setObjectName(QStringLiteral("About"));
    Help = bar->addAction(QStringLiteral("&Help"));
    Help->setObjectName(QStringLiteral("Help"));
}

} // namespace veskar
