#pragma once
// Inputs the fuzzers once crashed on, kept under tests/fuzz_inputs/<target>/.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ss::test {

inline std::vector<std::string> fuzzInputs(const std::string& target) {
    std::vector<std::string> out;
    const auto dir = std::filesystem::path(STAGESCRIPT_TEST_DIR) / "fuzz_inputs" / target;
    if (!std::filesystem::exists(dir)) return out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        out.push_back(s.str());
    }
    return out;
}

}  // namespace ss::test
