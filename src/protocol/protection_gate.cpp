/*
 * Reads an outgoing command back into what it changes and judges that against the protected
 * outputs. check(command) gets the effect from effectOf, refuses whole-matrix commands outright,
 * and for a single control builds the matrix as it would be after the change. It then hands item,
 * old value and new value to check(item), which applies ProtectedOutputs::keepsChange and names
 * the output concerned.
 */
#include "protocol/protection_gate.h"

#include "protocol/commands.h"
#include "protocol/control_id.h"

namespace veskar {

namespace {

// "D 12" or "A 3" (a channel as a command writes it) at the start of
// `text`: its channel number 1..24, the text after it left in `text`.
std::optional<int> channelToken(std::string_view& text) {
    // As the encoder writes it: no leading zero.
    if (text.size() < 3 || (text[0] != 'D' && text[0] != 'A') || text[1] != ' ' || text[2] == '0')
        return std::nullopt;
    // n starts past the letter and its space, and n < 4 allows two digits at most. So "D 123"
    // reads as 12 and leaves "3" behind, which the caller then rejects.
    std::size_t n = 2;
    int number = 0;
    while (n < text.size() && n < 4 && text[n] >= '0' && text[n] <= '9')
        number = number * 10 + (text[n++] - '0');
    const bool analogue = text[0] == 'A';
    // Analogue numbers count from 1 within their own range and are returned past the digital ones:
    // "A 3" gives DigitalChannels + 3.
    if (n == 2 || number < 1 ||
        number > (analogue ? ChannelsPerSide - DigitalChannels : DigitalChannels))
        return std::nullopt;
    text.remove_prefix(n);
    return analogue ? DigitalChannels + number : number;
}

bool takeSuffix(std::string_view& text, std::string_view suffix) {
    if (!text.ends_with(suffix))
        return false;
    text.remove_suffix(suffix.size());
    return true;
}

} // namespace

CommandEffect effectOf(std::string_view command) {
    CommandEffect effect;
    if (command == AckOnCommand || command == StatusCommand) {
        effect.kind = CommandEffect::Kind::Nothing;
        return effect;
    }
    if (command == AllOffCommand) {
        effect.kind = CommandEffect::Kind::AllRoutes;
        return effect;
    }
    if (command == AllZeroCommand) {
        effect.kind = CommandEffect::Kind::AllGains;
        return effect;
    }
    // Every single-control command ends in LineEnd; without it the effect stays Unknown.
    std::string_view text = command;
    if (!takeSuffix(text, LineEnd))
        return effect;
    if (text.starts_with("I ") || text.starts_with("O ")) {
        const Side side = text[0] == 'I' ? Side::Input : Side::Output;
        text.remove_prefix(2);
        const auto channel = channelToken(text);
        if (!channel || !text.starts_with('='))
            return effect;
        text.remove_prefix(1);
        effect.kind = CommandEffect::Kind::Control;
        effect.item = ControlId::gain(gainSelector(side, *channel)).item();
        // An entry no list holds may mean anything to the device: the loudest.
        effect.value = 0;
        for (int entry = 0; entry < GainEntryCount; ++entry)
            if (gainEntryTexts()[static_cast<std::size_t>(entry)] == text)
                effect.value = entry;
        return effect;
    }
    // With LineEnd gone, a crosspoint command reads "<input>><output>On" or "...Off". Taking the
    // suffix first leaves channelToken only the channels to read.
    const bool on = takeSuffix(text, "On");
    if (!on && !takeSuffix(text, "Off"))
        return effect;
    const auto input = channelToken(text);
    if (!input || !text.starts_with('>'))
        return effect;
    text.remove_prefix(1);
    const auto output = channelToken(text);
    // Any text after the output channel makes the whole command Unknown rather than a partial
    // match.
    if (!output || !text.empty())
        return effect;
    effect.kind = CommandEffect::Kind::Control;
    effect.item = ControlId::crosspoint(crosspointIndex(*input, *output)).item();
    effect.value = on ? 1 : 0;
    return effect;
}

std::optional<ProtectionGate::Refusal> ProtectionGate::check(int item, int from, int to,
                                                             const MatrixSetting& before,
                                                             const MatrixSetting& after) const {
    const auto control = ControlId::fromItem(item);
    if (!control)
        return Refusal{Refusal::Kind::Unknown, 0, 0};
    if (m_outputs.covers(item))
        return Refusal{Refusal::Kind::Protected, control->output(), 0};
    // keepsChange is also true for covered items, but those returned above. Getting past this line
    // therefore means a rising input gain that feeds a protected output.
    if (!m_outputs.keepsChange(item, from, to, before, after))
        return std::nullopt;
    // An input gain: the protected output it feeds, as keepsChange() found it.
    const int input = control->index + 1;
    for (int output = 1; output <= ChannelsPerSide; ++output) {
        const auto k = static_cast<std::size_t>(crosspointIndex(input, output));
        if (m_outputs.contains(output) && (before.crosspoints[k] == 1 || after.crosspoints[k] == 1))
            return Refusal{Refusal::Kind::FeedsProtected, output, input};
    }
    return Refusal{Refusal::Kind::FeedsProtected, 0, input};
}

std::optional<ProtectionGate::Refusal> ProtectionGate::check(std::string_view command,
                                                             const MatrixSetting& device) const {
    const CommandEffect effect = effectOf(command);
    switch (effect.kind) {
    case CommandEffect::Kind::Nothing:
        return std::nullopt;
    case CommandEffect::Kind::Unknown:
        return Refusal{Refusal::Kind::Unknown, 0, 0};
    case CommandEffect::Kind::AllRoutes:
    case CommandEffect::Kind::AllGains:
        // The lowest protected output number is the one named in the refusal.
        for (int output = 1; output <= ChannelsPerSide; ++output)
            if (m_outputs.contains(output))
                return Refusal{Refusal::Kind::WholeMatrix, output, 0};
        return std::nullopt;
    case CommandEffect::Kind::Control:
        break;
    }
    // Nothing protected keeps no change: spared the copy of the matrix that
    // every command of a load would make.
    if (!m_outputs.any())
        return std::nullopt;
    const ControlId control = *ControlId::fromItem(effect.item);
    // The copy with the one value changed becomes `after`, and the old value read from `device`
    // becomes `from`. For example, a gain moving from entry 4 to 2 reaches keepsChange as a rise.
    MatrixSetting after = device;
    valueIn(after, control) = effect.value;
    return check(effect.item, valueIn(device, control), effect.value, device, after);
}

} // namespace veskar
