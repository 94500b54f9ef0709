#pragma once

#include "protocol/channels.h"
#include "protocol/control_id.h"
#include "protocol/protected_outputs.h"

#include <QObject>
#include <QString>

#include <array>
#include <bitset>
#include <vector>

namespace veskar {

// One device's matrix as the panel shows it: the 576 crosspoint values, the
// 48 gain entries and the 48 channel names, with how each control looks (not
// confirmed by the device, changed on the device, named by a comparison) and
// whether the grid takes clicks. The page paints from it and writes the
// operator's changes into it; everything else (the Panel the procedures see,
// the remote control, the tests) reads it here, never from a widget. Each
// change is told through its signal, whoever made it.
class MatrixModel : public QObject {
    Q_OBJECT
public:
    explicit MatrixModel(QObject* parent = nullptr);

    // 1 on, 0 off, 2 neither; an index out of range reads 0 and changes nothing.
    int crosspoint(int k) const;
    void setCrosspoint(int k, int value);
    // The selected entry, -1 for none; an entry out of range selects none.
    int gain(int g) const;
    void setGain(int g, int entry);
    QString name(int n) const;
    void setName(int n, const QString& name);

    // ControlId item numbering, crosspoints and gains alike.
    bool isPending(int item) const { return test(m_pending, item); }
    void setPending(int item, bool pending) { setLook(m_pending, item, pending); }
    bool isChangedOnDevice(int item) const { return test(m_changed, item); }
    void setChangedOnDevice(int item, bool changed) { setLook(m_changed, item, changed); }
    // The crosspoints a comparison names, and only them.
    bool isMarked(int k) const { return isCrosspointIndex(k) && test(m_marked, k); }
    void setMarked(const std::vector<int>& marked);
    // Output channel numbers 1..24.
    bool isProtected(int output) const { return m_protected.contains(output); }
    void setProtected(int output, bool on);

    // Whether the crosspoints take the operator's clicks and keys.
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

Q_SIGNALS:
    void crosspointChanged(int k);
    void gainChanged(int g);
    void nameChanged(int n);
    // The item's pending, changed or compared look; a protected output's
    // changes its whole row.
    void lookChanged(int item);
    void protectionChanged(int output, bool on);
    void enabledChanged(bool enabled);

private:
    using Looks = std::bitset<ControlId::ItemCount>;
    static bool test(const Looks& looks, int item) {
        return item >= 0 && item < ControlId::ItemCount &&
               looks.test(static_cast<std::size_t>(item));
    }
    void setLook(Looks& looks, int item, bool on);

    std::array<signed char, CrosspointCount> m_crosspoints{};
    std::array<int, GainCount> m_gains{};
    std::array<QString, NameCount> m_names;
    Looks m_pending;
    Looks m_changed;
    Looks m_marked;
    ProtectedOutputs m_protected;
    bool m_enabled = true;
};

} // namespace veskar
