#pragma once

#include <QWidget>

#include <vector>

class QLabel;

namespace veskar {

class DeviceSet;

// Every device at a glance, always in view beside the page shown: its name
// and where its connection stands, and the changes it has not confirmed.
class DeviceStrip : public QWidget {
    Q_OBJECT
public:
    DeviceStrip(const DeviceSet& devices, QWidget* parent);

    // Shows every device again, the one shown in bold.
    void showDevices(int shown);
    // What the strip says of the device, as it shows it.
    QString text(int index) const;

private:
    void showDevice(int index);

    const DeviceSet& m_devices;
    std::vector<QLabel*> m_labels;
    int m_shown = 0;
};

} // namespace veskar
