#pragma once
// Copies of stage directories (the fixtures', or the committed ones') in a scratch scripts
// directory, edited by plain text replacement, so a check can be shown to catch one broken value
// at a time.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "stage/catalog.hpp"
#include "support.hpp"
#include "templates/templates.hpp"

namespace ss::test {

class StageCopies {
public:
    // Copies are taken from `sourceDir`: a fixture directory (fixtureDir) or the committed Script/.
    // One scratch directory per test and process, so tests running side by side never share one.
    explicit StageCopies(std::filesystem::path sourceDir)
        : source_(std::move(sourceDir)),
          dir_(std::filesystem::temp_directory_path() / ("stagescript_copies_" + std::to_string(::getpid()) + "_" + testName())) {
        std::filesystem::remove_all(dir_);
    }
    ~StageCopies() { std::filesystem::remove_all(dir_); }
    StageCopies(const StageCopies&) = delete;
    StageCopies& operator=(const StageCopies&) = delete;

    // Writes `stage`'s directory under the name `as` (its scene files too), with the first `from`
    // of the stage file replaced by `to`.
    void copy(const std::string& stage, const std::string& as, const std::string& from = "", const std::string& to = "") {
        std::filesystem::remove_all(dir_ / as);
        std::filesystem::create_directories(dir_ / as);
        for (const auto& e : std::filesystem::directory_iterator(source_ / stage)) {
            const std::string name = e.path().filename().string();
            std::filesystem::copy_file(e.path(), dir_ / as / (name == stage + ".toml" ? as + ".toml" : name));
        }
        if (!from.empty()) edit(as, from, to);
    }

    // Replaces the first `from` by `to` in a file of a copy already written (its stage file by default).
    void edit(const std::string& as, const std::string& from, const std::string& to, const std::string& file = "") {
        const auto path = dir_ / as / (file.empty() ? as + ".toml" : file);
        std::ifstream in(path);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        in.close();
        auto at = text.find(from);
        ASSERT_NE(at, std::string::npos) << path << " has no " << from;
        text.replace(at, from.size(), to);
        std::ofstream(path) << text;
    }

    // Writes a further file into a copied stage's directory.
    void addFile(const std::string& stage, const std::string& name, const std::string& text) {
        std::ofstream(dir_ / stage / name) << text;
    }

    const std::filesystem::path& dir() const { return dir_; }

    // A message naming a file of the copies names it under the scripts directory, as `check` in
    // it would.
    Problems check(const std::string& stage) const {
        Catalog c(templateRegistry(), dir_);
        Problems p = c.problems(stage);
        const std::string scratch = dir_.string() + "/";
        for (auto& d : p)
            for (std::size_t at = d.message.find(scratch); at != std::string::npos; at = d.message.find(scratch)) d.message.erase(at, scratch.size());
        return p;
    }

private:
    static std::string testName() {
        const auto* t = ::testing::UnitTest::GetInstance()->current_test_info();
        return std::string(t->test_suite_name()) + "_" + t->name();
    }

    std::filesystem::path source_;
    std::filesystem::path dir_;
};

// A further edit of the same copy: the first `from` of `file` (the stage file unless named)
// replaced by `to`.
struct Edit {
    const char* from = "";
    const char* to = "";
    const char* file = "";
};

// One broken value of a stage and the problem the checker must report for it, exactly, at
// `where` as the check prints it without the directory ("X_9100.toml:12:18"); `file` is the
// edited file, the stage file unless named; `also` holds edits made with it, for a fault that
// takes several values to show; `reports`, where set, is how many problems the stage gets in all,
// so that rows sharing their edits, one per problem, pin the whole report.
struct CheckCase {
    const char* stage;
    const char* from;
    const char* to;
    const char* where = "";
    const char* problem = "";
    const char* file = "";
    Edit also[2] = {};
    std::size_t reports = 0;
};

// Whether `p` holds a problem at `where` (file name, line and column) whose message is `text`.
inline bool reportsAt(const Problems& p, const std::string& where, const std::string& text) {
    for (const auto& d : p) {
        const std::string at = std::filesystem::path(d.file).filename().string() + ":" + std::to_string(d.line) + ":" + std::to_string(d.column);
        if (at == where && d.message == text) return true;
    }
    return false;
}

// Each case: the untouched copy checks clean, and the altered copy reports its problem. The
// stages `alongside` are copied untouched beside it, for the stages it names: a stage of the same
// source by its name, a fixture of another template as "template/stage".
template <std::size_t N>
void expectCheckCases(const std::filesystem::path& sourceDir, const CheckCase (&cases)[N], std::initializer_list<const char*> alongside = {}) {
    for (const auto& c : cases) {
        StageCopies t(sourceDir);
        for (const std::string other : alongside) {
            const auto slash = other.find('/');
            if (slash == std::string::npos) {
                if (other != c.stage) t.copy(other, other);
                continue;
            }
            const std::string stage = other.substr(slash + 1);
            std::filesystem::create_directories(t.dir());
            std::filesystem::copy(fixtureDir(other.substr(0, slash)) + "/" + stage, t.dir() / stage, std::filesystem::copy_options::recursive);
        }
        t.copy(c.stage, c.stage);
        ASSERT_TRUE(t.check(c.stage).empty()) << c.stage;
        t.edit(c.stage, c.from, c.to, c.file);
        for (const Edit& e : c.also)
            if (*e.from) t.edit(c.stage, e.from, e.to, e.file);
        const Problems p = t.check(c.stage);
        std::string all;
        for (const auto& d : p) all += "\n  " + d.str();
        EXPECT_TRUE(reportsAt(p, c.where, c.problem)) << c.stage << ": " << c.from << " -> " << c.to << " should report at " << c.where
                                                      << ": " << c.problem << "; got:" << all;
        if (c.reports) {
            EXPECT_EQ(p.size(), c.reports) << c.stage << ": " << c.from << " -> " << c.to << "; got:" << all;
        }
    }
}

}  // namespace ss::test
