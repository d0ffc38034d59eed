#pragma once
// Inputs the fuzzers once crashed on, kept under tests/fuzz_inputs/<target>/.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace ss::test {

// Each kept input by its file name, in name order.
inline std::map<std::string, std::string> fuzzInputs(const std::string& target) {
    std::map<std::string, std::string> out;
    const auto dir = std::filesystem::path(STAGESCRIPT_TEST_DIR) / "fuzz_inputs" / target;
    if (!std::filesystem::exists(dir)) return out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        out.emplace(e.path().filename().string(), s.str());
    }
    return out;
}

}  // namespace ss::test
