#pragma once
// Copies of committed stage files in a scratch scripts directory, edited by plain text
// replacement, so a check can be shown to catch one broken value at a time.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "stage/catalog.hpp"
#include "templates/templates.hpp"

namespace ss::test {

class StageCopies {
public:
    // One directory per test and process, so tests running side by side never share one.
    StageCopies() : dir_(std::filesystem::temp_directory_path() / ("stagescript_copies_" + std::to_string(::getpid()) + "_" + testName())) {
        std::filesystem::remove_all(dir_);
    }
    ~StageCopies() { std::filesystem::remove_all(dir_); }
    StageCopies(const StageCopies&) = delete;
    StageCopies& operator=(const StageCopies&) = delete;

    // Writes `stage`'s file under the name `as`, with the first `from` replaced by `to`.
    void copy(const std::string& stage, const std::string& as, const std::string& from = "", const std::string& to = "") {
        std::ifstream in(std::string(STAGESCRIPT_SOURCE_SCRIPTS) + "/" + stage + "/" + stage + ".toml");
        std::string text((std::istreambuf_iterator<char>(in)), {});
        if (!from.empty()) {
            auto at = text.find(from);
            ASSERT_NE(at, std::string::npos) << stage << " has no " << from;
            text.replace(at, from.size(), to);
        }
        std::filesystem::create_directories(dir_ / as);
        std::ofstream(dir_ / as / (as + ".toml")) << text;
    }

    // Replaces the first `from` by `to` in a copy already written.
    void edit(const std::string& as, const std::string& from, const std::string& to) {
        const auto file = dir_ / as / (as + ".toml");
        std::ifstream in(file);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        in.close();
        auto at = text.find(from);
        ASSERT_NE(at, std::string::npos) << as << " has no " << from;
        text.replace(at, from.size(), to);
        std::ofstream(file) << text;
    }

    // Writes a further file into a copied stage's directory.
    void addFile(const std::string& stage, const std::string& name, const std::string& text) {
        std::ofstream(dir_ / stage / name) << text;
    }

    Problems check(const std::string& stage) const {
        Catalog c(templateRegistry(), dir_);
        Problems out;
        c.check(stage, out);
        return out;
    }

private:
    static std::string testName() {
        const auto* t = ::testing::UnitTest::GetInstance()->current_test_info();
        return std::string(t->test_suite_name()) + "_" + t->name();
    }

    std::filesystem::path dir_;
};

inline bool mentions(const Problems& p, const std::string& text) {
    for (const auto& d : p)
        if (d.message.find(text) != std::string::npos) return true;
    return false;
}

// One broken value of a committed stage and the problem the checker must report for it.
struct CheckCase {
    const char* stage;
    const char* from;
    const char* to;
    const char* problem;
};

// Each case: the untouched copy checks clean, and the altered copy reports its problem.
template <std::size_t N>
void expectCheckCases(const CheckCase (&cases)[N]) {
    for (const auto& c : cases) {
        StageCopies t;
        t.copy(c.stage, c.stage);
        ASSERT_TRUE(t.check(c.stage).empty()) << c.stage;
        t.copy(c.stage, c.stage, c.from, c.to);
        EXPECT_TRUE(mentions(t.check(c.stage), c.problem)) << c.stage << ": " << c.from << " -> " << c.to;
    }
}

}  // namespace ss::test
