// Builds the controls of a device's page at their fixed places.
#include "app/device_page.h"

#include "app/control_makers.h"
#include "app/crosspoint_grid.h"
#include "app/gain_list.h"
#include "app/layout_geometry.h"
#include "app/leader_lines.h"
#include "app/pending_look.h"
#include "app/program_art.h"
#include "app/undo_keys.h"
#include "control/device_controller.h"
#include "link/device_link.h"
#include "protocol/control_id.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringListModel>

#include <utility>

namespace veskar {

using layout::twipRect;

void DevicePage::build() {
    setObjectName(QStringLiteral("client"));
    setFixedSize(layout::ClientSize);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(240, 240, 240));
    setPalette(grey);
    setAutoFillBackground(true);
    // The grid needs no font: built first, it gives the font list time to load.
    m_controls.buildCrosspoints(this);
    buildConnectionBar();
    buildMatrix();
    buildHiddenStrip();
    setTabOrders();
    buildDeviceOptions();
    m_undoKeys = new UndoKeys(this);
    m_undoKeys->watch(txtHost);
    if (m_shown)
        buildChannels();
}

void DevicePage::buildConnectionBar() {
    makeLine(this, "Line1", layout::bar::TopLine);
    IP = makeLabel(this, "IP", QStringLiteral("IP address"), layout::bar::AddressLabel, 12,
                   Qt::AlignRight);
    txtHost =
        makeTextBox(this, "txtHost", QString::fromLatin1(DefaultHost), layout::bar::Address, 9.75);
    Label2 = makeLabel(this, "Label2", QStringLiteral("Port"), layout::bar::PortLabel, 12,
                       Qt::AlignLeft);
    txtPort = makeTextBox(this, "txtPort", QStringLiteral("10001"), layout::bar::Port, 9.75);
    txtPort->setReadOnly(true);
    cmdConnect =
        makeButton(this, "cmdConnect", QStringLiteral("&Connect"), layout::bar::Connect, 9.75);
    txtHost->setAccessibleName(QStringLiteral("IP address"));
    txtPort->setAccessibleName(QStringLiteral("Port"));
    cmdConnect->setAccessibleName(QStringLiteral("Connect"));
    Label1 = makeLabel(this, "Label1", QStringLiteral("Status"), layout::bar::StatusLabel, 12,
                       Qt::AlignLeft);
    Label3 = makeLabel(this, "Label3", QStringLiteral("Not Connected"), layout::bar::Status, 9.75,
                       Qt::AlignHCenter);
    Label3->setAccessibleDescription(QStringLiteral("Connection status"));
    Label3->setFrameShape(QFrame::Box);
    Label3->setLineWidth(1);
    QPalette white = Label3->palette();
    white.setColor(QPalette::Window, Qt::white);
    Label3->setPalette(white);
    Label3->setAutoFillBackground(true);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(layout::bar::Logo);
    Image1->setPixmap(logoPicture());
    makeLine(this, "Line6", layout::bar::BottomLine);
}

void DevicePage::buildMatrix() {
    Label9 = makeLabel(this, "Label9", QStringLiteral("Inputs"), twipRect(8220, 900, 945, 405),
                       13.5, Qt::AlignHCenter);
    Label8 = makeLabel(this, "Label8", QStringLiteral("Outputs"), twipRect(150, 2100, 945, 375),
                       13.5, Qt::AlignHCenter);

    std::vector<QRect> leaders;
    for (int c = 0; c < ChannelsPerSide; ++c)
        leaders.push_back(layout::leaderLineRect(c));
    new LeaderLines(leaders, this);

    // Left of the caption "Inputs", above the input names, where the restore
    // bar covers it while it waits: what the last step did, or how far the
    // one under way has come.
    NoteLine = new NoteLabel(this);
    NoteLine->setObjectName(QStringLiteral("NoteLine"));
    NoteLine->setGeometry(twipRect(120, 930, 7950, 330));
    NoteLine->setAccessibleName(QStringLiteral("Note"));
    NoteLine->hide();

    Text4 = makeTextBox(this, "Text4", QStringLiteral("Loading and sending to VESKAR24"),
                        twipRect(6780, 3240, 4515, 495), 13.5);
    Text4->setReadOnly(true);
    Text4->setFocusPolicy(Qt::NoFocus);
    paintGreyBox(Text4);
    Text4->hide();
}

void DevicePage::buildChannels() {
    if (!m_gainEntries) {
        QStringList entries;
        for (const auto& text : gainEntryTexts())
            entries << QString::fromStdString(text);
        // The 48 lists hold the same 25 entries: one model serves them all,
        // each list keeping its own selection.
        m_gainEntries = new QStringListModel(entries, this);
    }
    m_controls.buildNames(this);
    m_controls.buildGains(this, m_gainEntries);
    for (int n = 0; n < NameCount; ++n) {
        QLineEdit* name = m_controls.name(n);
        name->stackUnder(NoteLine);
        place(name);
        refreshTooltips(n);
        connect(name, &QLineEdit::textChanged, this, [this, n] { refreshTooltips(n); });
        // Left, a long name shows its start again.
        connect(name, &QLineEdit::editingFinished, name, [name] { name->setCursorPosition(0); });
        m_undoKeys->watch(name);
    }
    for (GainList* list : m_controls.gains()) {
        list->stackUnder(NoteLine);
        place(list);
    }
    setChannelTabOrders();
    if (m_control)
        wireProtectMenus();
    if (m_focusLeftChannel)
        m_focusLeft = channelWidget(*std::exchange(m_focusLeftChannel, std::nullopt));
    if (m_focusMovedToChannel)
        m_focusMovedTo = channelWidget(*std::exchange(m_focusMovedToChannel, std::nullopt));
}

void DevicePage::place(QWidget* control) {
    // On a screen too small for the page, its headers lie in the panes of
    // the window that scrolls it.
    for (QWidget* up = parentWidget(); up; up = up->parentWidget())
        if (auto* panes = dynamic_cast<FrozenPaneArea*>(up)) {
            panes->adopt(control);
            return;
        }
}

std::optional<DevicePage::Channel> DevicePage::channelOf(const QWidget* widget) const {
    for (int n = 0; n < NameCount && widget && m_controls.hasChannels(); ++n) {
        if (widget == m_controls.name(n))
            return Channel{false, n};
        if (widget == m_controls.gain(n))
            return Channel{true, n};
    }
    return std::nullopt;
}

QWidget* DevicePage::channelWidget(const Channel& channel) const {
    if (channel.isGain)
        return m_controls.gain(channel.index);
    return m_controls.name(channel.index);
}

QWidget* DevicePage::keptFocus() const {
    if (m_channelFocus && m_controls.hasChannels())
        return channelWidget(*m_channelFocus);
    return focusWidget();
}

void DevicePage::dropChannels() {
    if (!m_controls.hasChannels())
        return;
    // The window's focus: where the page scrolls, its headers lie in panes
    // of the window outside it.
    m_channelFocus = channelOf(window()->focusWidget());
    // A name typed into and not yet taken by a step of the device keeps its
    // box, whose Ctrl+Z takes the typing back when the operator returns.
    if (channelOf(m_undoKeys->editing()))
        return;
    // A list a loss greyed gets the focus back on reconnecting, made again,
    // from where the focus went.
    m_focusLeftChannel = channelOf(m_focusLeft);
    m_focusMovedToChannel = channelOf(m_focusMovedTo);
    m_controls.dropChannels();
}

void DevicePage::buildHiddenStrip() {
    // Below the client area: kept for what it holds, never seen, so never
    // given the focus either.
    Command5 = makeButton(this, "Command5", QStringLiteral("Clear"),
                          twipRect(3960, 10170, 1215, 495), 9.75);
    Command4 = makeButton(this, "Command4", QStringLiteral("Clear"),
                          twipRect(7380, 10230, 1215, 495), 9.75);
    Text1 = makeTextBox(this, "Text1", QString(), twipRect(2880, 10770, 3255, 1185), 8.25);
    Text2 = makeTextBox(this, "Text2", QString(), twipRect(6540, 10800, 2865, 1365), 8.25);
    for (QWidget* hidden : std::initializer_list<QWidget*>{Command5, Command4, Text1, Text2})
        hidden->setFocusPolicy(Qt::NoFocus);
}

void DevicePage::setTabOrders() {
    // Reading order: the connection bar, the input names and gains, each
    // output's name and gain, then the grid, which is one stop. The grid was
    // made first, so it closes the cycle.
    QWidget* previous = m_controls.grid();
    const auto next = [&previous](QWidget* widget) {
        setTabOrder(previous, widget);
        previous = widget;
    };
    next(txtHost);
    next(txtPort);
    next(cmdConnect);
}

void DevicePage::setChannelTabOrders() {
    QWidget* previous = cmdConnect;
    const auto next = [&previous](QWidget* widget) {
        setTabOrder(previous, widget);
        previous = widget;
    };
    for (int c = 0; c < ChannelsPerSide; ++c)
        next(m_controls.name(c));
    for (int c = 0; c < ChannelsPerSide; ++c)
        next(m_controls.gain(c));
    for (int r = ChannelsPerSide; r < NameCount; ++r) {
        next(m_controls.name(r));
        next(m_controls.gain(r));
    }
}

void DevicePage::refreshTooltips(int n) {
    // A name longer than its box is read whole in the tooltip.
    QLineEdit* name = m_controls.name(n);
    if (!name)
        return;
    name->setToolTip(name->text());
    m_controls.gain(n)->setTip(QStringLiteral("%1 %2 gain").arg(sideWord(n), name->text()));
    // A crosspoint's tip and spoken name are made from the model when asked.
}

void DevicePage::showPending(int item, bool pending) {
    m_controls.model().setPending(item, pending);
    const ControlId control = *ControlId::fromItem(item);
    if (!control.isGain())
        return;
    if (GainList* list = m_controls.gain(control.gainSelector()))
        list->setPending(pending);
}

bool DevicePage::isShownPending(int item) const {
    const ControlId control = *ControlId::fromItem(item);
    const GainList* list = control.isGain() ? m_controls.gain(control.gainSelector()) : nullptr;
    // A list out of view shows the model's look when it is made.
    return list ? list->isPending() : m_controls.model().isPending(item);
}

} // namespace veskar
