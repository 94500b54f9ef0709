#include "protocol/device_address.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

// Reads any text as a device's address, as the settings, the command line
// and a typed box give it. A numeric reading reads back as itself; a
// refusal says why; a host name is lower case and a name a lookup can take.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view typed(reinterpret_cast<const char*>(data), size);
    const veskar::AddressReading read = veskar::readDeviceAddress(typed);
    switch (read.kind) {
    case veskar::AddressReading::Kind::Refused:
        if (read.reason.empty())
            std::abort();
        break;
    case veskar::AddressReading::Kind::Numeric: {
        const veskar::AddressReading again = veskar::readDeviceAddress(read.text);
        if (again.kind != veskar::AddressReading::Kind::Numeric || again.text != read.text)
            std::abort();
        break;
    }
    case veskar::AddressReading::Kind::HostName:
        for (char c : read.text)
            if (c >= 'A' && c <= 'Z')
                std::abort();
        if (read.text.empty() || read.text.size() > 253)
            std::abort();
        break;
    }
    return 0;
}
