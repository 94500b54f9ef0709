#include "app/help_dialog.h"

#include "app/layout_geometry.h"
#include "app/panel_fonts.h"
#include "app/screen_fit.h"
#include "app/window_placement.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>

#include <algorithm>
#include <numeric>

namespace veskar {

namespace {
// By label index; label 12 stands above label 11.
const std::array<const char*, 13> Lines = {
    "The VESKAR24 switcher program will remain greyed out until it is connected to a VESKAR24.",
    "First you need to establish the IP address of the connected VESKAR24. This can be found by "
    "either checking the 'connected devices' list on your router or by downloading a program",
    "that discovers network modules on your network; the supplier of the VESKAR24's network module "
    "offers one on its own web site.",
    "When the program is run it will search for the control port and display its IP address. The "
    "VESKAR24 is supplied with the control port running DCHP. The IP address may be changed",
    "as required on the module's web configuration page, which the discovery program opens for "
    "you. "
    "Type the IP address into the IP address box. The port number is fixed at 10001.",
    "Now click the 'Connect' button. On sucessful connection the text box will show 'Connected', "
    "the controls will no longer be greyed out and the program will automatically load and",
    "display the connected VESKAR24 settings. If connection is unsucessful double check the IP "
    "address and connections to your network.",
    "It is now possible to change crosspoints and levels live, as you change them on the screen "
    "the "
    "settings will be automatically send to the VESKAR24.",
    "Settings (or 'Presets') may be saved to your disk drive for later use using the 'files' "
    "dropdown menu. When loading presets it is possible to load either with or without the IP "
    "address",
    "that was set at the time of saving. If you load with IP address it will overwrite the current "
    "setting if it is different. When a preset is loaded in, settings will be shown on the screen "
    "and also",
    "sent automatically to the VESKAR24, overwriting the current VESKAR24 settings. ",
    "The commands the VESKAR24 understands are described in the manual of its command-line "
    "interface, which its maker publishes.",
    "Click on the input and output port names to change them as required. These names will be "
    "loaded and saved with the presets. They are not sent to the VESKAR24.",
};
// The second page, in the order an operator meets it.
const char* const More =
    "<h3>Keyboard</h3>"
    "<p>Tab and Shift+Tab go through the address, Connect, the names and gains, then the grid. "
    "In the grid the arrow keys move, Home/End and Page Up/Page Down jump to the edges, Space "
    "switches a crosspoint. Ctrl+O loads a preset, Ctrl+S saves one, Ctrl+Shift+O recalls only "
    "the changes, F5 reads the device again, Ctrl+Q closes the panel.</p>"
    "<h3>Scenes</h3>"
    "<p>View &gt; Scenes (Ctrl+Shift+E) lists the presets of a folder. Go, Space or Enter in the "
    "list recalls the selected scene's changes only, in the safe order, and selects the next "
    "one: one key per cue. A Go while a cue runs is ignored; a broken scene is refused and "
    "passed. Progress and results show on the note line above the grid.</p>"
    "<h3>Undo and protected outputs</h3>"
    "<p>Edit &gt; Undo (Ctrl+Z) takes back the last step the device confirmed; Redo is "
    "Ctrl+Shift+Z or Ctrl+Y. Ctrl+L (or right-click an output's name) protects an output: "
    "nothing changes its routes or its gain until it is unprotected.</p>"
    "<h3>Follow and Reconnect</h3>"
    "<p>Device &gt; Follow Device reads the device every 2 seconds while the link is idle and "
    "shows what someone else changed. Device &gt; Reconnect Automatically connects again after "
    "a loss; the status says Reconnecting\u2026 and the loss message closes once the device is "
    "back. After a restart, a bar above the grid offers the last known setting: Differences "
    "lists it, Restore sends it, Keep leaves the device as it is.</p>"
    "<h3>Remote control</h3>"
    "<p>Device &gt; Remote Control lets a show-control system send OSC over UDP: scenes, "
    "crosspoints, gains and undo. It is off until turned on, and listens on this computer only "
    "unless All networks is chosen.</p>"
    "<h3>veskar24ctl</h3>"
    "<p>The command <tt>veskar24ctl</tt> drives the device from a script or a terminal: "
    "status, routes, gains, presets, recall of changes only and differences. "
    "<tt>veskar24ctl --help</tt> lists its commands.</p>";

constexpr std::array<int, 13> Tops = {120,  420,  660,  900,  1140, 1560, 1800,
                                      2100, 2400, 2640, 2880, 3720, 3180};
} // namespace

QString HelpDialog::lineText(int label) {
    return QString::fromUtf8(Lines.at(static_cast<std::size_t>(label)));
}

int HelpDialog::lineTop(int label) {
    return Tops.at(static_cast<std::size_t>(label));
}

HelpDialog::HelpDialog(const QIcon& icon)
    // A plain window without a parent: a tool window, or one with a parent,
    // would be kept in front of the main window. It stays out of the task bar
    // by a hint of its own (showEvent).
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    installPanelFonts();
    setObjectName(QStringLiteral("Dialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("VESKAR24 Switcher Help"));
    setWindowIcon(icon);
    setFont(panelFont(8.25));
    setFixedSize(layout::HelpClientSize);
    // Its own place on the screen, not centred on the main window.
    setGeometry(QRect(QPoint(layout::px(2760), layout::px(3750)), layout::HelpClientSize));

    const QFont font = panelFont(9.75);
    for (int i = 0; i < 13; ++i) {
        auto* label = new QLabel(lineText(i), this);
        label->setObjectName(QStringLiteral("Label1"));
        label->setFont(font);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setGeometry(layout::twipRect(60, lineTop(i), i == 0 ? 8595 : 15975, 255));
        Label1[static_cast<std::size_t>(i)] = label;
    }
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(layout::twipRect(7380, 4200, 1215, 375));
    OKButton->setDefault(true);
    OKButton->setFocus();
    connect(OKButton, &QPushButton::clicked, this, &QWidget::hide);
    MoreButton = new QPushButton(QStringLiteral("&More\u2026"), this);
    MoreButton->setObjectName(QStringLiteral("MoreButton"));
    MoreButton->setAccessibleName(QStringLiteral("More help"));
    MoreButton->setGeometry(OKButton->geometry().translated(OKButton->width() + 16, 0));
    MorePage = new QTextBrowser(this);
    MorePage->setObjectName(QStringLiteral("MorePage"));
    MorePage->setAccessibleName(QStringLiteral("More help"));
    MorePage->setHtml(QString::fromUtf8(More));
    MorePage->setOpenLinks(false);
    MorePage->hide();
    connect(MoreButton, &QPushButton::clicked, this, [this] { showMore(MorePage->isHidden()); });
    fitToScreen();
}

void HelpDialog::showMore(bool more) {
    for (QLabel* label : Label1)
        label->setVisible(!more);
    // Above the buttons, the whole width; it scrolls where the window is small.
    MorePage->setGeometry(4, 4, width() - 8, OKButton->geometry().top() - 12);
    MorePage->setVisible(more);
    MoreButton->setText(more ? QStringLiteral("&Back") : QStringLiteral("&More\u2026"));
}

void HelpDialog::fitToScreen() {
    const QScreen* shown = screen();
    if (!shown)
        return;
    const QRect available = shown->availableGeometry();
    const int room = available.width() - FrameAllowance.width();
    if (width() > room) {
        // Too narrow a screen: the lines wrap, each keeping its place in the
        // reading order, what lies below moving down as a line takes two.
        const int narrow = std::max(room, 320);
        std::array<int, 13> order{};
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [](int a, int b) { return lineTop(a) < lineTop(b); });
        int grown = 0;
        for (const int i : order) {
            QLabel* label = Label1[static_cast<std::size_t>(i)];
            const QRect was = label->geometry();
            label->setWordWrap(true);
            const int wide = std::min(was.width(), narrow - 2 * was.left());
            const int high = std::max(was.height(), label->heightForWidth(wide));
            label->setGeometry(was.left(), was.top() + grown, wide, high);
            // A wrapped line fills its label: a little room before the next.
            if (high > was.height())
                grown += high - was.height() + 2;
        }
        const QRect ok = OKButton->geometry();
        OKButton->move((narrow - ok.width()) / 2, ok.top() + grown);
        MoreButton->move(OKButton->geometry().right() + 17, OKButton->y());
        setFixedSize(narrow, height() + grown);
    }
    // Its own place, moved only as far as it takes to be seen whole.
    move(withinArea(pos(), size() + FrameAllowance, available));
}

void HelpDialog::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    keepOutOfTaskbar(this);
    if (!m_placed) {
        m_placed = true;
        placeFrameOnceShown(this, pos());
    }
}

} // namespace veskar
