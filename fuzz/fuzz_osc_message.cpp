#include "protocol/channels.h"
#include "remote/feedback.h"
#include "remote/osc_codec.h"
#include "remote/osc_dispatch.h"
#include "remote/remote_control.h"

#include <cstdint>
#include <cstdlib>

namespace {

using namespace veskar;
using namespace veskar::remote;

// Stands in for the window: any change it is asked for must be one the
// device can take, and only a checked route or gain may ask for one.
class CheckingTarget : public RemoteTarget {
public:
    bool accepts = true;
    int protectedOutput = 0;
    int changes = 0;
    int refusals = 0;

    bool acceptsChanges() const override { return accepts; }
    bool busy() const override { return false; }
    bool isProtected(int output) const override { return output == protectedOutput; }
    void setRoute(int input, int output, bool, const std::string&) override {
        if (input < 1 || input > ChannelsPerSide || output < 1 || output > ChannelsPerSide ||
            output == protectedOutput || !accepts)
            std::abort();
        ++changes;
    }
    void setGain(int selector, int entry, const std::string&) override {
        if (!isGainSelector(selector) || !isGainEntry(entry) || !accepts)
            std::abort();
        if (gainSide(selector) == Side::Output && gainChannel(selector) == protectedOutput)
            std::abort();
        ++changes;
    }
    void refresh(const std::string&) override {}
    std::string undo(const std::string&) override { return {}; }
    std::string scene(const RemoteCommand& c, const std::string&) override {
        if (c.kind == RemoteCommand::Kind::SceneRecall &&
            (c.scene.empty() || c.scene.find('/') != std::string::npos || c.scene[0] == '.'))
            std::abort();
        return {};
    }
    void refused(const std::string&, const std::string&, const std::string& why) override {
        if (why.empty())
            std::abort();
        ++refusals;
    }
    void subscribed(const std::string&, bool) override {}
};

} // namespace

// Any datagram, read by liblo and checked as the panel does. The first byte
// chooses whether the device is there and which output is protected; the rest
// is the datagram. Nothing crashes, and nothing changes but through a route
// or a gain that the checks passed.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    CheckingTarget target;
    target.accepts = (data[0] & 0x80) == 0;
    target.protectedOutput = data[0] % 25;
    const char* datagram = reinterpret_cast<const char*>(data + 1);
    const std::size_t length = size - 1;

    const Decoded decoded = decodeOsc(datagram, length);
    bool mayChange = false;
    if (decoded.message) {
        // What liblo read, written again and read back, is the same message.
        bool plain = true;
        for (const OscArgument& a : decoded.message->args)
            plain = plain && (a.type == 'i' || a.type == 's');
        if (plain) {
            const std::vector<char> again = encodeOsc(*decoded.message);
            if (decodeOsc(again.data(), again.size()).message != decoded.message)
                std::abort();
        }
        const Checked checked = checkMessage(*decoded.message);
        if (const auto* c = std::get_if<RemoteCommand>(&checked))
            mayChange =
                c->kind == RemoteCommand::Kind::Route || c->kind == RemoteCommand::Kind::Gain;
    }
    RemoteControl control(target);
    control.handleDatagram(datagram, length, {0x7F000001, 5000});
    if (target.changes > (mayChange ? 1 : 0))
        std::abort();
    // A reply is never answered, or two programs would answer each other.
    if (isReplyAddress(decoded.address) && (target.refusals > 0 || target.changes > 0))
        std::abort();
    return 0;
}
