// Any bytes as a stage file: the loader and the relation checks either accept them or throw
// DataError; nothing else may happen.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "stage/catalog.hpp"
#include "templates/templates.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    ss::Problems problems;
    try {
        ss::parseStageText(ss::templateRegistry(), "fuzz.toml", text, "X_9999", nullptr, &problems);
    } catch (const ss::DataError&) {
    }
    return 0;
}
