#include "app/device_page.h"

#include "app/crosspoint_grid.h"
#include "app/gain_list.h"
#include "control/device_controller.h"
#include "link/device_link.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringBuilder>
#include <QToolTip>

namespace veskar {

DevicePage::DevicePage(Prompts& prompts, QWidget* parent) : QWidget(parent), m_prompts(prompts) {
    m_textSync.setSingleShot(true);
    m_textSync.setInterval(100);
    connect(&m_textSync, &QTimer::timeout, this, &DevicePage::syncTextBoxes);
}

void DevicePage::attach(DeviceController& controller) {
    m_control = &controller;
    wireControls();
    wireUndoKeys();
    wireLooks();
    wireDeviceOptions();
    connect(&controller.link(), &DeviceLink::pendingChanged, this, &DevicePage::showPending);
}

void DevicePage::wireControls() {
    // The model tells a change by code as one by a click, so the report, the
    // preset load and the operator all take one road.
    DeviceLink& link = m_control->link();
    MatrixModel& model = m_controls.model();
    connect(&model, &MatrixModel::crosspointChanged, this,
            [&link](int k) { link.crosspointChanged(k); });
    connect(&model, &MatrixModel::gainChanged, this,
            [this, &link](int g) { link.gainChanged(g, !m_locking); });
    wireProtectMenus();
    connect(Command4, &QPushButton::clicked, this, [this] { setReceivedText(QString()); });
    connect(Command5, &QPushButton::clicked, this, [this] { setSentText(QString()); });
}

Prompts& DevicePage::prompts() {
    // A procedure nobody sits at sees its own notes (ActorPanel).
    return !m_shown ? static_cast<Prompts&>(m_notes) : m_devicePrompts;
}

const ProtectedOutputs& DevicePage::protectedOutputs() const {
    return m_control ? m_control->protectedOutputs() : Panel::protectedOutputs();
}

QString DevicePage::hostText() const {
    return txtHost->text();
}
void DevicePage::setHostText(const QString& text) {
    txtHost->setText(text);
}

void DevicePage::setAddressFixed(bool fixed) {
    txtHost->setReadOnly(fixed);
    txtHost->setToolTip(fixed ? QStringLiteral("Device > Edit Device\u2026 changes the address")
                              : QString());
}

QString DevicePage::portText() const {
    return txtPort->text();
}

void DevicePage::setSentText(const QString& text) {
    // Appends would grow it for as long as the panel runs.
    m_text1 = text.size() > TextBoxLength ? text.right(TextBoxLength) : text;
    queueTextSync();
}

void DevicePage::appendSentText(const QString& text) {
    setSentText(m_text1 + text);
}

void DevicePage::setReceivedText(const QString& text) {
    m_text2 = text;
    queueTextSync();
}

void DevicePage::setShown(bool shown) {
    m_shown = shown;
    if (!Text1)
        return; // not built yet
    if (shown) {
        if (!m_controls.hasChannels())
            buildChannels();
        syncTextBoxes();
    } else {
        m_textSync.stop();
        Text1->clear();
        Text2->clear();
        dropChannels();
    }
}

void DevicePage::queueTextSync() {
    if (m_shown && !m_textSync.isActive())
        m_textSync.start();
}

void DevicePage::syncTextBoxes() {
    // Only the latest part: a box this size shows no more, and laying out
    // thousands of characters costs milliseconds each time.
    constexpr qsizetype Shown = 1024;
    m_textSync.stop();
    Text1->setText(m_text1.right(Shown));
    Text2->setText(m_text2.right(Shown));
}

void DevicePage::setFileMenuEnabled(bool enabled) {
    if (m_control)
        m_control->setFileItemsOpen(enabled);
}

void DevicePage::setStatusCaption(const QString& caption) {
    Label3->setText(caption);
}

void DevicePage::setLoadingNoticeVisible(bool visible) {
    Text4->setVisible(visible);
    if (visible)
        Text4->raise();
}

void DevicePage::LockMatrix() {
    // Sending turns on with the first report and stays on after a loss. Before
    // that the lists hold nothing of the device's and show "0"; after it they
    // keep the device's last values, greyed as the ticks are, since a "0" put
    // there would read as a real one.
    const bool keepGains = m_vars.SendEnabled;
    // The window's focus, not the page's: where the page scrolls, the address
    // box sits in a pane of the window outside it.
    QWidget* had = window()->focusWidget();
    m_locking = true;
    for (int g = 0; g < GainCount; ++g) {
        if (!keepGains)
            setGainEntry(g, NeutralGainEntry);
        if (GainList* list = m_controls.gain(g))
            list->setEnabled(false);
    }
    m_locking = false;
    m_controls.model().setEnabled(false);
    setFileMenuEnabled(false);
    // A greyed control hands the focus on (to the address box, all of it
    // selected, where typing would replace it); it goes back when the grid
    // comes back, unless the operator has moved it since.
    if (had && had != window()->focusWidget()) {
        m_focusLeft = had;
        m_focusMovedTo = window()->focusWidget();
    }
}

void DevicePage::UnlockMatrix() {
    for (GainList* list : m_controls.gains())
        if (list)
            list->setEnabled(true);
    m_controls.model().setEnabled(true);
    if (m_focusLeft && m_focusLeft->isEnabled() && window()->focusWidget() == m_focusMovedTo) {
        m_focusLeft->setFocus(Qt::OtherFocusReason);
        txtHost->deselect();
    }
    m_focusLeft = nullptr;
    m_focusLeftChannel.reset();
    m_focusMovedTo = nullptr;
    m_focusMovedToChannel.reset();
}

QString DevicePage::programFolder() const {
    return QCoreApplication::applicationDirPath();
}

void DevicePage::showNote(const QString& note) {
    // Stamped as it happens, on one line of the device's.
    if (m_control)
        m_control->logNote(noteLines(note).join(QStringLiteral("; ")));
    showLine(note);
}

QStringList DevicePage::noteLines(const QString& note) {
    QString line = note;
    line.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    return line.split(u'\n', Qt::SkipEmptyParts);
}

void DevicePage::showLine(const QString& note) {
    m_lastNote = note;
    NoteLine->showNote(noteLines(note));
    // Said beside a box or gain list that refused a click too; anywhere
    // else a tip would cover what the operator reaches for next (Go).
    QWidget* near = QApplication::focusWidget();
    if (!near || !window()->isAncestorOf(near))
        return;
    if (near == m_controls.grid()) {
        const QRect box = m_controls.grid()->cellRect(m_controls.grid()->current());
        QToolTip::showText(near->mapToGlobal(QPoint(box.center().x(), box.bottom() + 1)), note,
                           window());
    } else if (qobject_cast<GainList*>(near)) {
        QToolTip::showText(near->mapToGlobal(QPoint(near->width() / 2, near->height())), note,
                           window());
    }
}

void DevicePage::showProgress(std::size_t done, std::size_t total) {
    // Said after every command of an undo or a recall: put together in one
    // piece, as arg() parsing its pattern three times cost more than the rest.
    QString step = m_control ? m_control->stepName() : QString();
    if (step.isEmpty())
        step = QStringLiteral("Sending");
    const QString text = step % QStringLiteral(": ") % QString::number(done) %
                         QStringLiteral(" of ") % QString::number(total);
    NoteLine->showProgress(text);
    Q_EMIT progressShown(text);
}

} // namespace veskar
