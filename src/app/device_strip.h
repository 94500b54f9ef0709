#pragma once

#include <QWidget>

#include <vector>

class QToolButton;

namespace veskar {

class DeviceSet;

// Every device at a glance, always in view beside the page shown: its name,
// where its connection stands, what it is doing, whether it differs from
// its last known setting, and the changes it has not confirmed. It shows
// what the devices' summaries say; a click on a device shows its page,
// with its Restore bar when it differs.
class DeviceStrip : public QWidget {
    Q_OBJECT
public:
    DeviceStrip(const DeviceSet& devices, QWidget* parent);

    // Shows every device again, the one shown in bold.
    void showDevices(int shown);
    // What the strip says of the device, whole (an entry too narrow for it
    // shows its start; its accessible name and tooltip hold all of it).
    QString text(int index) const;
    // Its entry: what a click or a screen reader reaches.
    QToolButton* entry(int index) const;

    // As wide as the window makes it, never wider: what it says never
    // widens the window, however long.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The operator clicked the device's entry.
    void deviceChosen(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showDevice(int index);
    // The entry's words, cut to its share of the strip's width.
    void fitText(int index);

    const DeviceSet& m_devices;
    std::vector<QToolButton*> m_entries;
    int m_shown = 0;
};

} // namespace veskar
