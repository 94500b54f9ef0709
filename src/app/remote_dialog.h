#pragma once

#include "app/remote_bridge.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QRadioButton;
class QSpinBox;

namespace veskar {

// Device > Remote Control...: on or off, the UDP port, and whether the panel
// listens on this computer only or on every network.
class RemoteDialog : public QDialog {
    Q_OBJECT
public:
    // `listening` is "127.0.0.1:9024" while remote control runs, else empty.
    RemoteDialog(const RemoteBridge::Settings& shown, const QString& listening,
                 QWidget* parent = nullptr);

    RemoteBridge::Settings settings() const;

    QCheckBox* enabled = nullptr;
    QSpinBox* port = nullptr;
    QRadioButton* thisComputer = nullptr;
    QRadioButton* allNetworks = nullptr;
    QLabel* warning = nullptr;
    QLabel* status = nullptr;

private:
    void updateEnabled();
};

} // namespace veskar
