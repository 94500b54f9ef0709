// The page's own gestures beyond the grid: Connect, the undo keys of its text
// boxes, an output's Protect Output, the restore bar and the time of the last
// read.
#include "app/device_page.h"

#include "app/layout_geometry.h"
#include "app/restore_bar.h"
#include "app/undo_keys.h"
#include "control/device_controller.h"
#include "link/device_link.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTime>

namespace veskar {

// The label starts hidden and appears only while the link follows the device (see followChanged
// below).
void DevicePage::buildDeviceOptions() {
    ReadLabel = new QLabel(this);
    ReadLabel->setObjectName(QStringLiteral("ReadLabel"));
    ReadLabel->setGeometry(layout::twipRect(10500, 630, 1515, 195));
    ReadLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    QFont small = font();
    small.setPointSizeF(7);
    ReadLabel->setFont(small);
    ReadLabel->setAccessibleName(QStringLiteral("Last read"));
    ReadLabel->hide();

    m_restoreBar = new RestoreBar(this);
    // Only the rect's top-left corner is used; the bar sizes itself.
    m_restoreBar->move(layout::twipRect(120, 870, 10, 10).topLeft());
}

// m_undoKeys must already exist: every step the controller records also counts as a step for the
// undo keys.
void DevicePage::wireUndoKeys() {
    connect(m_control, &DeviceController::stepRecorded, m_undoKeys, &UndoKeys::stepTaken);
    connect(cmdConnect, &QPushButton::clicked, this, [this] {
        // The address typed is sent: Ctrl+Z is the device's again.
        m_undoKeys->stepTaken();
        m_control->connectToDevice();
    });
}

void DevicePage::wireDeviceOptions() {
    DeviceController& control = *m_control;
    // control is captured by reference, and &control is the connection's context, so the
    // connection ends with the controller.
    connect(m_restoreBar, &RestoreBar::restoreChosen, &control,
            [&control] { control.restoreLastKnown(); });
    connect(m_restoreBar, &RestoreBar::keepChosen, &control, &DeviceController::keepDeviceSetting);
    connect(m_restoreBar, &RestoreBar::differencesChosen, this, [this] {
        // Without an offer nothing is emitted, so a stale click asks for no comparison.
        if (const auto& offered = m_control->restoreOffer().offered())
            Q_EMIT comparisonAsked(QStringLiteral("Last known setting"), *offered);
    });
    connect(&control.restoreOffer(), &RestoreOffer::offerChanged, m_restoreBar,
            [this](std::size_t differences) {
                // Any positive count shows the bar with that count, for example 3; zero hides it.
                if (differences > 0)
                    m_restoreBar->offer(differences);
                else
                    m_restoreBar->hide();
            });

    // A new address is the operator taking over from the tries.
    connect(txtHost, &QLineEdit::textChanged, this,
            [this] { m_control->link().stopReconnecting(); });
    // The port works like the host: any edit stops the retries.
    connect(txtPort, &QLineEdit::textChanged, this,
            [this] { m_control->link().stopReconnecting(); });

    connect(&control, &DeviceController::followChanged, ReadLabel, &QWidget::setVisible);
    connect(&control, &DeviceController::reportArrived, this, [this] {
        // Reports that arrive while not following leave the last time in place; a shown time
        // reads, for example, "read 14:05:09".
        if (m_control->link().following())
            ReadLabel->setText(QStringLiteral("read ") +
                               QTime::currentTime().toString(u"HH:mm:ss"));
    });
}

void DevicePage::wireProtectMenus() {
    // Without channels there are no name boxes to give a menu.
    if (!m_controls.hasChannels())
        return;
    for (int output = 1; output <= ChannelsPerSide; ++output) {
        // Output names follow the input names, so output 1 uses name index ChannelsPerSide.
        QLineEdit* name = m_controls.name(ChannelsPerSide + output - 1);
        name->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(name, &QWidget::customContextMenuRequested, this, [this, name, output](QPoint at) {
            // A new menu is built on each request, starting with the line edit's standard items.
            QMenu* menu = name->createStandardContextMenu();
            menu->addSeparator();
            QAction* protect = menu->addAction(QStringLiteral("Protect Output"));
            protect->setCheckable(true);
            // The check shows the protected outputs as they are when the menu opens.
            protect->setChecked(m_control->protectedOutputs().contains(output));
            connect(protect, &QAction::triggered, this,
                    [this, output] { m_control->toggleProtection(output); });
            // Hidden before its item acts; gone once that is done.
            connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
            // popup() does not block; the point is mapped from the name box to screen coordinates.
            menu->popup(name->mapToGlobal(at));
        });
    }
}

} // namespace veskar
