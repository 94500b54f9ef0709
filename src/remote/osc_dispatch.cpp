/*
 * Turns a decoded OSC message into a checked RemoteCommand, or into the reason string it is
 * refused with. checkMessage first tries the "/veskar24/NAME/tail" shape of one named device. When
 * the address is not of that shape, checkUnnamed matches it exactly: route and gain have their own
 * checkers, and the argument-less addresses come from a table. A named address is rewritten
 * without its name and checked by checkUnnamed, so both shapes keep the same argument rules; only
 * a successful check is then given the name. Numbers pass through wholeNumber and switchValue, so
 * float and boolean tags are taken where an int is meant, and no state is kept between calls.
 */
#include "remote/osc_dispatch.h"

#include "protocol/device_name.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace veskar::remote {

namespace {

using Kind = RemoteCommand::Kind;

// One exact address and the kind it makes, scanned in order by checkUnnamed.
struct Plain {
    std::string_view address;
    Kind kind;
};

// The addresses that take no argument.
constexpr std::array<Plain, 8> PlainAddresses{{
    {"/veskar24/scene/go", Kind::SceneGo},
    {"/veskar24/scene/next", Kind::SceneNext},
    {"/veskar24/scene/previous", Kind::ScenePrevious},
    {"/veskar24/refresh", Kind::Refresh},
    {"/veskar24/undo", Kind::Undo},
    {"/veskar24/subscribe", Kind::Subscribe},
    {"/veskar24/unsubscribe", Kind::Unsubscribe},
    {"/veskar24/scene/recall", Kind::SceneRecall},
}};

// Longer than any scene file name the folder can hold.
constexpr std::size_t SceneNameLimit = 255;

// Rejects empty or over-long names, a leading dot ("." and ".." included), path separators and
// control characters, so the name is always one plain file name.
bool isSceneName(std::string_view name) {
    if (name.empty() || name.size() > SceneNameLimit || name.front() == '.')
        return false;
    for (char c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20)
            return false;
    return true;
}

bool isNumber(const OscArgument& a) {
    return a.type == 'i' || a.type == 'f';
}

// An int32, or a float holding a whole number: touch panels send nothing but
// floats. Nothing for a fraction, which no value here takes.
std::optional<std::int32_t> wholeNumber(const OscArgument& a) {
    if (a.type == 'i')
        return a.i;
    // The 1e9 bound keeps the cast inside int32. For example 3.0f gives 3, 2.5f fails the trunc
    // test, and NaN or infinity fail isfinite.
    if (a.type == 'f' && std::isfinite(a.f) && std::trunc(a.f) == a.f && std::fabs(a.f) < 1e9f)
        return static_cast<std::int32_t>(a.f);
    return std::nullopt;
}

// An on/off argument: 1 or T is on, 0 or F off; nothing for any other value.
std::optional<bool> switchValue(const OscArgument& a) {
    if (a.type == 'T' || a.type == 'F')
        return a.type == 'T';
    const auto n = wholeNumber(a);
    // For example, a float 1.0 is on and an int 0 is off, while 2 gives nothing, which the callers
    // refuse as OutOfRange.
    if (n && (*n == 0 || *n == 1))
        return *n == 1;
    return std::nullopt;
}

Checked route(const OscMessage& m) {
    // The tag string is checked before any argument is indexed, so args[0..2] exist below.
    const std::string types = m.types();
    if (types.size() != 3 || types[0] != 's' || types[1] != 's' ||
        (!isNumber(m.args[2]) && types[2] != 'T' && types[2] != 'F'))
        return std::string(reason::WrongTypes);
    // Channels are checked before the switch value, so "d1", "x9", 1 is refused as UnknownChannel
    // rather than for its value.
    const auto input = parseChannelToken(m.args[0].s);
    const auto output = parseChannelToken(m.args[1].s);
    if (!input || !output)
        return std::string(reason::UnknownChannel);
    const auto on = switchValue(m.args[2]);
    if (!on)
        return std::string(reason::OutOfRange);
    RemoteCommand c;
    c.kind = Kind::Route;
    c.input = *input;
    c.output = *output;
    c.on = *on;
    return c;
}

// Decibels run from -NeutralGainEntry to +NeutralGainEntry, and decibelsEntry maps them to N - dB.
// So 0 dB gives entry NeutralGainEntry, +NeutralGainEntry gives entry 0, and -NeutralGainEntry
// gives 2*NeutralGainEntry.
Checked gain(const OscMessage& m, Side side) {
    if (m.args.size() != 2 || m.args[0].type != 's' || !isNumber(m.args[1]))
        return std::string(reason::WrongTypes);
    const auto channel = parseChannelToken(m.args[0].s);
    if (!channel)
        return std::string(reason::UnknownChannel);
    const auto decibels = wholeNumber(m.args[1]);
    if (!decibels || *decibels < -NeutralGainEntry || *decibels > NeutralGainEntry)
        return std::string(reason::OutOfRange);
    RemoteCommand c;
    c.kind = Kind::Gain;
    c.gainSelector = gainSelector(side, *channel);
    c.gainEntry = decibelsEntry(*decibels);
    return c;
}

// What follows "/veskar24/NAME" in an address that acts on one device.
constexpr std::array<std::string_view, 5> DeviceAddresses{
    "/route", "/gain/input", "/gain/output", "/refresh", "/undo",
};

// Route and gain are matched first, then the plain table. A table entry takes no argument, or one
// argument whose meaning depends on the kind: a scene name, a reply port, or a button state.
Checked checkUnnamed(const OscMessage& m) {
    if (m.address == "/veskar24/route")
        return route(m);
    if (m.address == "/veskar24/gain/input")
        return gain(m, Side::Input);
    if (m.address == "/veskar24/gain/output")
        return gain(m, Side::Output);
    for (const Plain& plain : PlainAddresses) {
        if (m.address != plain.address)
            continue;
        RemoteCommand c;
        c.kind = plain.kind;
        if (plain.kind == Kind::SceneRecall) {
            // Exactly one string, so args[0] exists for the name check.
            if (m.types() != "s")
                return std::string(reason::WrongTypes);
            if (!isSceneName(m.args[0].s))
                return std::string(reason::UnknownScene);
            c.scene = m.args[0].s;
        } else if (m.args.size() == 1 && m.args[0].type == 'i' && m.args[0].i > 1 &&
                   (plain.kind == Kind::Subscribe || plain.kind == Kind::Unsubscribe)) {
            // The port the controller hears on, when it is not the one it sends from.
            if (m.args[0].i > 65535)
                return std::string(reason::OutOfRange);
            // Only ints above 1 reach this branch. An int 0 or 1 sent to subscribe falls into the
            // button branch instead: 1 subscribes the sender's own port and 0 is Released. A float
            // port such as 9000.0 also lands there and is refused as OutOfRange.
            c.replyPort = m.args[0].i;
        } else if (m.args.size() == 1) {
            // A button on a touch panel sends 1 when pressed and 0 when let
            // go: the press acts, the release must not act a second time.
            if (m.args[0].type != 'T' && m.args[0].type != 'F' && !isNumber(m.args[0]))
                return std::string(reason::WrongTypes);
            const auto pressed = switchValue(m.args[0]);
            if (!pressed)
                return std::string(reason::OutOfRange);
            // The kind is replaced, so the caller does nothing for the release.
            if (!*pressed)
                c.kind = Kind::Released;
        } else if (!m.args.empty()) {
            // Two or more arguments on an address that takes at most one.
            return std::string(reason::WrongTypes);
        }
        return c;
    }
    // Also reached for named forms of addresses that are not in DeviceAddresses, such as
    // "/veskar24/Stage/scene/go", because checkNamed declines them.
    return std::string(reason::UnknownAddress);
}

// "/veskar24/NAME/route" and the like, checked as the address without the
// name; nothing when the address is not of that shape.
std::optional<Checked> checkNamed(const OscMessage& m) {
    const std::string_view address = m.address;
    if (!address.starts_with(AddressPrefix))
        return std::nullopt;
    const std::string_view rest = address.substr(AddressPrefix.size());
    // For example "/veskar24/Stage/gain/input" gives rest "Stage/gain/input", slash 5, tail
    // "/gain/input" and name "Stage".
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    const std::string_view tail = rest.substr(slash);
    if (std::find(DeviceAddresses.begin(), DeviceAddresses.end(), tail) == DeviceAddresses.end())
        return std::nullopt;
    const std::string_view name = rest.substr(0, slash);
    // "/veskar24/scene/undo" is a mistyped address, not a device.
    if (isAddressWord(name))
        return std::nullopt;
    // Refused here on the name alone, before its arguments are looked at.
    if (!isDeviceName(name))
        return std::string(reason::UnknownDevice);
    // Rebuilt as the unnamed address, so checkUnnamed applies the same argument rules and returns
    // its refusals unchanged.
    OscMessage unnamed{"/veskar24" + std::string(tail), m.args};
    Checked checked = checkUnnamed(unnamed);
    // Only a command gets the name, spelled as it was sent; it is matched to a device later.
    if (auto* c = std::get_if<RemoteCommand>(&checked))
        c->device = std::string(name);
    return checked;
}

} // namespace

// Accepts an optional d/a letter in either case followed by one or two digits. For example "12"
// gives 12 and "D5" gives 5, while "a3" gives DigitalChannels + 3, because analog channels are
// numbered after the digital ones.
std::optional<int> parseChannelToken(std::string_view token) {
    if (token.empty() || token.size() > 3)
        return std::nullopt;
    char kind = 0;
    if (token.front() == 'd' || token.front() == 'D' || token.front() == 'a' ||
        token.front() == 'A') {
        // Setting bit 0x20 lowercases 'D' and 'A', so only 'd' and 'a' are compared below.
        kind = static_cast<char>(token.front() | 0x20);
        token.remove_prefix(1);
    }
    // The sign check is needed because from_chars would otherwise read a leading '-'.
    if (token.empty() || token.size() > 2 || token.front() == '+' || token.front() == '-')
        return std::nullopt;
    int number = 0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), number);
    if (error != std::errc() || end != token.data() + token.size())
        return std::nullopt;
    if (kind == 0)
        return number >= 1 && number <= ChannelsPerSide ? std::optional(number) : std::nullopt;
    if (kind == 'd')
        return number >= 1 && number <= DigitalChannels ? std::optional(number) : std::nullopt;
    return number >= 1 && number <= ChannelsPerSide - DigitalChannels
               ? std::optional(DigitalChannels + number)
               : std::nullopt;
}

std::string channelToken(int channel) {
    return channelText(channel, ChannelStyle::Report);
}

// The named shape is tried first: a named address also starts with the prefix, and checkUnnamed
// alone would refuse it as UnknownAddress.
Checked checkMessage(const OscMessage& m) {
    if (std::optional<Checked> named = checkNamed(m))
        return std::move(*named);
    return checkUnnamed(m);
}

} // namespace veskar::remote
