// A small catalog from any bytes (see catalog_input.hpp): every stage in it is checked, scene
// files and the relations between stages (like, same_scenes_as) included. A check reports
// problems or throws DataError; nothing else may happen.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/catalog_input.hpp"
#include "stage/catalog.hpp"
#include "templates/templates.hpp"

namespace {

// One directory per fuzzing process, in memory where the system offers it, gone when it exits.
struct ScratchDir {
    std::filesystem::path path;
    ScratchDir() {
        const std::filesystem::path base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        path = base / ("stagescript_catalog_fuzz_" + std::to_string(::getpid()));
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

const std::filesystem::path& catalogDir() {
    static const ScratchDir dir;
    return dir.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    ss::fuzz::writeCatalog(catalogDir(), ss::fuzz::unpack(input));
    ss::Catalog catalog(ss::templateRegistry(), catalogDir());
    for (const auto& stage : catalog.stageNames()) (void)catalog.problems(stage);
    return 0;
}
