/*
 * Builds the help window: thirteen fixed lines of text, each a label at its own twip place, an OK
 * button that hides the window, and a More button that swaps the labels for a scrolling rich-text
 * page of further help. The text and the tops are two arrays indexed by label, read through
 * lineText() and lineTop(). Once every control is made, fitToScreen() rewraps the lines on a
 * narrow screen and moves the window just far enough to be seen whole. showEvent() keeps it out of
 * the task bar each time it is shown and places its frame once, on the first show.
 */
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
    "the changes, F5 reads the device again, Ctrl+P prints the patch sheet, Ctrl+Q closes the "
    "panel.</p>"
    "<h3>Names, patch sheets and two presets</h3>"
    "<p>File &gt; Export Names\u2026 writes the 48 names as a CSV file a spreadsheet opens "
    "(kind,channel,token,name); Import Names\u2026 reads one back. A file with a fault (an "
    "unknown channel, a channel twice, a control character, a name too long) is refused with "
    "its line number and no name changes. Names need no device. File &gt; Export Patch "
    "Sheet\u2026 writes a PDF for the stage crew, with the routing, the routes of each output, "
    "every gain in dB and every name, and Print\u2026 prints the same; both wait for the "
    "device's report, so the sheet is what is on stage. File &gt; Compare Two Presets\u2026 "
    "asks for two preset files and shows how they differ side by side, without a device.</p>"
    "<h3>Preparing a show without a device</h3>"
    "<p>File &gt; Open Preset for Editing… (Ctrl+E) opens a preset on a tab of its own, "
    "“Offline: show.vsk”, at any time: the same grid, gains and names, with no device "
    "and nothing ever sent. Undo and Redo take back its changes; File &gt; Save Preset (Ctrl+S) "
    "writes the whole file where it was opened, the old one kept if the write fails. File &gt; "
    "Send to Device… recalls it on a connected device as Recall Changes Only does: only "
    "what differs, in the safe order, protected outputs kept. File &gt; Close Preset (Ctrl+W) "
    "closes it; with changes not saved it asks first, as closing the panel does. While it is "
    "shown, Export and Import Names, Export Patch Sheet and Print act on it.</p>"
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
    "<h3>Several devices</h3>"
    "<p>Device &gt; Add Device\u2026 adds a device with a short name and a page of its own; "
    "Ctrl+1 to Ctrl+9 and Ctrl+Tab switch pages. The strip below the grid shows what each "
    "device is doing; a click on one shows its page. A page's address changes only by "
    "Device &gt; Edit Device\u2026. Follow Device and Reconnect Automatically are each "
    "device's own. A scene may be a folder with a preset per device: a preset goes to the "
    "device whose address is on its first line, or whose name its file name holds as a word "
    "(\u201cAct 2 - Stage.vsk\u201d). Go plays every device at once; one not connected or "
    "busy is skipped, and the note names it.</p>"
    "<h3>Remote control</h3>"
    "<p>Device &gt; Remote Control lets a show-control system send OSC over UDP: scenes, "
    "crosspoints, gains and undo. It is off until turned on, and listens on this computer only "
    "unless All networks is chosen.</p>"
    "<h3>veskar24ctl</h3>"
    "<p>The command <tt>veskar24ctl</tt> drives the device from a script or a terminal: "
    "status, routes, gains, presets, recall of changes only and differences. "
    "<tt>veskar24ctl --help</tt> lists its commands.</p>";

// Each label's top, at the same index as Lines. The list is not in reading order (entries 11 and
// 12), so code that walks the lines top to bottom sorts them by lineTop() first.
constexpr std::array<int, 13> Tops = {120,  420,  660,  900,  1140, 1560, 1800,
                                      2100, 2400, 2640, 2880, 3720, 3180};
} // namespace

// at() bounds-checks the index: a label outside 0 to 12 throws std::out_of_range rather than
// reading past the array.
QString HelpDialog::lineText(int label) {
    return QString::fromUtf8(Lines.at(static_cast<std::size_t>(label)));
}

// Bounds-checked as lineText() is; the value is in twips, turned into pixels only by the layout
// helpers.
int HelpDialog::lineTop(int label) {
    return Tops.at(static_cast<std::size_t>(label));
}

// The order matters: fonts before any panelFont() call, the labels and buttons before
// fitToScreen(), which measures and moves them.
HelpDialog::HelpDialog(const QIcon& icon)
    // A plain window without a parent: a tool window, or one with a parent,
    // would be kept in front of the main window. It stays out of the task bar
    // by a hint of its own (showEvent).
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    // Comes before the panelFont() calls below, which give the window and the labels their fonts.
    installPanelFonts();
    setObjectName(QStringLiteral("Dialog"));
    // Closing deletes the window; the OK button only hides it, so OK leaves the object alive to be
    // shown again.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("VESKAR24 Switcher Help"));
    setWindowIcon(icon);
    setFont(panelFont(8.25));
    // A fixed size sets the minimum and maximum alike, so the operator cannot resize it;
    // fitToScreen() may later fix a different size.
    setFixedSize(layout::HelpClientSize);
    // Its own place on the screen, not centred on the main window.
    setGeometry(QRect(QPoint(layout::px(2760), layout::px(3750)), layout::HelpClientSize));

    const QFont font = panelFont(9.75);
    // Label 0 is narrower than the rest (8595 against 15975 twips); each label is kept in Label1
    // by index so showMore() and fitToScreen() can reach it.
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
    // Enter presses OK, and the focus it takes here applies once the window is active.
    OKButton->setDefault(true);
    OKButton->setFocus();
    // hide() rather than close(): the window keeps its state, including whether the More page is
    // showing.
    connect(OKButton, &QPushButton::clicked, this, &QWidget::hide);
    // The ampersand makes Alt+M press it.
    MoreButton = new QPushButton(QStringLiteral("&More\u2026"), this);
    MoreButton->setObjectName(QStringLiteral("MoreButton"));
    MoreButton->setAccessibleName(QStringLiteral("More help"));
    // Same size as OK, with a 16-pixel gap: OK at x 100 and 81 wide puts More at x 197.
    MoreButton->setGeometry(OKButton->geometry().translated(OKButton->width() + 16, 0));
    MorePage = new QTextBrowser(this);
    MorePage->setObjectName(QStringLiteral("MorePage"));
    // The page shares the button's accessible name, so a screen reader calls both the same thing.
    MorePage->setAccessibleName(QStringLiteral("More help"));
    MorePage->setHtml(QString::fromUtf8(More));
    // A clicked link then does not replace the page's text.
    MorePage->setOpenLinks(false);
    MorePage->hide();
    // Toggles: with the page hidden it is shown, with it shown the labels come back.
    connect(MoreButton, &QPushButton::clicked, this, [this] { showMore(MorePage->isHidden()); });
    // Last, because it reads and moves the labels and buttons made above.
    fitToScreen();
}

// The page's geometry is taken from the current width and OK's top each time, so it still fits
// after fitToScreen() has narrowed the window and moved OK down: a width of 500 with OK at 300
// gives a page at 4,4 of 492 by 288.
void HelpDialog::showMore(bool more) {
    for (QLabel* label : Label1)
        label->setVisible(!more);
    // Above the buttons, the whole width; it scrolls where the window is small.
    MorePage->setGeometry(4, 4, width() - 8, OKButton->geometry().top() - 12);
    MorePage->setVisible(more);
    MoreButton->setText(more ? QStringLiteral("&Back") : QStringLiteral("&More\u2026"));
}

// Without a screen the window keeps its size and place.
void HelpDialog::fitToScreen() {
    const QScreen* shown = screen();
    if (!shown)
        return;
    const QRect available = shown->availableGeometry();
    // The width left once the window frame's allowance is taken from the screen's available width.
    const int room = available.width() - FrameAllowance.width();
    if (width() > room) {
        // Too narrow a screen: the lines wrap, each keeping its place in the
        // reading order, what lies below moving down as a line takes two.
        const int narrow = std::max(room, 320);
        std::array<int, 13> order{};
        std::iota(order.begin(), order.end(), 0);
        // Walking the labels by their tops lets each one's growth push down only what lies below
        // it: label 12 is handled before label 11.
        std::sort(order.begin(), order.end(), [](int a, int b) { return lineTop(a) < lineTop(b); });
        int grown = 0;
        for (const int i : order) {
            QLabel* label = Label1[static_cast<std::size_t>(i)];
            const QRect was = label->geometry();
            label->setWordWrap(true);
            // The same margin on both sides: a label at left 4 in a 400-wide window is at most 392
            // wide, never wider than it was.
            const int wide = std::min(was.width(), narrow - 2 * was.left());
            // A label never gets shorter than it was, even where one line is enough.
            const int high = std::max(was.height(), label->heightForWidth(wide));
            label->setGeometry(was.left(), was.top() + grown, wide, high);
            // A wrapped line fills its label: a little room before the next.
            if (high > was.height())
                grown += high - was.height() + 2;
        }
        const QRect ok = OKButton->geometry();
        // OK is centred in the new width and moved down past every line that took more room.
        OKButton->move((narrow - ok.width()) / 2, ok.top() + grown);
        // right() is one less than left plus width, so adding 17 keeps the same 16-pixel gap as in
        // the constructor.
        MoreButton->move(OKButton->geometry().right() + 17, OKButton->y());
        // The height grows by the same amount everything below the labels moved.
        setFixedSize(narrow, height() + grown);
    }
    // Its own place, moved only as far as it takes to be seen whole.
    move(withinArea(pos(), size() + FrameAllowance, available));
}

void HelpDialog::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Done on every show, not only the first.
    keepOutOfTaskbar(this);
    // Placed only on the first show: a window hidden by OK and shown again is not placed again.
    if (!m_placed) {
        m_placed = true;
        placeFrameOnceShown(this, pos());
    }
}

} // namespace veskar
