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

void VESKAR24form::buildConnectionBar(QWidget* client) {
    makeLine(client, "Line1", layout::bar::TopLine);
    IP = makeLabel(client, "IP", QStringLiteral("IP address"), layout::bar::AddressLabel, 12,
                   Qt::AlignRight);
    txtHost = makeTextBox(client, "txtHost", QString::fromLatin1(DefaultHost), layout::bar::Address,
                          9.75);
    Label2 = makeLabel(client, "Label2", QStringLiteral("Port"), layout::bar::PortLabel, 12,
                       Qt::AlignLeft);
    txtPort = makeTextBox(client, "txtPort", QStringLiteral("10001"), layout::bar::Port, 9.75);
    txtPort->setReadOnly(true);
    cmdConnect =
        makeButton(client, "cmdConnect", QStringLiteral("&Connect"), layout::bar::Connect, 9.75);
    txtHost->setAccessibleName(QStringLiteral("IP address"));
    txtPort->setAccessibleName(QStringLiteral("Port"));
    cmdConnect->setAccessibleName(QStringLiteral("Connect"));
    Label1 = makeLabel(client, "Label1", QStringLiteral("Status"), layout::bar::StatusLabel, 12,
                       Qt::AlignLeft);
    Label3 = makeLabel(client, "Label3", QStringLiteral("Not Connected"), layout::bar::Status, 9.75,
                       Qt::AlignHCenter);
    Label3->setAccessibleDescription(QStringLiteral("Connection status"));
    Label3->setFrameShape(QFrame::Box);
    Label3->setLineWidth(1);
    QPalette white = Label3->palette();
    white.setColor(QPalette::Window, Qt::white);
    Label3->setPalette(white);
    Label3->setAutoFillBackground(true);
    Image1 = new QLabel(client);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(layout::bar::Logo);
    Image1->setPixmap(logoPicture());
    makeLine(client, "Line6", layout::bar::BottomLine);
}

void VESKAR24form::buildMatrix(QWidget* client) {
    Label9 = makeLabel(client, "Label9", QStringLiteral("Inputs"), twipRect(8220, 900, 945, 405),
                       13.5, Qt::AlignHCenter);
    Label8 = makeLabel(client, "Label8", QStringLiteral("Outputs"), twipRect(150, 2100, 945, 375),
                       13.5, Qt::AlignHCenter);

    for (int c = 0; c < ChannelsPerSide; ++c)
        makeLine(client, "LeaderLine", layout::leaderLineRect(c));

    m_controls.buildNames(client);

    QStringList entries;
    for (const auto& text : gainEntryTexts())
        entries << QString::fromStdString(text);
    // The 48 lists hold the same 25 entries: one model serves them all, each
    // list keeping its own selection.
    m_controls.buildGains(client, new QStringListModel(entries, this));

    for (int n = 0; n < NameCount; ++n)
        refreshTooltips(n);

    // Left of the caption "Inputs", above the input names, where the restore
    // bar covers it while it waits: what the last step did, or how far the
    // one under way has come.
    NoteLine = new QLabel(client);
    NoteLine->setObjectName(QStringLiteral("NoteLine"));
    NoteLine->setGeometry(twipRect(120, 930, 7950, 330));
    NoteLine->setTextFormat(Qt::PlainText);
    NoteLine->setAccessibleName(QStringLiteral("Note"));
    NoteLine->hide();

    Text4 = makeTextBox(client, "Text4", QStringLiteral("Loading and sending to VESKAR24"),
                        twipRect(6780, 3240, 4515, 495), 13.5);
    Text4->setReadOnly(true);
    Text4->setFocusPolicy(Qt::NoFocus);
    paintGreyBox(Text4);
    Text4->hide();
}

void VESKAR24form::buildHiddenStrip(QWidget* client) {
    // Below the client area: kept for what it holds, never seen, so never
    // given the focus either.
    Command5 = makeButton(client, "Command5", QStringLiteral("Clear"),
                          twipRect(3960, 10170, 1215, 495), 9.75);
    Command4 = makeButton(client, "Command4", QStringLiteral("Clear"),
                          twipRect(7380, 10230, 1215, 495), 9.75);
    Text1 = makeTextBox(client, "Text1", QString(), twipRect(2880, 10770, 3255, 1185), 8.25);
    Text2 = makeTextBox(client, "Text2", QString(), twipRect(6540, 10800, 2865, 1365), 8.25);
    for (QWidget* hidden : std::initializer_list<QWidget*>{Command5, Command4, Text1, Text2})
        hidden->setFocusPolicy(Qt::NoFocus);
}

QScrollArea* VESKAR24form::buildScrolledClient(bool across, bool down) {
    // The grid, and the output column beside it, wherever the layout puts it.
    QRect grid;
    for (const CrosspointBox* box : m_controls.boxes())
        grid |= box->geometry();
    QRect outputs;
    for (int r = ChannelsPerSide; r < NameCount; ++r)
        outputs |= m_controls.name(r)->geometry() | m_controls.gain(r)->geometry();
    const QSize client = m_client->size();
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
        const auto& boxes = m_controls.boxes();
        const auto box = std::find(boxes.begin(), boxes.end(), widget);
        if (box == boxes.end())
            return headers;
        const int k = static_cast<int>(box - boxes.begin());
        for (const int n : {crosspointInput(k) - 1, ChannelsPerSide + crosspointOutput(k) - 1}) {
            headers.push_back(m_controls.name(n));
            headers.push_back(m_controls.gain(n));
        }
        return headers;
    });
    // Only a direction that does not fit scrolls, and only it has a bar.
    scroll->setHorizontalScrollBarPolicy(across ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(down ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    return scroll;
}

void VESKAR24form::setTabOrders() {
    // Reading order: the connection bar, the input names and gains, each
    // output's name and gain, then the grid, which is one stop. The boxes were
    // made first, so the grid closes the cycle.
    QWidget* previous = m_controls.box(CrosspointCount - 1);
    const auto next = [&previous](QWidget* widget) {
        setTabOrder(previous, widget);
        previous = widget;
    };
    next(txtHost);
    next(txtPort);
    next(cmdConnect);
    for (int c = 0; c < ChannelsPerSide; ++c)
        next(m_controls.name(c));
    for (int c = 0; c < ChannelsPerSide; ++c)
        next(m_controls.gain(c));
    for (int r = ChannelsPerSide; r < NameCount; ++r) {
        next(m_controls.name(r));
        next(m_controls.gain(r));
    }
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

void VESKAR24form::refreshTooltips(int n) {
    // A name longer than its box is read whole in the tooltip.
    QLineEdit* name = m_controls.name(n);
    name->setToolTip(name->text());
    m_controls.gain(n)->setTip(QStringLiteral("%1 %2 gain").arg(sideWord(n), name->text()));
    for (int i = 0; i < ChannelsPerSide; ++i) {
        const int k = n < ChannelsPerSide ? crosspointIndex(n + 1, i + 1)
                                          : crosspointIndex(i + 1, n - ChannelsPerSide + 1);
        refreshCrosspointTooltip(k);
    }
}

namespace {

// A point in a 24 by 24 grid is easier to find by its channel names; one the
// device has not confirmed says so on a line of its own.
QString crosspointTip(const MatrixControls& controls, int k, bool pending) {
    const QString& input = controls.name(crosspointInput(k) - 1)->text();
    const QString& output = controls.name(crosspointOutput(k) - 1 + ChannelsPerSide)->text();
    static const QString Arrow = QStringLiteral(" \u2192 ");
    static const QString PendingLine = QStringLiteral("\n(") + PendingTip + QLatin1Char(')');
    QString tip;
    tip.reserve(input.size() + Arrow.size() + output.size() + (pending ? PendingLine.size() : 0));
    tip.append(input).append(Arrow).append(output);
    if (pending)
        tip.append(PendingLine);
    return tip;
}

} // namespace

void VESKAR24form::refreshCrosspointTooltip(int k) {
    CrosspointBox* box = m_controls.box(k);
    if (!box)
        return;
    box->setToolTip(crosspointTip(m_controls, k,
                                  m_link.pending().isPending(PendingChanges::crosspointItem(k))));
    const QString& input = m_controls.name(crosspointInput(k) - 1)->text();
    const QString& output = m_controls.name(crosspointOutput(k) - 1 + ChannelsPerSide)->text();
    box->setSpokenName(QStringLiteral("Input %1 to Output %2").arg(input, output));
}

void VESKAR24form::showPending(int item, bool pending) {
    const ControlId control = *ControlId::fromItem(item);
    if (!control.isGain()) {
        // Called twice for every change sent, as it goes and as it is
        // answered: only the tip follows the pending look, not the spoken name.
        CrosspointBox* box = m_controls.box(item);
        box->setPending(pending);
        box->setToolTip(crosspointTip(m_controls, item, pending));
    } else {
        m_controls.gain(control.gainSelector())->setPending(pending);
    }
}

bool VESKAR24form::isShownPending(int item) const {
    const ControlId control = *ControlId::fromItem(item);
    if (!control.isGain())
        return m_controls.box(item)->isPending();
    return m_controls.gain(control.gainSelector())->isPending();
}

} // namespace veskar
