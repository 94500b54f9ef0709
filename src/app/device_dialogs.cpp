#include "app/device_dialogs.h"

#include "app/dialog_answer.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <utility>

namespace veskar {

namespace {

// A device's address and name; OK tries them and closes only once done.
class DeviceDialog : public QDialog {
public:
    DeviceDialog(QWidget* parent, const QString& title, DeviceTry tryIt)
        : QDialog(parent), m_try(std::move(tryIt)) {
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(title);
        m_form = new QFormLayout(this);
        address = new QLineEdit(this);
        name = new QLineEdit(this);
        name->setMaxLength(16);
        m_form->addRow(QStringLiteral("&Address:"), address);
        m_form->addRow(QStringLiteral("&Name:"), name);
    }

    // The rows after the two fields, then the reason's line and the buttons.
    void addRow(const QString& label, QWidget* field) { m_form->addRow(label, field); }
    void addLine(const QString& text) { m_form->addRow(new QLabel(text, this)); }
    void finish() {
        reason = new QLabel(this);
        reason->setObjectName(QStringLiteral("DeviceRefusal"));
        reason->setWordWrap(true);
        reason->setTextFormat(Qt::PlainText);
        reason->hide();
        m_form->addRow(reason);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        m_form->addRow(buttons);
        setMinimumWidth(std::max(minimumSizeHint().width(), wholeTitleWidth(*this, windowTitle())));
    }

    // OK, or accept() from anywhere: done, or kept open with the reason.
    void accept() override {
        const QString refused =
            m_try(DeviceEntry{address->text().trimmed(), name->text().trimmed()},
                  first ? first->text().trimmed() : QString());
        if (refused.isEmpty()) {
            QDialog::accept();
            return;
        }
        reason->setText(refused);
        reason->show();
        reason->setAccessibleName(refused);
    }

    QLineEdit* address = nullptr;
    QLineEdit* name = nullptr;
    QLineEdit* first = nullptr;
    QLabel* reason = nullptr;

private:
    QFormLayout* m_form = nullptr;
    DeviceTry m_try;
};

// `parent` is used only before the dialog opens; the dialog, its child, goes
// with it.
QCoro::Task<bool> ask(QPointer<DeviceDialog> dialog) {
    dialog->open();
    const std::optional<int> result = co_await DialogAnswer(dialog);
    co_return result == QDialog::Accepted;
}

} // namespace

int wholeTitleWidth(const QWidget& dialog, const QString& title) {
    // A title bar's font is often larger and bold; its buttons and icon take
    // about five of its heights.
    QFont font = dialog.font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.25);
    const QFontMetrics metrics(font);
    return metrics.horizontalAdvance(title) + 5 * (metrics.height() + 8);
}

QCoro::Task<bool> askForDevice(QWidget* parent, QString firstAddress, DeviceTry tryIt) {
    auto* dialog = new DeviceDialog(parent, QStringLiteral("Add Device"), std::move(tryIt));
    dialog->address->setObjectName(QStringLiteral("NewDeviceAddress"));
    dialog->name->setObjectName(QStringLiteral("NewDeviceName"));
    if (!firstAddress.isEmpty()) {
        // Two devices are told apart by their names: the first needs one too.
        dialog->first = new QLineEdit(dialog);
        dialog->first->setObjectName(QStringLiteral("FirstDeviceName"));
        dialog->first->setMaxLength(16);
        dialog->addRow(QStringLiteral("Name of %1:").arg(firstAddress), dialog->first);
    }
    dialog->addLine(QStringLiteral("The port is 10001."));
    dialog->finish();
    return ask(dialog);
}

QCoro::Task<bool> askToEditDevice(QWidget* parent, DeviceEntry now, DeviceTry tryIt) {
    auto* dialog = new DeviceDialog(parent, QStringLiteral("Edit Device"), std::move(tryIt));
    dialog->address->setObjectName(QStringLiteral("DeviceAddress"));
    dialog->name->setObjectName(QStringLiteral("DeviceName"));
    dialog->address->setText(now.address);
    dialog->name->setText(now.name);
    dialog->addLine(QStringLiteral("The port is 10001. A device that is connected connects\n"
                                   "at its new address."));
    dialog->finish();
    return ask(dialog);
}

} // namespace veskar
