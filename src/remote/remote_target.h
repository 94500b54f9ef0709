#pragma once

#include "protocol/channels.h"
#include "protocol/matrix_setting.h"
#include "remote/remote_command.h"

#include <optional>
#include <string>
#include <vector>

namespace veskar::remote {

// What a remote command acts on: the window, or a test's stand-in. `sender`
// is the controller's "address:port", for the log.
class RemoteTarget {
public:
    virtual ~RemoteTarget() = default;

    // The link is up and the grid takes clicks: what the operator could change now.
    virtual bool acceptsChanges() const = 0;
    // A load, a recall or an undo is under way.
    virtual bool busy() const = 0;
    virtual bool isProtected(int output) const = 0;
    // Whether a gain change is kept from a protected output: by default its
    // own gain only; the window also keeps the rise of an input feeding it.
    virtual bool isProtectedGain(int selector, int entry) const {
        (void)entry;
        return gainSide(selector) == Side::Output && isProtected(gainChannel(selector));
    }

    // The control set as a click sets it; the window sends it.
    virtual void setRoute(int input, int output, bool on, const std::string& sender) = 0;
    virtual void setGain(int selector, int entry, const std::string& sender) = 0;
    virtual void refresh(const std::string& sender) = 0;
    // Empty when done, else the reason it was not.
    virtual std::string undo(const std::string& sender) = 0;
    // SceneGo, SceneNext, ScenePrevious or SceneRecall: empty when done.
    virtual std::string scene(const RemoteCommand& command, const std::string& sender) = 0;

    // A message was refused: the log says so.
    virtual void refused(const std::string& sender, const std::string& address,
                         const std::string& why) = 0;
    // A controller subscribed (or stopped).
    virtual void subscribed(const std::string& sender, bool on) = 0;

    // Why no change is taken from any controller now (the protections could
    // not be read), or empty.
    virtual std::string changesHeld() const { return {}; }
    // What a new subscriber is told: the routing and gains the device
    // confirmed, when connected, and the scene list's selection.
    virtual std::optional<MatrixSetting> state() const { return std::nullopt; }
    virtual std::string selectedScene() const { return {}; }
    // The route or gain already shows what `command` asks, with nothing owed.
    virtual bool holds(const RemoteCommand&) const { return false; }
    // `count` refusals of `sender` were neither answered nor logged one by one.
    virtual void refusalsCounted(const std::string& /*sender*/, int /*count*/) {}
    // A subscription ended without an unsubscribe: "lapsed", "refused".
    virtual void subscriptionEnded(const std::string& /*sender*/, const std::string& /*why*/) {}
};

// The devices a panel drives, for the commands that name one. A panel of one
// device without a name needs none: RemoteControl takes its RemoteTarget.
class RemoteDevices {
public:
    virtual ~RemoteDevices() = default;

    // The device the addresses without a name act on; it also hears of
    // refusals and subscriptions, and answers for the panel (scenes).
    virtual RemoteTarget& first() = 0;
    // The device of that name, the first one included, or null when none
    // has it. Names are compared ignoring case.
    virtual RemoteTarget* named(const std::string& name) = 0;
    // Every device's name in order, the first's first; empty when the first
    // has no name and is the only device.
    virtual std::vector<std::string> names() const = 0;
};

// Carries out a checked command other than (un)subscribe: empty when it was
// done, else the reason it was refused. Nothing changes when it is refused.
std::string perform(RemoteTarget& target, const RemoteCommand& command, const std::string& sender);

} // namespace veskar::remote
