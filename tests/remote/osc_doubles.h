/*
 * Test doubles for the remote control. They describe a checked message as text, provide a
 * RemoteTarget that records each request as a line instead of acting on it, and build and deliver
 * OSC messages. deliver encodes a message and hands the bytes straight to
 * RemoteControl::handleDatagram, so no socket is involved. The target's public fields set the
 * answers RemoteControl sees: offline, busy, a protected output, and immediate refusals of an undo
 * or a scene. The recorded lists hold what it was asked to do.
 */
#pragma once

// A controller's socket, a target that records what it is asked, and how a
// test reads a checked message, for the remote control's tests.

#include "remote/osc_codec.h"
#include "remote/osc_dispatch.h"
#include "remote/remote_control.h"
#include "support/osc_controller.h"
#include "support/osc_words.h"

#include <QStringList>

#include <utility>

namespace veskar::test {

using namespace veskar::remote;

// Turns the compact word form that tests write into OSC arguments.
inline std::vector<OscArgument> arguments(const QString& words) {
    return oscArguments(words);
}

// How a test reads a command: "route 12>19 on", "gain 40 entry 6", "recall show".
inline QString describeKind(const RemoteCommand& c) {
    using Kind = RemoteCommand::Kind;
    switch (c.kind) {
    case Kind::Route:
        return QStringLiteral("route %1>%2 %3").arg(c.input).arg(c.output).arg(c.on ? "on" : "off");
    case Kind::Gain:
        return QStringLiteral("gain %1 entry %2").arg(c.gainSelector).arg(c.gainEntry);
    case Kind::SceneRecall:
        return QStringLiteral("recall ") + QString::fromStdString(c.scene);
    case Kind::SceneGo:
        return QStringLiteral("go");
    case Kind::SceneNext:
        return QStringLiteral("next");
    case Kind::ScenePrevious:
        return QStringLiteral("previous");
    case Kind::Refresh:
        return QStringLiteral("refresh");
    case Kind::Undo:
        return QStringLiteral("undo");
    case Kind::Subscribe:
        // A replyPort of 0 means no port was given, so only the word is shown.
        return c.replyPort ? QStringLiteral("subscribe %1").arg(c.replyPort)
                           : QStringLiteral("subscribe");
    case Kind::Unsubscribe:
        return c.replyPort ? QStringLiteral("unsubscribe %1").arg(c.replyPort)
                           : QStringLiteral("unsubscribe");
    case Kind::Released:
        return QStringLiteral("released");
    }
    // Reached only for a kind value outside the listed enumerators.
    return {};
}

// A checked message: the command, after "Stage: " when it names a device, or
// the refusal's reason.
inline QString describe(const Checked& checked) {
    // A refusal is held as its reason string. Anything else is a command.
    if (const auto* why = std::get_if<std::string>(&checked))
        return QString::fromStdString(*why);
    const RemoteCommand& c = std::get<RemoteCommand>(checked);
    return c.device.empty()
               ? describeKind(c)
               : QString::fromStdString(c.device) + QStringLiteral(": ") + describeKind(c);
}

// Stands in for the window: records what it was asked to do.
class RecordingTarget : public RemoteTarget {
public:
    // A false value makes acceptsChanges report the device as not connected.
    bool accepts = true;
    bool isBusy = false;
    // Only this one output number counts as protected. 0 protects no channel.
    int protectedOutput = 0;
    // When non-empty, returned from scene at once as the refusal and nothing is recorded. When
    // empty, the scene is recorded and its later answer kept.
    std::string sceneAnswer;
    std::string undoAnswer;
    std::optional<MatrixSetting> setting; // connected with this routing
    std::string selected;
    QStringList done;
    QStringList refusals;
    QStringList ended;
    int counted = 0;
    // Counts subscribed calls and subscriptionEnded calls alike.
    int subscriptionLines = 0;        // subscribed, unsubscribed or ended, one line each
    int subscriptionLinesCounted = 0; // and those only counted

    bool acceptsChanges() const override { return accepts; }
    bool busy() const override { return isBusy; }
    bool isProtected(int output) const override { return output == protectedOutput; }
    void setRoute(int input, int output, bool on, const std::string&) override {
        done << QStringLiteral("route %1>%2 %3").arg(input).arg(output).arg(on ? "on" : "off");
    }
    void setGain(int selector, int entry, const std::string&) override {
        done << QStringLiteral("gain %1 entry %2").arg(selector).arg(entry);
    }
    void refresh(const std::string&) override { done << QStringLiteral("refresh"); }
    // Mirrors scene: an empty undoAnswer starts the undo and keeps `later` for endsRefused.
    std::string undo(const std::string&, LaterAnswer later) override {
        if (undoAnswer.empty()) {
            done << QStringLiteral("undo");
            later_ = std::move(later);
        }
        return undoAnswer;
    }
    std::string scene(const RemoteCommand& c, const std::string&, LaterAnswer later) override {
        if (sceneAnswer.empty()) {
            done << describeKind(c);
            later_ = std::move(later);
        }
        return sceneAnswer;
    }
    // The procedure last started ends, refused with `why`.
    void endsRefused(const std::string& why) {
        // Clears later_ before calling it, so a second call does nothing. An empty `why` stands
        // for a procedure that ended well.
        if (later_)
            std::exchange(later_, {})(why);
    }
    void refused(const std::string&, const std::string& address, const std::string& why) override {
        refusals << QString::fromStdString(address + " " + why);
    }
    void subscribed(const std::string&, bool) override { ++subscriptionLines; }
    std::optional<MatrixSetting> state() const override { return setting; }
    std::string selectedScene() const override { return selected; }
    // True only when a setting is known, the command is a route, and its crosspoint already has
    // the requested state.
    bool holds(const RemoteCommand& c) const override {
        return setting && c.kind == RemoteCommand::Kind::Route &&
               setting->crosspoints[static_cast<std::size_t>(crosspointIndex(c.input, c.output))] ==
                   (c.on ? 1 : 0);
    }
    void refusalsCounted(const std::string&, int count) override { counted += count; }
    void subscriptionEnded(const std::string& sender, const std::string& why) override {
        ended << QString::fromStdString(sender + " " + why);
        ++subscriptionLines;
    }
    void subscriptionsCounted(const std::string&, int count) override {
        subscriptionLinesCounted += count;
    }

private:
    LaterAnswer later_;
};

using Controller = OscController;

// Channels are given as string tokens such as "d12". `on` is sent as an integer, so values other
// than 0 and 1 can be tested.
inline OscMessage route(const char* input, const char* output, int on) {
    return {"/veskar24/route",
            {OscArgument::string(input), OscArgument::string(output), OscArgument::integer(on)}};
}

// Bypasses the socket: the encoded bytes are handled synchronously as if they came from `from`.
inline void deliver(RemoteControl& control, const OscMessage& message, const Endpoint& from) {
    const std::vector<char> bytes = encodeOsc(message);
    control.handleDatagram(bytes.data(), bytes.size(), from);
}

} // namespace veskar::test
