#include "remote/osc_dispatch.h"

#include <array>
#include <charconv>

namespace veskar::remote {

namespace {

using Kind = RemoteCommand::Kind;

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

bool isSceneName(std::string_view name) {
    if (name.empty() || name.size() > SceneNameLimit || name.front() == '.')
        return false;
    for (char c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20)
            return false;
    return true;
}

Checked route(const OscMessage& m) {
    const std::string types = m.types();
    if (types.size() != 3 || types[0] != 's' || types[1] != 's' ||
        (types[2] != 'i' && types[2] != 'T' && types[2] != 'F'))
        return std::string(reason::WrongTypes);
    const auto input = parseChannelToken(m.args[0].s);
    const auto output = parseChannelToken(m.args[1].s);
    if (!input || !output)
        return std::string(reason::UnknownChannel);
    RemoteCommand c;
    c.kind = Kind::Route;
    c.input = *input;
    c.output = *output;
    if (types[2] == 'i') {
        if (m.args[2].i != 0 && m.args[2].i != 1)
            return std::string(reason::OutOfRange);
        c.on = m.args[2].i == 1;
    } else {
        c.on = types[2] == 'T';
    }
    return c;
}

Checked gain(const OscMessage& m, Side side) {
    if (m.types() != "si")
        return std::string(reason::WrongTypes);
    const auto channel = parseChannelToken(m.args[0].s);
    if (!channel)
        return std::string(reason::UnknownChannel);
    const std::int32_t decibels = m.args[1].i;
    if (decibels < -NeutralGainEntry || decibels > NeutralGainEntry)
        return std::string(reason::OutOfRange);
    RemoteCommand c;
    c.kind = Kind::Gain;
    c.gainSelector = gainSelector(side, *channel);
    c.gainEntry = decibelsEntry(decibels);
    return c;
}

} // namespace

std::optional<int> parseChannelToken(std::string_view token) {
    if (token.empty() || token.size() > 3)
        return std::nullopt;
    char kind = 0;
    if (token.front() == 'd' || token.front() == 'D' || token.front() == 'a' ||
        token.front() == 'A') {
        kind = static_cast<char>(token.front() | 0x20);
        token.remove_prefix(1);
    }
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

Checked checkMessage(const OscMessage& m) {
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
            if (m.types() != "s")
                return std::string(reason::WrongTypes);
            if (!isSceneName(m.args[0].s))
                return std::string(reason::UnknownScene);
            c.scene = m.args[0].s;
        } else if (!m.args.empty()) {
            return std::string(reason::WrongTypes);
        }
        return c;
    }
    return std::string(reason::UnknownAddress);
}

} // namespace veskar::remote
