#include "app/device_strip.h"

#include "control/device_set.h"

#include <QHBoxLayout>
#include <QLabel>

namespace veskar {

DeviceStrip::DeviceStrip(const DeviceSet& devices, QWidget* parent)
    : QWidget(parent), m_devices(devices) {
    setObjectName(QStringLiteral("DeviceStrip"));
    setAccessibleName(QStringLiteral("Devices"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(16);
    row->addStretch();
    connect(&devices, &DeviceSet::summaryChanged, this,
            [this](int index, const DeviceSet::Summary&) { showDevice(index); });
    connect(&devices, &DeviceSet::devicesChanged, this, [this] { showDevices(m_shown); });
}

void DeviceStrip::showDevices(int shown) {
    m_shown = shown;
    auto* row = static_cast<QHBoxLayout*>(layout());
    while (static_cast<int>(m_labels.size()) > m_devices.size()) {
        delete m_labels.back();
        m_labels.pop_back();
    }
    while (static_cast<int>(m_labels.size()) < m_devices.size()) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("DeviceState%1").arg(m_labels.size() + 1));
        row->insertWidget(static_cast<int>(m_labels.size()), label);
        m_labels.push_back(label);
    }
    for (int n = 0; n < m_devices.size(); ++n)
        showDevice(n);
}

QString DeviceStrip::text(int index) const {
    const DeviceSet::Summary summary = m_devices.summary(index);
    QString text = QStringLiteral("%1: %2").arg(m_devices.label(index),
                                                DeviceSet::connectionText(summary.connection));
    if (summary.pending > 0)
        text += QStringLiteral(", %1 pending").arg(summary.pending);
    return text;
}

void DeviceStrip::showDevice(int index) {
    if (index < 0 || index >= static_cast<int>(m_labels.size()))
        return;
    QLabel* label = m_labels[static_cast<std::size_t>(index)];
    const QString said = text(index);
    label->setText(said);
    label->setAccessibleName(said);
    QFont font = label->font();
    font.setBold(index == m_shown);
    label->setFont(font);
    // A loss is what the operator must not miss on a device not shown.
    const bool lost = m_devices.summary(index).connection == DeviceSet::Connection::Lost;
    label->setStyleSheet(lost ? QStringLiteral("color: #b00000;") : QString());
}

} // namespace veskar
