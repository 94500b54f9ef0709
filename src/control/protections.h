#pragma once

#include "presets/protection_store.h"
#include "protocol/protected_outputs.h"

#include <QObject>
#include <QSet>
#include <QString>

namespace veskar {

class PanelSettings;

// The outputs of a device nothing may change, kept per address, and whether
// a damaged file has left them unchecked, which holds back every remote change.
class Protections : public QObject {
    Q_OBJECT
public:
    explicit Protections(PanelSettings& settings, QObject* parent = nullptr);

    const ProtectedOutputs& outputs() const { return m_outputs; }
    // The protections of the device read last were damaged and the operator
    // has not yet said they were checked.
    bool unchecked() const { return m_unchecked.contains(m_host); }
    const QString& host() const { return m_host; }

    // Reads the protections kept for `host`. What the operator must know of
    // a damaged file, or empty.
    QString readFor(const QString& host);
    // Protects an output (1..24) or stops protecting it, kept for the device
    // they were read for (`shownHost` before any was read). What the
    // operator is told.
    QString toggle(int output, const QString& shownHost);
    // Edit > Protections Checked. The log's line.
    QString checked();

Q_SIGNALS:
    void changed(int output, bool on);
    void uncheckedChanged(bool unchecked);

private:
    void replace(const ProtectedOutputs& outputs);

    PanelSettings& m_settings;
    ProtectionStore m_store;
    ProtectedOutputs m_outputs;
    // The address the protections were read for.
    QString m_host;
    // Addresses whose protections file was damaged, until checked.
    QSet<QString> m_unchecked;
};

} // namespace veskar
