// Any bytes as a scene file, read as the catalog reads one: the problems are reported, or the
// first is thrown as DataError; nothing else may happen.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "datafile/reader.hpp"
#include "scene/parser.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string file = "FuzzScene.scene";
    try {
        const std::string_view text = ss::checkedText(file, bytes);
        ss::Problems problems;
        (void)ss::parseScene(file, "FuzzScene", text, &problems);
        (void)ss::parseScene(file, "FuzzScene", text);
    } catch (const ss::DataError&) {
    }
    return 0;
}
