#pragma once
#include "remote/remote_control.h"
#include "settings/device_list.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace veskar {

// What the panel was started with. With no arguments it starts as it always
// has: default address, not connected.
struct CommandLine {
    enum class Outcome { Run, Help, Version, Error };
    Outcome outcome = Outcome::Run;
    // Device options for this run only; the saved settings stay as they are.
    bool follow = false;
    int followSeconds = 0; // 0: the interval in the settings
    bool reconnect = false;
    // --host [NAME=]ADDRESS, once per device. One without a name fills the
    // address box as it always has; a named one, or several, are the
    // panel's devices for this run, the list kept left as it is.
    std::vector<DeviceEntry> hosts;
    bool connect = false;  // every device's Connect
    QString presetPath;    // connect, then recall this preset once the device has reported
    bool fullLoad = false; // ... by a full load ("All Off" first) instead of its changes only
    QString scenesFolder;  // the scene list open on this folder, for this run only
    // --remote-control[=PORT]: remote control on 127.0.0.1 for this run only.
    bool remoteControl = false;
    quint16 remotePort = remote::RemoteControl::DefaultPort;
    QString error; // for Error: one line
};

// The devices for this run: none when --host names one device without a
// name, which is the first device's address box.
std::vector<DeviceEntry> devicesForRun(const CommandLine& line);

// The arguments after the program's name. Qt's own window options (-platform,
// -style, ...) are let through for QApplication.
CommandLine parseCommandLine(const QStringList& arguments);

QString commandLineUsage();

// Why a preset named on the command line cannot be used (missing, unreadable,
// not a valid preset), or nothing. Checked before the window opens.
QString presetArgumentProblem(const QString& path);
// Why a folder given with --scenes cannot be used, or nothing.
QString scenesArgumentProblem(const QString& folder);

} // namespace veskar
