#pragma once

#include "protocol/protected_outputs.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace veskar {

// The outputs protected at each device address, one small file each
// ("<folder>/<host>.protected"), read whole or not at all and written whole
// or not at all, so the panel and veskar24ctl honour the same protections.
class ProtectionStore {
public:
    // "<data folder>/veskar24/veskar24/protections", for the panel and the
    // client alike.
    static QString defaultFolder();
    explicit ProtectionStore(QString folder = defaultFolder()) : m_folder(std::move(folder)) {}

    QString folder() const { return m_folder; }
    QString pathFor(const QString& host) const;
    // Beside it while a damage has not been checked.
    QString uncheckedPathFor(const QString& host) const;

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
    // The protections kept for `host`. A file that cannot be read whole is
    // Damaged; with `setAside` it is renamed beside itself, never removed.
    Read load(const QString& host, bool setAside) const;
    // Written whole or not at all; never over a file that cannot be read.
    bool save(const QString& host, const ProtectedOutputs& outputs) const;
    // The operator has seen the protections of `host` since the damage.
    void setChecked(const QString& host) const;

    // The file's text, and back: nothing when it is not such a file.
    static QByteArray encode(const ProtectedOutputs& outputs);
    static std::optional<ProtectedOutputs> decode(const QByteArray& bytes, QString* problem);

private:
    QString m_folder;
};

} // namespace veskar
