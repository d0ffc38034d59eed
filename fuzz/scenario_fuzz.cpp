// Any bytes as a scenario file: it parses or fails with DataError naming a line.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sim/scenario.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        ss::parseScenario("fuzz.scenario", text);
    } catch (const ss::DataError&) {
    }
    return 0;
}
