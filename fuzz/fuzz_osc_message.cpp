#include "protocol/channels.h"
#include "protocol/device_name.h"
#include "remote/feedback.h"
#include "remote/osc_codec.h"
#include "remote/osc_dispatch.h"
#include "remote/remote_control.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <utility>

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
    LaterAnswer later; // of the undo or scene started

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
    std::string undo(const std::string&, LaterAnswer answer) override {
        later = std::move(answer);
        return {};
    }
    std::string scene(const RemoteCommand& c, const std::string&, LaterAnswer answer) override {
        if (c.kind == RemoteCommand::Kind::SceneRecall &&
            (c.scene.empty() || c.scene.find('/') != std::string::npos || c.scene[0] == '.'))
            std::abort();
        later = std::move(answer);
        return {};
    }
    void refused(const std::string&, const std::string&, const std::string& why) override {
        if (why.empty())
            std::abort();
        ++refusals;
    }
    void subscribed(const std::string&, bool) override {}
};

// "Stage" first and "FOH": a named command reaches the device of its name.
class TwoDevices : public RemoteDevices {
public:
    CheckingTarget stage;
    CheckingTarget foh;

    RemoteTarget& first() override { return stage; }
    RemoteTarget* named(const std::string& name) override {
        CheckingTarget* const both[] = {&stage, &foh};
        const std::vector<std::string> all = names();
        for (std::size_t n = 0; n < all.size(); ++n)
            if (sameDeviceName(name, all[n]))
                return both[n];
        return nullptr;
    }
    std::vector<std::string> names() const override { return {"Stage", "FOH"}; }
};

} // namespace

// Any datagram, read by liblo and checked as the panel does. The first byte
// chooses whether the devices are there, whether the panel holds one device
// or two named ones, and which output is protected; the rest is the datagram.
// Nothing crashes, and nothing changes but through a route or a gain that
// the checks passed, on the device it names.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    TwoDevices devices;
    for (CheckingTarget* t : {&devices.stage, &devices.foh}) {
        t->accepts = (data[0] & 0x80) == 0;
        t->protectedOutput = data[0] % 25;
    }
    const bool two = (data[0] & 0x40) != 0;
    const char* datagram = reinterpret_cast<const char*>(data + 1);
    const std::size_t length = size - 1;

    const Decoded decoded = decodeOsc(datagram, length);
    bool mayChange = false;
    std::string device;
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
        if (const auto* c = std::get_if<RemoteCommand>(&checked)) {
            mayChange =
                c->kind == RemoteCommand::Kind::Route || c->kind == RemoteCommand::Kind::Gain;
            if (!c->device.empty() && !isDeviceName(c->device))
                std::abort();
            device = c->device;
        }
    }
    {
        std::optional<RemoteControl> control;
        if (two)
            control.emplace(static_cast<RemoteDevices&>(devices));
        else
            control.emplace(static_cast<RemoteTarget&>(devices.stage));
        control->handleDatagram(datagram, length, {0x7F000001, 5000});
    }
    // A procedure that ends after remote control has gone answers nobody.
    const int told = devices.stage.refusals + devices.foh.refusals;
    for (CheckingTarget* t : {&devices.stage, &devices.foh})
        if (t->later)
            t->later(reason::NothingToUndo);
    if (devices.stage.refusals + devices.foh.refusals != told)
        std::abort();
    // Only the named device changes; with one device, no name reaches it.
    const bool toFoh = two && sameDeviceName(device, "FOH");
    const bool toStage = device.empty() || (two && sameDeviceName(device, "Stage"));
    if (devices.stage.changes > (mayChange && toStage ? 1 : 0) ||
        devices.foh.changes > (mayChange && toFoh ? 1 : 0))
        std::abort();
    // A reply is never answered, or two programs would answer each other.
    // Refusals are told to the first device only.
    const int refusals = devices.stage.refusals + devices.foh.refusals;
    if (devices.foh.refusals > 0 ||
        (isReplyAddress(decoded.address) && (refusals > 0 || devices.stage.changes > 0)))
        std::abort();
    return 0;
}
