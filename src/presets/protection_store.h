#pragma once

#include "protocol/device_address.h"
#include "protocol/protected_outputs.h"
#include "protocol/protections_file.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace veskar {

// The outputs protected at each device (its identity: the address the
// connection reaches, with its port), one small file each
// ("<folder>/<key>.protected"), read whole or not at all and written whole
// or not at all under the device's lock, so the panels on one home and
// veskar24ctl honour the same protections and never lose one another's.
class ProtectionStore {
public:
    // "<data folder>/veskar24/veskar24/protections", for the panel and the
    // client alike.
    static QString defaultFolder();
    explicit ProtectionStore(QString folder = defaultFolder()) : m_folder(std::move(folder)) {}

    // How long a change waits for another panel's change of the same device.
    static constexpr int LockWaitMs = 1000;

    QString folder() const { return m_folder; }
    QString pathFor(const DeviceIdentity& device) const;
    // Beside it while a damage has not been checked.
    QString uncheckedPathFor(const DeviceIdentity& device) const;

    struct Read {
        enum class State { None, Read, Damaged };
        State state = State::None;
        ProtectedOutputs outputs;
        QString problem;  // Damaged: what is wrong with it
        QString setAside; // Damaged: where the file was moved, empty if it stayed
        // A damaged file was found and the operator has not yet said the
        // protections were checked since (kept across a restart).
        bool unchecked = false;
    };
    // The protections kept for `device`. A file that cannot be read whole is
    // Damaged; with `setAside` it is renamed beside itself, never removed.
    // Earlier versions kept them under the address as it was typed
    // (`formerName`, "localhost"): read from there while the device has no
    // file of its own.
    Read load(const DeviceIdentity& device, bool setAside, const QString& formerName = {}) const;
    // Written whole or not at all, under the device's lock; never over a
    // file that cannot be read.
    bool save(const DeviceIdentity& device, const ProtectedOutputs& outputs) const;

    struct Changed {
        bool ok = false;
        ProtectedOutputs outputs; // ok: every protection now kept for the device
        QString problem;          // not ok: why nothing was written
    };
    // Protects `output` of `device` (or stops protecting it) in what is kept
    // now, whoever wrote it: read, changed and written under the device's
    // lock, so a change made meanwhile by another panel is kept too.
    Changed change(const DeviceIdentity& device, int output, bool on,
                   const QString& formerName = {}) const;
    // The operator has seen the protections of `device` since the damage.
    void setChecked(const DeviceIdentity& device) const;

    // The file's text, and back: nothing when it is not such a file.
    static QByteArray encode(const ProtectedOutputs& outputs);
    static std::optional<ProtectedOutputs> decode(const QByteArray& bytes, QString* problem);

private:
    QString pathForName(const QString& name) const;
    static Read fromFile(const ProtectionsFileRead& file);
    Read loadPath(const QString& path) const;

    QString m_folder;
};

} // namespace veskar
