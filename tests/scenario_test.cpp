// Scenario files as a person writes them: lines a host could not pass are errors at their place
// before anything runs, and the file given must be a file.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "sim/scenario.hpp"
#include "support.hpp"

namespace ss {
namespace {

namespace fs = std::filesystem;

// "" when the text parses, else the error as printed.
std::string parsed(const std::string& text, bool missionProcess) {
    // Only DataError becomes text; an exception of another type escapes and fails the test.
    try {
        parseScenario("s", text, {.missionProcess = missionProcess});
    } catch (const DataError& e) {
        return e.what();
    }
    return "";
}

TEST(Scenario, LinesAHostCannotPassAreErrorsAtTheirPlace) {
    struct Case {
        const char* text;
        bool missionProcess;
        const char* error;
    };
    // Errors read name:line:column, both counted from 1. In the fourth case the bad value follows
    // the five characters of "tick " on the second line, hence 2:6; two leading spaces put the
    // last error at 2:3. The byte order mark takes no column, so bogus stands at 1:1. The upper
    // bound is inclusive: 2147483648 passes and 2147483648.5 does not.
    const Case cases[] = {
        {"\xEF\xBB\xBFtick 16\n", false, ""},
        {"\xEF\xBB\xBF" "bogus 16\n", false, "s:1:1: unknown command 'bogus' (tick, event, mission, answer, players, scenes)"},
        {"tick 0\ntick 2147483648\n", false, ""},
        {"tick 16\ntick -1\n", false, "s:2:6: '-1' is out of range (a tick passes 0 to 2147483648 ms)"},
        {"tick -0.5\n", false, "s:1:6: '-0.5' is out of range (a tick passes 0 to 2147483648 ms)"},
        {"tick 2147483648.5\n", false, "s:1:6: '2147483648.5' is out of range (a tick passes 0 to 2147483648 ms)"},
        {"tick 1e300\n", false, "s:1:6: '1e300' is out of range (a tick passes 0 to 2147483648 ms)"},
        {"tick inf\n", false, "s:1:6: 'inf' is not a number"},
        {"tick nan\n", false, "s:1:6: 'nan' is not a number"},
        {"tick 16\nmission 1\n", true, ""},
        {"tick 16\n  mission 1\n", false, "s:2:3: the stage has no MissionProcess to report a mission outcome to"},
    };
    for (const auto& c : cases) EXPECT_EQ(parsed(c.text, c.missionProcess), c.error) << c.text;
}

TEST(Scenario, AByteOrderMarkIsNotPartOfTheFirstLine) {
    const auto lines = parseScenario("s", "\xEF\xBB\xBFtick 16\nevent 2 3\n");
    // Stops the test on a wrong count, since the lines below index into the result.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].line, 1);
    EXPECT_EQ(std::get<TickCmd>(lines[0].cmd).ms, 16);
}

TEST(Scenario, TheCommandNamesWhatStandsWhereAScenarioShould) {
    // The process id keeps test processes running at the same time out of each other's directory;
    // the removal below clears what an earlier process with the same id may have left.
    const fs::path dir = fs::temp_directory_path() / ("stagescript_scenario_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "scripts");
    // Without the recursive option, copying a directory takes the files directly in it but not the
    // contents of its subdirectories.
    fs::copy(fs::path(test::fixtureDir("single_boss")) / "X_9100", dir / "scripts" / "X_9100");
    fs::copy(fs::path(test::fixtureDir("mission")) / "X_9700", dir / "scripts" / "X_9700");
    // Opening a FIFO for reading normally blocks until a writer appears, and none does here, so
    // the command has to recognise it without waiting on it.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    fs::create_directory(dir / "folder");
    // The target is never created, so the link itself exists but leads nowhere, which gets a
    // different message from a name that is absent.
    fs::create_symlink("gone", dir / "dangling");
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // command reads it.
    std::ofstream(dir / "mission.scenario") << "tick 16\nmission 1\n";
    std::ofstream(dir / "marked.scenario") << "\xEF\xBB\xBFtick 16\n";
    struct Case {
        const char* args;
        int status;
        const char* err;  // "" for an empty stderr
        const char* out;  // a fragment stdout must hold; "" for an empty stdout
    };
    // The same mission.scenario is run against both stages: X_9100 refuses its second line, X_9700
    // carries it out.
    const Case cases[] = {
        {"run X_9100 fifo", 1, "stagescript: scenario fifo is a FIFO, not a regular file\n", ""},
        {"run X_9100 /dev/zero", 1, "stagescript: scenario /dev/zero is a character device, not a regular file\n", ""},
        {"run X_9100 folder", 1, "stagescript: scenario folder is a directory, not a regular file\n", ""},
        {"run X_9100 dangling", 1, "stagescript: scenario dangling is a link to gone, which does not exist\n", ""},
        {"run X_9100 missing", 1, "stagescript: scenario missing cannot be read: No such file or directory\n", ""},
        // Refused at its line before the stage's Load runs: nothing on stdout.
        {"run X_9100 mission.scenario", 1, "stagescript: mission.scenario:2:1: the stage has no MissionProcess to report a mission outcome to\n", ""},
        {"run X_9700 mission.scenario", 0, "", "MissionProcess(1)"},
        {"run X_9100 marked.scenario", 0, "", "Update(16)"},
    };
    for (const auto& c : cases) {
        const test::Ran r = test::runCommand(std::string(c.args) + " --scripts scripts", dir);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
        // Stderr must match in full, so a successful run must also leave it empty, while stdout is
        // only searched for a fragment.
        EXPECT_EQ(r.err, c.err) << c.args;
        if (*c.out) EXPECT_NE(r.out.find(c.out), std::string::npos) << c.args << "\nstdout: " << r.out;
        else EXPECT_EQ(r.out, "") << c.args;
    }
    // Reached even after a mismatch, because the EXPECT checks in the loop don't leave the test.
    fs::remove_all(dir);
}

}  // namespace
}  // namespace ss
