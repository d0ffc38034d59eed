// Every file the catalog reads, as a designer's disk may hold it: what is not a regular file, what
// cannot be read, what a link leads to, and text that must never reach a terminal raw. Each case
// plants one fault in a copy of a fixture stage and expects one report, naming the file.
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "datafile/reader.hpp"
#include "sim/scenario.hpp"
#include "support.hpp"

namespace ss {
namespace {

namespace fs = std::filesystem;

// Builds stages and single files in a scratch directory, spoils one thing, and compares what
// readFileBytes, Catalog or parseScenario reports with the exact text expected. The table tests
// that plant faults on disk go through the same steps for each case: reset the Scratch, plant the
// fault, build a new Catalog or read the file, compare. A plant that returns false could not make
// its fault here, and the case is skipped. Scratch must give permissions back before it deletes
// anything, since some plants take them away.
void write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// A file that cannot be opened gives an empty string, not an error, so a wrong fixture path shows
// up later as an empty stage or scene.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// What `work` returns, worked out by a user whom permissions stop: this one, or, for root (as
// the tests run in CI), which reads what chmod 000 forbids, a child process that has given root
// up for the user nobody. nullopt when root cannot give itself up here. `work` must not use the
// test's assertions: the child's would go unseen.
std::optional<std::string> asUnprivileged(const std::function<std::string()>& work) {
    constexpr int kCannotGiveUp = 2;
    if (::geteuid() != 0) return work();
    int out[2];
    if (::pipe(out) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        constexpr uid_t kNobody = 65534;
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(kCannotGiveUp);
        // A read that waits for ever ends the child, and fails the row, rather than the suite.
        ::alarm(20);
        std::string got;
        try {
            got = work();
        } catch (...) {
            got = "threw";
        }
        const bool written = ::write(out[1], got.data(), got.size()) == static_cast<ssize_t>(got.size());
        ::_exit(written ? 0 : 3);
    }
    ::close(out[1]);
    std::string got;
    char buf[4096];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return std::nullopt;
    if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotGiveUp) return std::nullopt;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child ended without its answer, status " + std::to_string(status);
    return got;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

// A scratch directory of its own for each test, with `scripts/` below it.
class Scratch {
public:
    // The name keeps the tests of one process apart, and the process id keeps apart test processes
    // that run at the same time. The reset clears whatever an earlier process with the same id
    // left behind.
    explicit Scratch(const std::string& name)
        : dir_(fs::temp_directory_path() / ("stagescript_files_" + name + "_" + std::to_string(::getpid()))) {
        reset();
    }
    ~Scratch() {
        // Permissions come first: remove_all cannot list a directory with mode 000, and its
        // exception would leave a destructor, which ends the process.
        restorePermissions();
        fs::remove_all(dir_);
    }
    void reset() {
        restorePermissions();
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "scripts");
    }
    const fs::path& dir() const { return dir_; }
    fs::path scripts() const { return dir_ / "scripts"; }

    // A copy of the single-boss fixture X_9110, which starts its ZScene1 from a scene file.
    fs::path stage(const std::string& as, const fs::path& under = {}) const {
        // A stage placed outside scripts/ is not listed by itself, which lets a case reach it
        // through a link.
        const fs::path to = (under.empty() ? scripts() : under) / as;
        fs::create_directories(to);
        const fs::path from = fs::path(test::fixtureDir("single_boss")) / "X_9110";
        // The stage file takes the new directory's name, because a stage directory X_8 must hold
        // X_8.toml. The scene file keeps its name, which the stage refers to.
        write(to / (as + ".toml"), slurp(from / "X_9110.toml"));
        write(to / "ZScene1.scene", slurp(from / "ZScene1.scene"));
        return to;
    }

private:
    void restorePermissions() const {
        // On the first call, from the constructor, the directory does not exist yet; with an
        // error_code both steps fail quietly instead of throwing.
        std::error_code ec;
        // Each entry gets its permissions back before the increment goes down into it, so one pass
        // also reaches what lies below a closed directory. A dangling link makes the permissions
        // call fail, but the increment sets ec anew and the walk goes on.
        for (auto it = fs::recursive_directory_iterator(dir_, fs::directory_options::skip_permission_denied, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        // This runs however the walk ended, since scripts/ itself may have been closed.
        fs::permissions(dir_ / "scripts", fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::path dir_;
};

// Comparing whole lists of text checks position, wording, order and number of problems at once.
std::vector<std::string> strs(const Problems& ps) {
    std::vector<std::string> out;
    for (const auto& p : ps) out.push_back(p.str());
    return out;
}

// Plants the row's fault at `p`; returns false when the fault cannot be made here.
using Plant = std::function<bool(const fs::path& p)>;

const Plant kFifo = [](const fs::path& p) { return ::mkfifo(p.c_str(), 0644) == 0; };
const Plant kDirectory = [](const fs::path& p) { return fs::create_directory(p); };
const Plant kDangling = [](const fs::path& p) {
    fs::create_symlink("gone", p);
    return true;
};
// Each row is judged through asUnprivileged, so the permission holds for root too.
const Plant kUnreadable = [](const fs::path& p) {
    if (!fs::exists(p)) write(p, "x");
    fs::permissions(p, fs::perms::none);
    return true;
};

TEST(Files, EachKindOfFileIsReadOrNamedForWhatItIs) {
    Scratch s("kinds");
    struct Case {
        const char* name;
        Plant plant;
        const char* message;  // "" where the bytes are read
    };
    const Case cases[] = {
        {"a regular file", [](const fs::path& p) { write(p, "tick 16\n"); return true; }, ""},
        {"a link to a regular file", [&](const fs::path& p) { write(s.dir() / "real", "tick 16\n"); fs::create_symlink(s.dir() / "real", p); return true; }, ""},
        {"exactly the limit", [](const fs::path& p) { write(p, std::string(1 << 20, '#')); return true; }, ""},
        {"past the limit", [](const fs::path& p) { write(p, std::string((1 << 20) + 1, '#')); return true; }, "is larger than 1 MiB"},
        {"a directory", kDirectory, "is a directory, not a regular file"},
        {"a FIFO", kFifo, "is a FIFO, not a regular file"},
        {"a device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); return true; }, "is a character device, not a regular file"},
        {"a link that leads nowhere", kDangling, "is a link to gone, which does not exist"},
        {"nothing", [](const fs::path&) { return true; }, "cannot be read: No such file or directory"},
        {"an unreadable file", kUnreadable, "cannot be read: Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s.reset();
        const fs::path p = s.dir() / "input";
        if (!c.plant(p)) continue;
        const std::optional<std::string> got = asUnprivileged([&] {
            try {
                // Read first: only what the reader took as a regular file is read again to compare.
                const std::string bytes = readFileBytes(p.string(), "shown");
                return bytes == slurp(p) ? std::string("read") : std::string("read other bytes");
            } catch (const DataError& e) {
                return e.where().str();
            }
        });
        if (!got) GTEST_SKIP() << "root cannot give itself up for the user nobody here";
        EXPECT_EQ(*got, *c.message ? std::string("shown: ") + c.message : std::string("read"));
    }
}

// What stands in a stage's place, or looks as if it did: each is listed, and checking it gives
// one problem.
TEST(Files, WhatStandsInAStagesPlaceIsReportedOnceByItsName) {
    Scratch s("stages");
    struct Case {
        const char* name;
        std::function<bool(const Scratch&)> plant;
        const char* where;    // below the scripts directory
        std::string message;  // "" for a stage that checks clean
        std::string stage = "X_8";  // the entry listed beside X_7
    };
    const std::string rule = " (a stage name is Vuzuz, or X_ and 1 to 8 digits without leading zeros)";
    const std::string lookalike = "looks like a stage but is no stage: ";
    const Case cases[] = {
        {"a stage", [](const Scratch& x) { x.stage("X_8"); return true; }, "X_8", ""},
        {"a link to a stage elsewhere",
         [](const Scratch& x) { fs::create_symlink(x.stage("X_8", x.dir()), x.scripts() / "X_8"); return true; }, "X_8", ""},
        {"a directory without a stage file", [](const Scratch& x) { return kDirectory(x.scripts() / "X_8"); }, "X_8",
         "is named like a stage but holds no X_8.toml"},
        {"a FIFO", [](const Scratch& x) { return kFifo(x.scripts() / "X_8"); }, "X_8", "is a FIFO, not a directory"},
        {"a file", [](const Scratch& x) { write(x.scripts() / "X_8", "x"); return true; }, "X_8", "is a file, not a directory"},
        {"a link that leads nowhere", [](const Scratch& x) { return kDangling(x.scripts() / "X_8"); }, "X_8",
         "is a link to gone, which does not exist"},
        {"an unreadable directory", [](const Scratch& x) { x.stage("X_8"); return kUnreadable(x.scripts() / "X_8"); }, "X_8",
         "cannot be read: Permission denied"},
        {"a stage file that is a FIFO",
         [](const Scratch& x) { fs::remove(x.stage("X_8") / "X_8.toml"); return kFifo(x.scripts() / "X_8" / "X_8.toml"); }, "X_8/X_8.toml",
         "is a FIFO, not a regular file"},
        {"a stage file that is a directory",
         [](const Scratch& x) { fs::remove(x.stage("X_8") / "X_8.toml"); return kDirectory(x.scripts() / "X_8" / "X_8.toml"); },
         "X_8/X_8.toml", "is a directory, not a regular file"},
        {"a stage file that leads nowhere",
         [](const Scratch& x) { fs::remove(x.stage("X_8") / "X_8.toml"); return kDangling(x.scripts() / "X_8" / "X_8.toml"); },
         "X_8/X_8.toml", "is a link to gone, which does not exist"},
        {"an unreadable stage file", [](const Scratch& x) { return kUnreadable(x.stage("X_8") / "X_8.toml"); }, "X_8/X_8.toml",
         "cannot be read: Permission denied"},
        // Named almost as a stage is: meant as one, so never skipped without a word.
        {"a stage number with leading zeros", [](const Scratch& x) { x.stage("X_0008"); return true; }, "X_0008",
         lookalike + "a stage number has no leading zeros" + rule, "X_0008"},
        {"a stage name with a space after it", [](const Scratch& x) { x.stage("X_8 "); return true; }, "X_8 ",
         lookalike + "it ends in a space" + rule, "X_8 "},
        {"a stage number past its digits", [](const Scratch& x) { x.stage("X_123456789"); return true; }, "X_123456789",
         lookalike + "a stage number has at most 8 digits, not 9" + rule, "X_123456789"},
        {"a file spelt like a stage", [](const Scratch& x) { write(x.scripts() / "X_08", "x"); return true; }, "X_08",
         lookalike + "a stage number has no leading zeros" + rule, "X_08"},
        {"a directory holding its own stage file", [](const Scratch& x) { x.stage("x_8"); return true; }, "x_8",
         "holds x_8.toml, as a stage does, but is no stage: it starts with x_, not X_" + rule, "x_8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s.reset();
        s.stage("X_7");
        if (!c.plant(s)) continue;
        // The listing, then the problems of X_7 and of the entry.
        const std::optional<std::string> got = asUnprivileged([&] {
            Catalog catalog(templateRegistry(), s.scripts());
            return joined(catalog.stageNames()) + "--\n" + joined(strs(catalog.problems("X_7"))) + "--\n" + joined(strs(catalog.problems(c.stage)));
        });
        if (!got) GTEST_SKIP() << "root cannot give itself up for the user nobody here";
        const std::string problem = c.message.empty() ? "" : (displayDir(s.scripts()) / c.where).string() + ": " + c.message + "\n";
        EXPECT_EQ(*got, "X_7\n" + c.stage + "\n--\n--\n" + problem);
    }
}

// One spelling of a number is a stage, listed town first, then by number, not by spelling; the
// other spellings follow, each to be told why it is none. An entry that neither is nor looks
// like a stage is none of the catalog's business.
TEST(Files, OnlyOneSpellingOfAStageNumberIsAStage) {
    Scratch s("spelling");
    for (const char* name : {"X_1015", "X_01015", "X_10000", "X_0001", "X_0", "X_999", "Vuzuz", "notes"}) s.stage(name);
    fs::create_directories(s.scripts() / "X_1015.old");
    write(s.scripts() / "README", "x");
    EXPECT_EQ(Catalog(templateRegistry(), s.scripts()).stageNames(),
              (std::vector<std::string>{"Vuzuz", "X_0", "X_999", "X_1015", "X_10000", "X_0001", "X_01015", "notes"}));
}

TEST(Files, AScriptsDirectoryThatCannotBeReadSaysWhy) {
    Scratch s("unlisted");
    s.stage("X_7");
    fs::permissions(s.scripts(), fs::perms::none);
    const std::optional<std::string> got = asUnprivileged([&] {
        try {
            Catalog(templateRegistry(), s.scripts()).stageNames();
        } catch (const DataError& e) {
            return e.where().str();
        }
        return std::string("listed");
    });
    if (!got) GTEST_SKIP() << "root cannot give itself up for the user nobody here";
    EXPECT_EQ(*got, s.scripts().string() + ": cannot be read: Permission denied");
}

// A scene file is read as carefully as a stage file, and a fault in it is told once, at it: the
// stage that starts the scene is not also told the scene is missing.
TEST(Files, ASceneFileIsReportedOnceAtItself) {
    Scratch s("scenes");
    const std::string good = slurp(fs::path(test::fixtureDir("single_boss")) / "X_9110" / "ZScene1.scene");
    auto bytes = [](std::string b) { return [b](const fs::path& p) { fs::remove(p); write(p, b); return true; }; };
    auto replaced = [](Plant plant) { return [plant](const fs::path& p) { fs::remove(p); return plant(p); }; };
    struct Case {
        const char* name;
        Plant plant;
        std::string problem;  // after the scene file's name; "" for a clean stage
        std::string file = "ZScene1.scene";  // the file reported
    };
    // A scene file beside ZScene1.scene, named as no scene is.
    auto beside = [&](const std::string& name) { return [&good, name](const fs::path& p) { write(p.parent_path() / name, good); return true; }; };
    const std::string rule = " (a scene name is a letter, then letters, digits and '_', at most 64 characters)";
    const std::string longName(65, 'Z');
    const Case cases[] = {
        {"a byte-order mark", bytes("\xEF\xBB\xBF" + good), ""},
        {"a byte-order mark before a fault on the first line", bytes("\xEF\xBB\xBFScript.Bogus()\n" + good),
         ":1:1: unknown host operation Script.Bogus"},
        {"a link to a scene elsewhere",
         [&](const fs::path& p) { write(s.dir() / "elsewhere.scene", good); fs::remove(p); fs::create_symlink(s.dir() / "elsewhere.scene", p); return true; },
         ""},
        {"invalid UTF-8", bytes("Script.Mes(\"\xC0\xAF\")\n" + good), ":1:13: is not valid UTF-8: byte 0xC0 starts no character here"},
        {"past the size limit", bytes(std::string((1 << 20) + 1, '#')), ": is larger than 1 MiB"},
        {"a directory", replaced(kDirectory), ": is a directory, not a regular file"},
        {"a FIFO", replaced(kFifo), ": is a FIFO, not a regular file"},
        {"a link that leads nowhere", replaced(kDangling), ": is a link to gone, which does not exist"},
        {"an unreadable file", kUnreadable, ": cannot be read: Permission denied"},
        // Each part of the naming rule, told as the part broken.
        {"a name with a character no scene name holds", beside("Bad-Name.scene"), ": is not a scene file name: it holds '-'" + rule, "Bad-Name.scene"},
        {"no name before the extension", beside(".scene"), ": is not a scene file name: the name is empty" + rule, ".scene"},
        {"a name that starts with a digit", beside("1Scene.scene"), ": is not a scene file name: it starts with '1', not a letter" + rule, "1Scene.scene"},
        {"a name one character too long", beside(longName + ".scene"), ": is not a scene file name: it is 65 characters long" + rule, longName + ".scene"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s.reset();
        const fs::path dir = s.stage("X_8");
        if (!c.plant(dir / "ZScene1.scene")) continue;
        const std::optional<std::string> got = asUnprivileged([&] { return joined(strs(Catalog(templateRegistry(), s.scripts()).problems("X_8"))); });
        if (!got) GTEST_SKIP() << "root cannot give itself up for the user nobody here";
        const std::string want = c.problem.empty() ? "" : (displayDir(s.scripts()) / "X_8" / c.file).string() + c.problem + "\n";
        EXPECT_EQ(*got, want);
    }
}

// Bytes a terminal must not receive raw, wherever a message shows a stage key, a scene file's
// name or a scenario's words.
TEST(Files, RawBytesInMessagesAreEscaped) {
    struct Case {
        const char* name;
        std::function<std::string()> message;
        const char* shows;
    };
    Scratch s("escapes");
    auto stageProblems = [&](const std::string& add, const std::string& sceneFile = "") {
        s.reset();
        const fs::path dir = s.stage("X_8");
        write(dir / "X_8.toml", add + slurp(dir / "X_8.toml"));
        if (!sceneFile.empty()) write(dir / sceneFile, "Script.End()\n");
        std::string all;
        for (const auto& p : Catalog(templateRegistry(), s.scripts()).problems("X_8")) all += p.str() + " | ";
        return all;
    };
    auto scenarioError = [](std::string text) {
        try {
            parseScenario("s", text);
        } catch (const DataError& e) {
            return std::string(e.what());
        }
        return std::string("parsed");
    };
    const Case cases[] = {
        {"a NUL and an escape in a stage key", [&] { return stageProblems("\"a\\u0000b\\u001b[2J\" = 1\n"); }, "unknown key 'a\\x00b\\x1B[2J'"},
        {"a bell in a scene table's name", [&] { return stageProblems("scenes.\"Z\\u0007\".form = \"door\"\n"); }, "'Z\\x07' is not a scene name: it holds '\\x07'"},
        {"a byte that is not UTF-8 in a scene file's name", [&] { return stageProblems("", "Z\xFF.scene"); }, "Z\\xFF.scene: is not a scene file name: it holds '\\xFF'"},
        {"a control byte in a scenario number", [&] { return scenarioError("tick 1\x01\n"); }, "'1\\x01' is not a number"},
        {"a byte that is not UTF-8 in a scenario command", [&] { return scenarioError("tic\xE9k 16\n"); }, "unknown command 'tic\\xE9k'"},
        {"a NUL in a scenario event name", [&] { return scenarioError(std::string("event SC_\0EVENT 1\n", 18)); }, "'SC_\\x00EVENT' is not an event code"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string m = c.message();
        EXPECT_NE(m.find(c.shows), std::string::npos) << m;
        EXPECT_EQ(printable(m), m);
    }
}

TEST(Files, PrintableKeepsCharactersAndEscapesTheRest) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9 \xE2\x9C\x93", "caf\xC3\xA9 \xE2\x9C\x93"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"tab\there\x7F", "tab\\x09here\\x7F"},
        // An overlong slash, a surrogate, a lone continuation byte and a cut-off character.
        {"\xC0\xAF|\xED\xA0\x80|\x80|\xE2\x9C", "\\xC0\\xAF|\\xED\\xA0\\x80|\\x80|\\xE2\\x9C"},
    };
    // A failure prints the escaped form, since the input holds the raw bytes that must not reach a
    // terminal.
    for (const auto& [in, out] : cases) EXPECT_EQ(printable(in), out) << out;
}

}  // namespace
}  // namespace ss
