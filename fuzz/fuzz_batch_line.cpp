#include "ctl/core/batch_line.h"
#include "ctl/core/ctl_arguments.h"
#include "protocol/channels.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// A word as a batch line would quote it, so that it splits back whole.
std::string quoted(const std::string& word) {
    std::string text = "\"";
    for (const char c : word) {
        if (c == '"' || c == '\\')
            text += '\\';
        text += c;
    }
    return text + '"';
}

} // namespace

// Splits any bytes as a line of a batch file and checks the words as the
// batch does. A line that cannot be split yields no words; words quoted again
// split back to the same words; a line that parses carries only values the
// device can take, on the batch's own address and port.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace veskar;
    using namespace veskar::ctl;
    const std::string line(reinterpret_cast<const char*>(data), size);
    const BatchLine split = splitBatchLine(line);
    if (!split.error.empty() && !split.words.empty())
        std::abort();
    if (split.words.empty())
        return 0;
    std::string again;
    for (const std::string& word : split.words)
        again += (again.empty() ? "" : " ") + quoted(word);
    if (splitBatchLine(again).words != split.words)
        std::abort();

    CtlOptions batch;
    batch.command = CtlOptions::Command::Batch;
    batch.host = "127.0.0.1";
    batch.port = 4000;
    const CtlParse parse = parseBatchLine(split.words, batch);
    if (parse.outcome != CtlParse::Outcome::Run) {
        if (parse.error.empty())
            std::abort(); // every refusal says why
        return 0;
    }
    const CtlOptions& o = parse.options;
    if (o.host != batch.host || o.port != batch.port || o.command == CtlOptions::Command::Batch)
        std::abort();
    if (o.command == CtlOptions::Command::Route &&
        (o.input < 1 || o.input > ChannelsPerSide || o.output < 1 || o.output > ChannelsPerSide))
        std::abort();
    if (o.command == CtlOptions::Command::Gain &&
        (o.gainSelector < 0 || o.gainSelector >= GainCount || o.gainEntry < 0 ||
         o.gainEntry > 2 * NeutralGainEntry))
        std::abort();
    return 0;
}
