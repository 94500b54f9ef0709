#include "protocol/protections_file.h"

#include <cstdint>
#include <cstdlib>
#include <string>

// Reads any bytes as a protections file. What reads as one writes back to
// the same bytes (there is one way to write each set of outputs), and a
// refusal always says why.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace veskar;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string problem;
    const auto outputs = decodeProtections(bytes, &problem);
    if (!outputs) {
        if (problem.empty())
            std::abort();
        return 0;
    }
    if (encodeProtections(*outputs) != bytes)
        std::abort();
    return 0;
}
