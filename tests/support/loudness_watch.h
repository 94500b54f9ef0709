#pragma once

#include "protocol/channels.h"
#include "protocol/matrix_setting.h"
#include "protocol/protected_outputs.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <random>

namespace veskar::test {

// Looks at a device after every command of a procedure that takes it from
// `before` to `after`: no route may be on while its input or output gain is
// louder (a lower entry) than both its value before and after; and a
// protected output may get no louder at any moment: its routes and gain stay
// as they were, and no input routed to it rises.
class LoudnessWatch {
public:
    LoudnessWatch(const MatrixSetting& before, const MatrixSetting& after,
                  const ProtectedOutputs& protect = {})
        : m_before(before), m_after(after), m_protect(protect) {
        for (int& entry : m_after.gains)
            if (!isGainEntry(entry))
                entry = NeutralGainEntry; // where a preset's "-1" leaves the list
    }

    template <typename Crosspoints>
    void look(const Crosspoints& crosspoints, const std::array<int, GainCount>& gains,
              const QString& command) {
        ++m_looks;
        const auto at = [](int i) { return static_cast<std::size_t>(i); };
        const auto louder = [&](int g) {
            return gains[at(g)] < m_before.gains[at(g)] && gains[at(g)] < m_after.gains[at(g)];
        };
        for (int k = 0; k < CrosspointCount; ++k) {
            const int input = crosspointInput(k);
            const int output = crosspointOutput(k);
            const int in = gainSelector(Side::Input, input);
            const int out = gainSelector(Side::Output, output);
            const bool on = crosspoints[at(k)] != 0;
            if (on && (louder(in) || louder(out)))
                note(QStringLiteral("after \"%1\": route %2>%3 on, gains %4/%5")
                         .arg(command)
                         .arg(input)
                         .arg(output)
                         .arg(gains[at(in)])
                         .arg(gains[at(out)]));
            if (!m_protect.contains(output))
                continue;
            if (on != (m_before.crosspoints[at(k)] == 1) ||
                gains[at(out)] != m_before.gains[at(out)])
                note(QStringLiteral("after \"%1\": protected output %2 changed")
                         .arg(command)
                         .arg(output));
            else if (on && gains[at(in)] < m_before.gains[at(in)])
                note(QStringLiteral("after \"%1\": input %2 rose into protected output %3")
                         .arg(command)
                         .arg(input)
                         .arg(output));
        }
    }

    const QStringList& breaks() const { return m_breaks; }
    int looks() const { return m_looks; }

private:
    void note(const QString& what) {
        if (m_breaks.size() < 5)
            m_breaks << what;
    }

    MatrixSetting m_before;
    MatrixSetting m_after;
    ProtectedOutputs m_protect;
    QStringList m_breaks;
    int m_looks = 0;
};

// A random routing (about one crosspoint in eight on) and random gains.
inline MatrixSetting randomSetting(std::mt19937& random) {
    MatrixSetting setting;
    std::bernoulli_distribution on(0.12);
    std::uniform_int_distribution<int> entry(0, GainEntryCount - 1);
    for (int& k : setting.crosspoints)
        k = on(random) ? 1 : 0;
    for (int& g : setting.gains)
        g = entry(random);
    return setting;
}

// After `from`: a few changes, or as often a whole new scene.
inline MatrixSetting nextSetting(const MatrixSetting& from, std::mt19937& random) {
    if (std::bernoulli_distribution(0.5)(random))
        return randomSetting(random);
    MatrixSetting next = from;
    std::bernoulli_distribution change(0.05);
    std::uniform_int_distribution<int> entry(0, GainEntryCount - 1);
    for (int& k : next.crosspoints)
        if (change(random))
            k = 1 - k;
    for (int& g : next.gains)
        if (change(random) || change(random))
            g = entry(random);
    return next;
}

} // namespace veskar::test
