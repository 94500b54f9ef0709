#include "app/device_strip.h"

#include "control/device_set.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QToolButton>

#include <algorithm>

namespace veskar {

DeviceStrip::DeviceStrip(const DeviceSet& devices, QWidget* parent)
    : QWidget(parent), m_devices(devices) {
    setObjectName(QStringLiteral("DeviceStrip"));
    setAccessibleName(QStringLiteral("Devices"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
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
    while (static_cast<int>(m_entries.size()) > m_devices.size()) {
        delete m_entries.back();
        m_entries.pop_back();
    }
    while (static_cast<int>(m_entries.size()) < m_devices.size()) {
        const int index = static_cast<int>(m_entries.size());
        auto* entry = new QToolButton(this);
        entry->setObjectName(QStringLiteral("DeviceState%1").arg(index + 1));
        entry->setAutoRaise(true);
        entry->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // Not a Tab stop, as the tabs are not: Ctrl+1..9 reach each page.
        entry->setFocusPolicy(Qt::NoFocus);
        connect(entry, &QToolButton::clicked, this, [this, index] { Q_EMIT deviceChosen(index); });
        row->insertWidget(index, entry);
        m_entries.push_back(entry);
    }
    for (int n = 0; n < m_devices.size(); ++n)
        showDevice(n);
}

QString DeviceStrip::text(int index) const {
    return QStringLiteral("%1: %2").arg(m_devices.label(index),
                                        DeviceSet::summaryText(m_devices.summary(index)));
}

QToolButton* DeviceStrip::entry(int index) const {
    return index >= 0 && index < static_cast<int>(m_entries.size())
               ? m_entries[static_cast<std::size_t>(index)]
               : nullptr;
}

void DeviceStrip::showDevice(int index) {
    QToolButton* entry = this->entry(index);
    if (!entry)
        return;
    const DeviceSet::Summary summary = m_devices.summary(index);
    const QString said = text(index);
    entry->setAccessibleName(said);
    // What a click does, said where it matters most.
    const QString label = m_devices.label(index);
    const QString tip =
        summary.differences > 0
            ? QStringLiteral("%1 differs from its last known setting: %2 %3. Click to show "
                             "its page and its Restore bar.")
                  .arg(label)
                  .arg(summary.differences)
                  .arg(summary.differences == 1 ? QStringLiteral("difference")
                                                : QStringLiteral("differences"))
            : QStringLiteral("Click to show %1's page.").arg(label);
    entry->setToolTip(tip);
    entry->setAccessibleDescription(tip);
    // Told on every answer of a load: only what changed is set again.
    if (entry->font().bold() != (index == m_shown)) {
        QFont font = entry->font();
        font.setBold(index == m_shown);
        entry->setFont(font);
    }
    // A loss is what the operator must not miss on a device not shown; a
    // device that came back with another setting comes next, in a dark
    // brown that reads as text, not as a loss.
    QString color;
    if (summary.connection == DeviceSet::Connection::Lost)
        color = QStringLiteral("color: #b00000;");
    else if (summary.differences > 0)
        color = QStringLiteral("color: #6a4400;");
    if (entry->styleSheet() != color)
        entry->setStyleSheet(color);
    fitText(index);
}

QSize DeviceStrip::sizeHint() const {
    return minimumSizeHint();
}

QSize DeviceStrip::minimumSizeHint() const {
    // A name's start for each device; the window gives it the rest.
    return {120, QWidget::minimumSizeHint().height()};
}

void DeviceStrip::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    for (int n = 0; n < static_cast<int>(m_entries.size()); ++n)
        fitText(n);
}

void DeviceStrip::fitText(int index) {
    QToolButton* entry = this->entry(index);
    if (!entry)
        return;
    const auto count = static_cast<int>(m_entries.size());
    const QMargins margins = layout()->contentsMargins();
    const int share =
        (width() - margins.left() - margins.right() - layout()->spacing() * (count - 1)) / count;
    // The button's own frame and padding around its text.
    const int room =
        share - (entry->sizeHint().width() - entry->fontMetrics().horizontalAdvance(entry->text()));
    const QString fitted =
        entry->fontMetrics().elidedText(text(index), Qt::ElideRight, std::max(room, 0));
    // A menu's mnemonic is no part of a device's name.
    const QString shown = QString(fitted).replace(u'&', QStringLiteral("&&"));
    if (entry->text() != shown)
        entry->setText(shown);
}

} // namespace veskar
