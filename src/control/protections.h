#pragma once

#include "presets/protection_store.h"
#include "protocol/device_address.h"
#include "protocol/protected_outputs.h"
#include "protocol/protection_gate.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace veskar {

class PanelSettings;

// The outputs of a device nothing may change, kept per device (its
// identity: the address the connection reaches, with its port), and whether
// a damaged file has left them unchecked, which holds back every remote
// change. What another panel on the same home protects for the device is
// taken up as it is written.
class Protections : public QObject {
    Q_OBJECT
public:
    explicit Protections(PanelSettings& settings, QString folder = ProtectionStore::defaultFolder(),
                         QObject* parent = nullptr);

    const ProtectedOutputs& outputs() const { return m_outputs; }
    // The one check every change command of the device passes.
    ProtectionGate gate() const { return ProtectionGate(m_outputs); }
    // The protections of the device read last were damaged and the operator
    // has not yet said they were checked.
    bool unchecked() const;
    // The device they were read for; nothing before the first.
    const std::optional<DeviceIdentity>& device() const { return m_device; }

    // Reads the protections kept for `device`, whose address was typed as
    // `typed` (earlier versions kept them under that). Any set before a
    // device was known are kept for it first. What the operator must know
    // of a damaged file, or empty.
    QString readFor(const DeviceIdentity& device, const QString& typed = {});
    // Protects an output (1..24) or stops protecting it in what is kept for
    // the device now, and takes up what another panel kept meanwhile. Kept
    // for the device they were read for, else `shown` (the device the
    // address box names), else once a device is read. What the operator is
    // told.
    QString toggle(int output, const std::optional<DeviceIdentity>& shown);
    // Edit > Protections Checked. The log's line.
    QString checked();

Q_SIGNALS:
    void changed(int output, bool on);
    void uncheckedChanged(bool unchecked);

private:
    void replace(const ProtectedOutputs& outputs);
    // What is kept for the device, with the changes held for the run.
    ProtectedOutputs withRunChanges(ProtectedOutputs kept) const;
    // Another panel wrote the device's file: its protections are taken up.
    void takeUp();
    QString label() const;

    PanelSettings& m_settings;
    ProtectionStore m_store;
    ProtectedOutputs m_outputs;
    std::optional<DeviceIdentity> m_device;
    // The address as typed for it, which earlier versions kept them under.
    QString m_typed;
    // Devices (their keys) whose protections file was damaged, until checked.
    QSet<QString> m_unchecked;
    // Set while no device was known: (output, on), kept for the first one.
    std::vector<std::pair<int, bool>> m_unkept;
    // Changes the file could not take (output -> on): they hold for the run
    // over whatever is read for the device.
    std::map<int, bool> m_forRun;
    bool m_watching = false;
};

} // namespace veskar
