/*
 * Holds one device's matrix state in fixed arrays and bitsets, and each setter range-checks its
 * index, normalizes the value and emits its signal only when the stored value actually changes, so
 * listeners are never told of a change that did not happen. Crosspoints, gains and names are
 * indexed per control. The pending, changed-on-device and marked looks are bitsets over ControlId
 * item numbers, and all of them report through lookChanged.
 */
#include "panel/matrix_model.h"

namespace veskar {

namespace {
// Only called with an index that has already passed its range check.
std::size_t at(int index) {
    return static_cast<std::size_t>(index);
}
} // namespace

MatrixModel::MatrixModel(QObject* parent) : QObject(parent) {
    m_gains.fill(-1); // no entry until the page's load step selects "0"
    for (int n = 0; n < NameCount; ++n)
        m_names[at(n)] = QString::fromStdString(defaultChannelName(n));
}

int MatrixModel::crosspoint(int k) const {
    return isCrosspointIndex(k) ? m_crosspoints[at(k)] : 0;
}

void MatrixModel::setCrosspoint(int k, int value) {
    if (!isCrosspointIndex(k))
        return;
    // Any value other than 1 or 2 is stored as 0; for example, setCrosspoint(k, 5) on a crosspoint
    // that is already off stores 0 and emits nothing.
    const auto stored = static_cast<signed char>(value == 1 ? 1 : value == 2 ? 2 : 0);
    if (m_crosspoints[at(k)] == stored)
        return;
    m_crosspoints[at(k)] = stored;
    Q_EMIT crosspointChanged(k);
}

int MatrixModel::gain(int g) const {
    return isGainSelector(g) ? m_gains[at(g)] : -1;
}

void MatrixModel::setGain(int g, int entry) {
    if (!isGainSelector(g))
        return;
    // An out-of-range entry is stored as -1, the same as no selection, so it emits only if the
    // list had an entry.
    const int stored = isGainEntry(entry) ? entry : -1;
    if (m_gains[at(g)] == stored)
        return;
    m_gains[at(g)] = stored;
    Q_EMIT gainChanged(g);
}

QString MatrixModel::name(int n) const {
    return isGainSelector(n) ? m_names[at(n)] : QString();
}

void MatrixModel::setName(int n, const QString& name) {
    if (!isGainSelector(n) || m_names[at(n)] == name)
        return;
    m_names[at(n)] = name;
    Q_EMIT nameChanged(n);
}

void MatrixModel::setLook(Looks& looks, int item, bool on) {
    // The range check comes before test(), which would otherwise throw std::out_of_range.
    if (item < 0 || item >= ControlId::ItemCount || looks.test(at(item)) == on)
        return;
    looks.set(at(item), on);
    Q_EMIT lookChanged(item);
}

void MatrixModel::setMarked(const std::vector<int>& marked) {
    Looks next;
    // Indexes outside the crosspoint range are dropped rather than marked.
    for (int k : marked)
        if (isCrosspointIndex(k))
            next.set(at(k));
    // The XOR keeps exactly the crosspoints whose mark flipped; old {3,7} and new {7,9} give
    // {3,9}, so two lookChanged signals go out.
    const Looks changed = next ^ m_marked;
    m_marked = next;
    for (int k = 0; k < CrosspointCount; ++k)
        if (changed.test(at(k)))
            Q_EMIT lookChanged(k);
}

void MatrixModel::setProtected(int output, bool on) {
    if (output < 1 || output > ChannelsPerSide || m_protected.contains(output) == on)
        return;
    m_protected.set(output, on);
    Q_EMIT protectionChanged(output, on);
}

void MatrixModel::setEnabled(bool enabled) {
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    Q_EMIT enabledChanged(enabled);
}

} // namespace veskar
