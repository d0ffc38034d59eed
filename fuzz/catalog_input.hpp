#pragma once
// A small catalog packed into one input: files, each after a line "--- STAGE/FILE", where FILE is
// the stage's STAGE.toml or a NAME.scene. A header naming anything else drops its section, so
// no input can write outside the catalog's directory.
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "stage/names.hpp"

namespace ss::fuzz {

struct PackedFile {
    std::string stage, name, bytes;
};

inline bool packedName(std::string_view stage, std::string_view name) {
    if (!validStageName(stage)) return false;
    if (name == std::string(stage) + ".toml") return true;
    constexpr std::string_view ext = ".scene";
    return name.size() > ext.size() && name.substr(name.size() - ext.size()) == ext &&
           validSceneName(name.substr(0, name.size() - ext.size()));
}

inline std::vector<PackedFile> unpack(std::string_view input) {
    // More files than a stage and a sibling with their scenes only slow each run down.
    constexpr std::size_t kMaxFiles = 8;
    std::vector<PackedFile> files;
    bool keep = false;
    std::size_t pos = 0;
    while (pos < input.size()) {
        const std::size_t nl = input.find('\n', pos);
        const std::size_t next = nl == std::string_view::npos ? input.size() : nl + 1;
        const std::string_view line = input.substr(pos, next - pos);
        pos = next;
        if (line.substr(0, 4) == "--- ") {
            std::string_view path = line.substr(4);
            while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.remove_suffix(1);
            const std::size_t slash = path.find('/');
            keep = slash != std::string_view::npos && files.size() < kMaxFiles && packedName(path.substr(0, slash), path.substr(slash + 1));
            if (keep) files.push_back({std::string(path.substr(0, slash)), std::string(path.substr(slash + 1)), {}});
            continue;
        }
        if (keep) files.back().bytes.append(line);
    }
    return files;
}

// Writes the files under `dir`, emptied first.
inline void writeCatalog(const std::filesystem::path& dir, const std::vector<PackedFile>& files) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (const auto& f : files) {
        std::filesystem::create_directories(dir / f.stage);
        std::ofstream(dir / f.stage / f.name, std::ios::binary) << f.bytes;
    }
}

}  // namespace ss::fuzz
