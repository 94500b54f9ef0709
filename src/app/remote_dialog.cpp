/*
 * Builds the remote-control settings dialog from a RemoteBridge::Settings and reads the widgets
 * back into one through settings(), whatever the dialog's outcome. The constructor fills each
 * widget from `shown`, wires OK and Cancel to accept and reject, and connects the checkbox and the
 * all-networks radio button to updateEnabled. updateEnabled greys out the port and address choices
 * while listening is off, and shows the network warning only while All networks is chosen.
 */
#include "app/remote_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace veskar {

RemoteDialog::RemoteDialog(const RemoteBridge::Settings& shown, const QString& listening,
                           QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("RemoteDialog"));
    setWindowTitle(QStringLiteral("Remote Control"));

    enabled = new QCheckBox(QStringLiteral("&Listen for remote control (OSC over UDP)"), this);
    enabled->setChecked(shown.enabled);
    port = new QSpinBox(this);
    // Port 0 is left out, and the upper bound keeps the value within the quint16 that settings()
    // casts it to.
    port->setRange(1, 65535);
    port->setValue(shown.port);
    port->setAccessibleName(QStringLiteral("UDP port"));
    thisComputer = new QRadioButton(QStringLiteral("&This computer only (127.0.0.1)"), this);
    allNetworks = new QRadioButton(QStringLiteral("&All networks"), this);
    (shown.allNetworks ? allNetworks : thisComputer)->setChecked(true);
    warning = new QLabel(
        QStringLiteral("Anyone who can reach this computer on the network can then change "
                       "the routing and the gains."),
        this);
    warning->setWordWrap(true);
    // Its room is kept while it is hidden: shown later, it would not fit a
    // dialog already laid out without it.
    QSizePolicy keep = warning->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    warning->setSizePolicy(keep);
    status = new QLabel(listening.isEmpty() ? QStringLiteral("Remote control is off.")
                                            : QStringLiteral("Listening on %1.").arg(listening),
                        this);

    auto* form = new QFormLayout;
    auto* portLabel = new QLabel(QStringLiteral("UDP &port:"), this);
    portLabel->setBuddy(port);
    form->addRow(portLabel, port);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(enabled);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("Listen on:"), this));
    layout->addWidget(thisComputer);
    layout->addWidget(allNetworks);
    layout->addWidget(warning);
    layout->addWidget(status);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(enabled, &QCheckBox::toggled, this, &RemoteDialog::updateEnabled);
    // The two radio buttons share a parent and so are exclusive: either choice toggles
    // allNetworks, so this one connection covers both.
    connect(allNetworks, &QRadioButton::toggled, this, &RemoteDialog::updateEnabled);
    // Run once here so the enabled states and the warning match `shown` before the dialog first
    // appears.
    updateEnabled();
}

RemoteBridge::Settings RemoteDialog::settings() const {
    RemoteBridge::Settings s;
    s.enabled = enabled->isChecked();
    s.port = static_cast<quint16>(port->value());
    s.allNetworks = allNetworks->isChecked();
    return s;
}

void RemoteDialog::updateEnabled() {
    const bool on = enabled->isChecked();
    port->setEnabled(on);
    thisComputer->setEnabled(on);
    // The warning follows the radio button alone, so it stays visible with All networks chosen
    // even while listening is unchecked.
    allNetworks->setEnabled(on);
    // Said where the choice is made, not hidden in a manual.
    warning->setVisible(allNetworks->isChecked());
}

} // namespace veskar
