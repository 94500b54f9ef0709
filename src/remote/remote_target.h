#pragma once

#include "protocol/channels.h"
#include "protocol/matrix_setting.h"
#include "remote/remote_command.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace veskar::remote {

// How a command whose procedure goes on after the call is answered once it
// has ended: with why it was not done, which goes back to its sender as any
// refusal does (logged, and under the same limits). Called at most once, and
// only for a refusal; it does nothing once remote control has stopped.
using LaterAnswer = std::function<void(const std::string& why)>;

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
    // Starts the undo and returns: the reason it was refused when that is
    // known at once, else empty, and `later` tells a refusal found once it
    // has waited (nothing to undo, the link lost).
    virtual std::string undo(const std::string& sender, LaterAnswer later) = 0;
    // SceneGo, SceneNext, ScenePrevious or SceneRecall, answered as undo():
    // a recall that started and did not finish is told through `later`.
    virtual std::string scene(const RemoteCommand& command, const std::string& sender,
                              LaterAnswer later) = 0;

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
    // `count` subscribes, unsubscribes and ends of `sender`'s were not
    // logged one by one.
    virtual void subscriptionsCounted(const std::string& /*sender*/, int /*count*/) {}
};

// A device a scene played across the panel's devices was meant for and did
// not reach: its name and why, as a refusal words it ("not connected",
// "still differs").
struct SceneMiss {
    std::string device;
    std::string why;

    friend bool operator==(const SceneMiss&, const SceneMiss&) = default;
};

// How a scene played across devices is answered once it has ended: each
// device it missed, and `why` when it reached no device at all (else
// empty). Called at most once; it does nothing once remote control has
// stopped.
using SceneAnswer =
    std::function<void(const std::vector<SceneMiss>& missed, const std::string& why)>;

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
    // Go or a recall (SceneGo, SceneRecall) as a panel of several devices
    // plays it: across them all, whatever the first one does, each device
    // not connected or busy skipped. Nothing when the first device plays
    // its scenes alone (a panel of one); else empty when it started, or the
    // reason it was refused at once. Its end goes to `answer`.
    virtual std::optional<std::string> playScene(const RemoteCommand& /*command*/,
                                                 const std::string& /*sender*/,
                                                 SceneAnswer /*answer*/) {
        return std::nullopt;
    }
};

// Carries out a checked command other than (un)subscribe: empty when it was
// done or started, else the reason it was refused at once. Nothing changes
// when it is refused. An undo or a scene that goes on tells a later refusal
// through `later`.
std::string perform(RemoteTarget& target, const RemoteCommand& command, const std::string& sender,
                    const LaterAnswer& later = {});

} // namespace veskar::remote
