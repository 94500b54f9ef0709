/*
 * Turns each Kind into four forms: the operator's sentence, a one-line reason, the panel's
 * message-box text when it has one, and the remote controller's reason. m_detail carries the
 * action, scene name or problem; m_words is filled only by the two factories here.
 */
#include "control/refusal.h"

#include "presets/preset_slot.h"
#include "remote/remote_command.h"

namespace veskar {

Refusal Refusal::unreadableScene(const QString& problem, const QString& words) {
    Refusal r(Kind::UnreadableScene, problem);
    // Empty `words` fall back to the problem's own text.
    r.m_words = words.isEmpty() ? problem : words;
    return r;
}

Refusal Refusal::stillDiffers(const QString& name, std::size_t left) {
    Refusal r(Kind::StillDiffers, name);
    r.m_words =
        left == 1 ? QStringLiteral("1 difference") : QStringLiteral("%1 differences").arg(left);
    return r;
}

QString Refusal::words() const {
    switch (m_kind) {
    case Kind::Busy:
        // For Busy the detail is the action the operator chose, handed to slotTakenMessage.
        return slotTakenMessage(m_detail);
    case Kind::NotConnected:
        return QStringLiteral("Please Connect");
    case Kind::NothingToUndo:
        return QStringLiteral("Nothing to take back.");
    case Kind::NoSceneSelected:
        return QStringLiteral("Choose a scene first.");
    case Kind::UnknownScene:
        return QStringLiteral("No scene \"%1\"").arg(m_detail);
    case Kind::UnreadableScene:
        return m_words;
    case Kind::NotFinished:
        return QStringLiteral("The recall of scene \"%1\" did not finish").arg(m_detail);
    case Kind::StillDiffers:
        return QStringLiteral("After scene \"%1\" the device still differs: %2")
            .arg(m_detail, m_words);
    }
    return {};
}

QString Refusal::reasonText() const {
    switch (m_kind) {
    case Kind::UnreadableScene:
        return m_detail;
    // With 3 left: "still differs: 3 differences", without the scene name that words() puts first.
    case Kind::StillDiffers:
        return QStringLiteral("still differs: %1").arg(m_words);
    default:
        return words();
    }
}

QString Refusal::box() const {
    switch (m_kind) {
    case Kind::NotConnected:
        return QStringLiteral("Please Connect");
    case Kind::UnknownScene:
        return QStringLiteral("No such Name");
    default:
        return {};
    }
}

std::string Refusal::oscReason() const {
    switch (m_kind) {
    case Kind::Busy:
        return remote::reason::Busy;
    case Kind::NotConnected:
        return remote::reason::NotConnected;
    case Kind::NothingToUndo:
        return remote::reason::NothingToUndo;
    case Kind::NoSceneSelected:
        return remote::reason::NoSceneSelected;
    case Kind::UnknownScene:
        return remote::reason::UnknownScene;
    case Kind::UnreadableScene:
    // Both tell a remote controller only that the scene was not recalled.
    case Kind::NotFinished:
        return remote::reason::SceneNotRecalled;
    case Kind::StillDiffers:
        return remote::reason::StillDiffers;
    }
    return {};
}

} // namespace veskar
