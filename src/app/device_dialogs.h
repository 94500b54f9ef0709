#pragma once

#include "settings/device_list.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

class QWidget;

namespace veskar {

// What OK does in a device dialog: tries what was typed (the device, and the
// first device's name when asked for) and answers empty when it was done,
// else why not, in a line the dialog shows.
using DeviceTry = std::function<QString(const DeviceEntry& entry, const QString& firstName)>;

// The dialogs open with open(), modal to `parent`, and answer by their
// signals. OK tries what was typed: a refusal keeps the dialog open with
// what was typed and the reason shown in it. True once a try was done; false
// when cancelled, or when `parent` goes first.

// Device > Add Device...: the new device's address and short name, and the
// name of the first device when it has none yet (`firstAddress` given).
QCoro::Task<bool> askForDevice(QWidget* parent, QString firstAddress, DeviceTry tryIt);

// Device > Edit Device...: the device's address and short name, as they are
// now to begin with.
QCoro::Task<bool> askToEditDevice(QWidget* parent, DeviceEntry now, DeviceTry tryIt);

// A window manager cuts a title its dialog is too narrow for: the least
// width that shows `title` whole beside the frame's buttons.
int wholeTitleWidth(const QWidget& dialog, const QString& title);

} // namespace veskar
