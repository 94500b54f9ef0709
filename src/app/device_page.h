#pragma once

#include "app/device_prompts.h"
#include "app/frozen_panes.h"
#include "app/matrix_controls.h"
#include "app/note_label.h"
#include "app/note_prompts.h"
#include "panel/panel.h"
#include "panel/program_variables.h"
#include "presets/preset_file.h"

#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QAbstractItemModel;
class QLabel;
class QLineEdit;
class QPushButton;

namespace veskar {

class DeviceChangeLook;
class DeviceController;
class RestoreBar;
class UndoKeys;

// One device's page: its connection bar, grid, gain lists and names, and the
// Panel its controller works on. It knows nothing of the window it sits in:
// what the shell shows for it (the File menu, the scene list) follows its
// controller's signals.
class DevicePage : public QWidget, public Panel {
    Q_OBJECT
public:
    DevicePage(Prompts& prompts, QWidget* parent);

    // Makes the controls, in the font the page has by then.
    void build();
    // The controller this page is the Panel of: the page sends the
    // operator's changes through its link, presses its Connect, and shows
    // its pending look, its restore offer and when it last read the device.
    void attach(DeviceController& controller);

    // Panel
    int crosspointValue(int k) const override { return m_controls.crosspointValue(k); }
    void setCrosspointValue(int k, int value) override { m_controls.setCrosspointValue(k, value); }
    int gainEntry(int g) const override { return m_controls.gainEntry(g); }
    void setGainEntry(int g, int entry) override { m_controls.setGainEntry(g, entry); }
    QString channelName(int n) const override { return m_controls.channelName(n); }
    void setChannelName(int n, const QString& name) override { m_controls.setChannelName(n, name); }
    QString hostText() const override;
    void setHostText(const QString& text) override;
    QString portText() const override;
    std::optional<QString> refusesPresetAddress(const QString& host) const override {
        return presetAddressRule ? presetAddressRule(host) : std::nullopt;
    }
    // What refusesPresetAddress() asks; none for a page alone.
    std::function<std::optional<QString>(const QString& host)> presetAddressRule;
    // Beside other devices the page is one device: its address box shows
    // the device's address and takes no typing (Device > Edit Device...
    // changes it). Alone, it is the box the operator types into, as ever.
    void setAddressFixed(bool fixed);
    // The device's name in the titles of the file dialogs that act on it,
    // beside other devices; empty alone.
    void setDeviceTitle(const QString& name) { m_devicePrompts.setDevice(name); }
    QString sentText() const override { return m_text1; }
    void setSentText(const QString& text) override;
    void appendSentText(const QString& text) override;
    void setReceivedText(const QString& text) override;
    QString receivedText() const { return m_text2; }
    void setStatusCaption(const QString& caption) override;
    void setLoadingNoticeVisible(bool visible) override;
    // Told to the controller, whose clients (the File menu) follow it.
    void setFileMenuEnabled(bool enabled) override;
    void LockMatrix() override;
    void UnlockMatrix() override;
    // A remote command's boxes are notes: nobody sits at the panel for it,
    // nor at a page the window does not show.
    Prompts& prompts() override;
    // A page out of view keeps its texts but not the boxes' layouts of them,
    // tens of kilobytes a device, nor its name boxes and gain lists, which
    // are most of what a device costs: the model keeps their values and
    // looks, and they are made again when the page is shown. A page made
    // out of view is told so before build().
    void setShown(bool shown);
    ProgramVariables& variables() override { return m_vars; }
    QString programFolder() const override;
    const ProtectedOutputs& protectedOutputs() const override;
    void showNote(const QString& note) override;
    // A note on the page's line that is not the device's (the panel's own,
    // which its writer logs): shown as showNote() shows it, logged by none.
    void showLine(const QString& note);
    void showProgress(std::size_t done, std::size_t total) override;
    // The last note shown, for tests: a tooltip is gone by the time they look.
    const QString& lastNote() const { return m_lastNote; }

    MatrixControls& controls() { return m_controls; }
    const MatrixControls& controls() const { return m_controls; }
    // The page's own matrix: what every reader below the window reads.
    MatrixModel& model() { return m_controls.model(); }
    const MatrixModel& model() const { return m_controls.model(); }
    // Whether a crosspoint or gain list (PendingChanges numbering) shows
    // the pending look.
    bool isShownPending(int item) const;
    // Whether a crosspoint box or gain list shows the "changed on the device" look.
    bool isShownChangedOnDevice(int item) const;
    // Marks the crosspoints Compare found different, and only them.
    void markCrosspoints(const std::vector<int>& marked);
    bool isMarked(int k) const;

    // Where the page's focus was when it was last shown, or none.
    QWidget* keptFocus() const;
    // The output whose name, gain list or crosspoint has the focus, or 0.
    int focusedOutput() const;
    // Where the page's parts lie when it scrolls under frozen headers.
    FrozenPaneArea::Areas frozenAreas() const;
    // What stays in view wherever the grid is scrolled: the note line, the
    // restore bar and the loading notice.
    std::vector<QWidget*> notices() const;
    // What comes into view with a widget that takes the focus: a box's
    // channel names and gain lists.
    std::vector<QWidget*> headersOf(QWidget* widget) const;
    // The part of a widget the focus is on, in its own coordinates: the
    // grid's box with the focus mark; empty for the whole widget.
    QRect focusPart(QWidget* widget) const;
    // The bar that offers the last known setting of a device that differs.
    RestoreBar* restoreBar() const { return m_restoreBar; }

    QLineEdit* txtHost = nullptr;
    QLineEdit* txtPort = nullptr;
    QLineEdit* Text1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QLineEdit* Text4 = nullptr;
    QLabel* IP = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Image1 = nullptr;
    QPushButton* cmdConnect = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command5 = nullptr;
    // The latest note, or how far the step under way has come.
    NoteLabel* NoteLine = nullptr;
    // "read 14:03:27" under the status while the device is followed.
    QLabel* ReadLabel = nullptr;

    static constexpr const char* DefaultHost = "192.168.1.100";

Q_SIGNALS:
    // How far the step under way has come, in words.
    void progressShown(const QString& text);
    // The restore bar's Differences: what the last known setting would change.
    void comparisonAsked(const QString& title, const PresetSetting& preset);

private:
    void buildConnectionBar();
    void buildMatrix();
    // The name boxes and gain lists, below the note line as first made.
    void buildChannels();
    void dropChannels();
    void wireProtectMenus();
    // Puts a control made after the window was laid out where the page's own
    // at its place went.
    void place(QWidget* control);
    void buildHiddenStrip();
    void buildDeviceOptions();
    void wireControls();
    void wireLooks();
    void wireDeviceOptions();
    void wireUndoKeys();
    void showProtection(int output, bool on);
    void setTabOrders();
    void setChannelTabOrders();
    // A note's lines, each break (CR LF, CR or LF) a line's end.
    static QStringList noteLines(const QString& note);
    void refreshTooltips(int nameIndex);
    void showPending(int item, bool pending);
    void queueTextSync();
    void syncTextBoxes();

    Prompts& m_prompts;
    DevicePrompts m_devicePrompts{m_prompts};
    NotePrompts m_notes{*this};
    ProgramVariables m_vars;
    DeviceController* m_control = nullptr;
    MatrixControls m_controls;
    // What Text1 and Text2 hold. The boxes themselves lie below the visible
    // area and show the latest part a little later: laying out their text on
    // every command and every arrival cost more than the round trip.
    QString m_text1;
    QString m_text2;
    QTimer m_textSync;
    // Where the focus was before LockMatrix greyed it away, and where it went.
    QPointer<QWidget> m_focusLeft;
    QPointer<QWidget> m_focusMovedTo;
    // LockMatrix's reset of the gain lists is no change the device was meant to get.
    bool m_locking = false;
    bool m_shown = true;
    // A name box or gain list, by its place, across the page being put
    // away and shown again.
    struct Channel {
        bool isGain = false;
        int index = 0;
    };
    std::optional<Channel> channelOf(const QWidget* widget) const;
    QWidget* channelWidget(const Channel& channel) const;
    // The one that had the window's focus when the page was put away, and
    // those a loss took the focus from and moved it to.
    std::optional<Channel> m_channelFocus;
    std::optional<Channel> m_focusLeftChannel;
    std::optional<Channel> m_focusMovedToChannel;
    QAbstractItemModel* m_gainEntries = nullptr;
    QString m_lastNote;
    DeviceChangeLook* m_changeLook = nullptr;
    RestoreBar* m_restoreBar = nullptr;
    UndoKeys* m_undoKeys = nullptr;
    std::array<QWidget*, ChannelsPerSide> m_padlocks{};
    static constexpr int PadlockSize = 12;
    std::array<QWidget*, ChannelsPerSide> m_hatches{};
};

} // namespace veskar
