/*
 * Keeps the undo and redo history of a preset edited without a device. edited() compares the
 * page's setting with m_current. It either folds a change into the last step, while the same
 * single name or address is being typed, or pushes a new captioned step and clears redo. undo and
 * redo move whole PresetEdit records between m_done and m_undone and hand back the setting to
 * show. m_saved is kept apart so unsaved() can compare against it.
 */
#include "presets/preset_edits.h"

#include "presets/undo_history.h"

#include <utility>

namespace veskar {

namespace {

// What differs between two settings, counted by kind; `last` is the index
// of the last one of its kind found.
struct Differences {
    int routes = 0;
    int gains = 0;
    int names = 0;
    bool address = false;
    int lastRoute = -1;
    int lastGain = -1;
    int lastName = -1;

    int count() const { return routes + gains + names + (address ? 1 : 0); }
};

// Crosspoints are compared by raw value, so any change of value counts as a route difference.
Differences differences(const PresetSetting& a, const PresetSetting& b) {
    Differences d;
    for (int k = 0; k < CrosspointCount; ++k)
        if (a.crosspoints[static_cast<std::size_t>(k)] !=
            b.crosspoints[static_cast<std::size_t>(k)]) {
            ++d.routes;
            d.lastRoute = k;
        }
    for (int g = 0; g < GainCount; ++g)
        if (a.gains[static_cast<std::size_t>(g)] != b.gains[static_cast<std::size_t>(g)]) {
            ++d.gains;
            d.lastGain = g;
        }
    for (int n = 0; n < NameCount; ++n)
        if (a.names[static_cast<std::size_t>(n)] != b.names[static_cast<std::size_t>(n)]) {
            ++d.names;
            d.lastName = n;
        }
    d.address = a.host != b.host;
    return d;
}

// Only an edit with exactly one change gets a key: the name's index, or NameCount for the address.
// One name plus one route counts 2, so it gives -1.
int textKeyOf(const Differences& d) {
    if (d.count() != 1)
        return -1;
    if (d.names == 1)
        return d.lastName;
    return d.address ? NameCount : -1;
}

} // namespace

bool sameSetting(const PresetSetting& a, const PresetSetting& b) {
    return a.host == b.host && a.names == b.names && a.crosspoints == b.crosspoints &&
           a.gains == b.gains;
}

QString editCaption(const PresetSetting& before, const PresetSetting& after) {
    const Differences d = differences(before, after);
    if (d.count() == 1) {
        if (d.routes == 1)
            return changeCaption(d.lastRoute,
                                 after.crosspoints[static_cast<std::size_t>(d.lastRoute)]);
        if (d.gains == 1)
            return changeCaption(CrosspointCount + d.lastGain,
                                 after.gains[static_cast<std::size_t>(d.lastGain)]);
        if (d.names == 1)
            return QStringLiteral("%1 %2 name")
                .arg(gainSide(d.lastName) == Side::Input ? QStringLiteral("Input")
                                                         : QStringLiteral("Output"),
                     QString::fromStdString(
                         channelText(gainChannel(d.lastName), ChannelStyle::Label)));
        // Reached only when the single change is the address.
        return QStringLiteral("Address");
    }
    return QStringLiteral("%1 changes").arg(d.count());
}

PresetEdits::PresetEdits(PresetSetting saved) : m_saved(saved), m_current(std::move(saved)) {}

bool PresetEdits::edited(const PresetSetting& now) {
    const Differences d = differences(m_current, now);
    if (d.count() == 0)
        return false;
    const int key = textKeyOf(d);
    // Typing on in the box of the last step, with nothing taken back since.
    if (key >= 0 && m_undone.empty() && !m_done.empty() && m_done.back().textKey == key) {
        m_current = now;
        // Typed back to what it was: no step at all.
        if (sameSetting(m_done.back().before, now))
            m_done.pop_back();
        else
            m_done.back().after = now;
        return true;
    }
    // A new step makes the undone steps unreachable, so redo is cleared.
    m_undone.clear();
    m_done.push_back({editCaption(m_current, now), m_current, now, key});
    // Beyond Limit (100) steps the oldest are dropped from the front, which is why m_done is a
    // deque.
    while (m_done.size() > Limit)
        m_done.pop_front();
    m_current = now;
    return true;
}

std::optional<PresetSetting> PresetEdits::undo() {
    if (m_done.empty())
        return std::nullopt;
    m_current = m_done.back().before;
    m_undone.push_back(std::move(m_done.back()));
    m_done.pop_back();
    // A name typed again after an undo is a step of its own.
    m_undone.back().textKey = -1;
    return m_current;
}

std::optional<PresetSetting> PresetEdits::redo() {
    if (m_undone.empty())
        return std::nullopt;
    m_current = m_undone.back().after;
    m_done.push_back(std::move(m_undone.back()));
    m_undone.pop_back();
    return m_current;
}

QString PresetEdits::undoCaption() const {
    return m_done.empty() ? QString() : m_done.back().caption;
}

QString PresetEdits::redoCaption() const {
    return m_undone.empty() ? QString() : m_undone.back().caption;
}

void PresetEdits::saved() {
    m_saved = m_current;
    // A step that straddles a save stays whole: typing on after it starts anew.
    if (!m_done.empty())
        m_done.back().textKey = -1;
}

} // namespace veskar
