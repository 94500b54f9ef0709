/*
 * Builds and runs a modal form that asks for a new device's address and name. When the caller
 * passes the first device's address, it adds a third field to name that device too. It returns the
 * trimmed texts, or nothing when the form is not accepted.
 */
#include "app/add_device_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

namespace veskar {

std::optional<std::pair<DeviceEntry, QString>> askForDevice(QWidget* parent,
                                                            const QString& firstAddress) {
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Add Device"));
    auto* form = new QFormLayout(&dialog);
    auto* address = new QLineEdit(&dialog);
    address->setObjectName(QStringLiteral("NewDeviceAddress"));
    auto* name = new QLineEdit(&dialog);
    name->setObjectName(QStringLiteral("NewDeviceName"));
    // The 16-character cap applies here and to the first device's name alike.
    name->setMaxLength(16);
    form->addRow(QStringLiteral("&Address:"), address);
    form->addRow(QStringLiteral("&Name:"), name);
    // Stays null when no first address is given, so the second part of the result comes back as an
    // empty QString.
    QLineEdit* first = nullptr;
    if (!firstAddress.isEmpty()) {
        // Two devices are told apart by their names: the first needs one too.
        first = new QLineEdit(&dialog);
        first->setObjectName(QStringLiteral("FirstDeviceName"));
        first->setMaxLength(16);
        form->addRow(QStringLiteral("Name of %1:").arg(firstAddress), first);
    }
    form->addRow(new QLabel(QStringLiteral("The port is 10001."), &dialog));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    // Runs a local event loop until a button is pressed; anything but Accepted, closing the window
    // included, gives no device.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return std::pair{DeviceEntry{address->text().trimmed(), name->text().trimmed()},
                     first ? first->text().trimmed() : QString()};
}

} // namespace veskar
