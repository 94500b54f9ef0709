/*
 * Carries out one checked remote command on a target. Refusals are tried in a fixed order (busy,
 * not connected, changes held) before the command's kind picks the target call, so a refused
 * command changes nothing.
 */
#include "remote/remote_target.h"

#include "protocol/channels.h"

namespace veskar::remote {

std::string perform(RemoteTarget& target, const RemoteCommand& c, const std::string& sender,
                    const LaterAnswer& later) {
    using Kind = RemoteCommand::Kind;
    if (target.busy())
        return reason::Busy;
    // Moving the selection through the scene list needs no device.
    const bool needsDevice = c.kind != Kind::SceneNext && c.kind != Kind::ScenePrevious;
    if (needsDevice && !target.acceptsChanges())
        return reason::NotConnected;
    // Held changes still let a refresh through, and never hold back moving the scene selection,
    // which needs no device.
    if (const std::string held = target.changesHeld();
        !held.empty() && needsDevice && c.kind != Kind::Refresh)
        return held;
    switch (c.kind) {
    case Kind::Route:
        if (target.isProtected(c.output))
            return reason::Protected;
        target.setRoute(c.input, c.output, c.on, sender);
        return {};
    case Kind::Gain:
        if (target.isProtectedGain(c.gainSelector, c.gainEntry))
            return reason::Protected;
        target.setGain(c.gainSelector, c.gainEntry, sender);
        return {};
    case Kind::Refresh:
        target.refresh(sender);
        return {};
    case Kind::Undo:
        return target.undo(sender, later);
    case Kind::SceneGo:
    case Kind::SceneNext:
    case Kind::ScenePrevious:
    case Kind::SceneRecall:
        return target.scene(c, sender, later);
    // Subscribe, Unsubscribe and Released are not carried out here: they leave the switch and are
    // answered as an unknown address.
    case Kind::Subscribe:
    case Kind::Unsubscribe:
    case Kind::Released:
        break;
    }
    return reason::UnknownAddress;
}

} // namespace veskar::remote
