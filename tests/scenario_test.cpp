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

std::string repeated(std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST(Scenario, LinesAHostCannotPassAreErrorsAtTheirPlace) {
    struct Case {
        std::string text;
        bool missionProcess;
        std::string error;
    };
    const Case cases[] = {
        {"\xEF\xBB\xBFtick 16\n", false, ""},
        {"\xEF\xBB\xBF" "bogus 16\n", false, "s:1:1: unknown command 'bogus' (tick, event, mission, answer, players, scenes)"},
        {"tick 0\ntick 2147483648\n", false, ""},
        {"tick 16\ntick -1\n", false, "s:2:6: '-1' is out of range (a tick passes 0 to 2147483648 ms)"},
        {"tick -0.5\n", false, "s:1:6: '-0.5' is out of range (a tick passes 0 to 2147483648 ms)"},
        {"tick 2147483648.5\n", false, "s:1:6: '2147483648.5' is out of range (a tick passes 0 to 2147483648 ms)"},
        {"tick 1e300\n", false, "s:1:6: '1e300' is out of range (a tick passes 0 to 2147483648 ms)"},
        {"tick inf\n", false, "s:1:6: 'inf' is not finite (a tick passes 0 to 2147483648 ms)"},
        {"tick 1e400\n", false, "s:1:6: '1e400' is out of range (a tick passes 0 to 2147483648 ms)"},
        {"tick 1e-400\n", false, "s:1:6: '1e-400' is too near 0 for the host's numbers to tell it from 0: write 0"},
        {"tick nan\n", false, "s:1:6: 'nan' is not a number"},
        {"tick 16\nmission 1\n", true, ""},
        {"tick 16\n  mission 1\n", false, "s:2:3: the stage has no MissionProcess to report a mission outcome to"},
        {"mission 0\n", true, ""},
        {"mission 5\n", true, "s:1:9: '5' is not a mission outcome (0, the mission time ran out, or 1, the mission was won)"},
        {"mission -1\n", true, "s:1:9: '-1' is not a mission outcome (0, the mission time ran out, or 1, the mission was won)"},
        {"event 2 3 7 0\n", false, ""},
        {"event 2 3 7\n", false, "s:1:12: usage: event CODE PARM1 [WHO PARM2] (WHO without its PARM2)"},
        // A misspelt name is told the one meant.
        {"tik 16\n", false, "s:1:1: unknown command 'tik' (did you mean tick?)"},
        {"event SC_EVENT_MON_DI 3\n", false, "s:1:7: 'SC_EVENT_MON_DI' is not an event code (did you mean SC_EVENT_MON_DIE?)"},
        {"answer CheckRec 1\n", false, "s:1:8: answer takes CheckRectAll, CheckRect, CanDoStory, GetRand or GetMajor, not 'CheckRec' (did you mean CheckRect?)"},
        // Every bad line is reported, each at its place, in file order.
        {"tick\ntick 16\nbogus\nevent 2\n", false,
         "s:1:5: usage: tick MS\ns:3:1: unknown command 'bogus' (tick, event, mission, answer, players, scenes)\n"
         "s:4:8: usage: event CODE PARM1 [WHO PARM2]"},
        // A long value is quoted by its first bytes and its length.
        {std::string(4096, '\0'), false,
         "s:1:1: unknown command '" + repeated("\\x00", 48) + "... (4096 bytes)' (tick, event, mission, answer, players, scenes)"},
        {"tick " + std::string(600, '7') + "x\n", false, "s:1:6: '" + std::string(48, '7') + "... (601 bytes)' is not a number"},
        {"answer " + std::string(100, 'Q') + " 1\n", false,
         "s:1:8: answer takes CheckRectAll, CheckRect, CanDoStory, GetRand or GetMajor, not '" + std::string(48, 'Q') + "... (100 bytes)'"},
    };
    for (const auto& c : cases) EXPECT_EQ(parsed(c.text, c.missionProcess), c.error) << printable(c.text.substr(0, 60));
}

TEST(Scenario, AByteOrderMarkIsNotPartOfTheFirstLine) {
    const auto lines = parseScenario("s", "\xEF\xBB\xBFtick 16\nevent 2 3\n");
    // Stops the test on a wrong count, since the lines below index into the result.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].line, 1);
    EXPECT_EQ(std::get<TickCmd>(lines[0].cmd).ms, 16);
}

TEST(Scenario, TheCommandNamesWhatStandsWhereAScenarioShould) {
    const fs::path dir = fs::temp_directory_path() / ("stagescript_scenario_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "scripts");
    fs::copy(fs::path(test::fixtureDir("single_boss")) / "X_9100", dir / "scripts" / "X_9100");
    fs::copy(fs::path(test::fixtureDir("mission")) / "X_9700", dir / "scripts" / "X_9700");
    fs::copy(fs::path(test::fixtureDir("mission")) / "X_9701", dir / "scripts" / "X_9701");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    fs::create_directory(dir / "folder");
    fs::create_symlink("gone", dir / "dangling");
    std::ofstream(dir / "mission.scenario") << "tick 16\nmission 1\n";
    std::ofstream(dir / "marked.scenario") << "\xEF\xBB\xBFtick 16\n";
    std::ofstream(dir / "twice.scenario") << "tick 16\nmission 1\n\n  mission 0\n";
    // The survivor fixture's 10000 ms run out by the host before the line.
    std::ofstream(dir / "late.scenario") << "tick 16\nscenes\ntick 20000\nmission 1\n";
    std::ofstream(dir / "bad.scenario") << "tick\nbogus 1\n";
    struct Case {
        const char* args;
        int status;
        const char* err;  // "" for an empty stderr
        const char* out;  // a fragment stdout must hold; "" for an empty stdout
    };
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
        // One outcome per mission: a second one, or one after the host's own, stops at its line
        // once what came before has run.
        {"run X_9700 twice.scenario", 1,
         "stagescript: twice.scenario:4:3: the mission already ended at 16 ms, when line 2 reported that it was won (MissionProcess(1)): a "
         "mission has one outcome\n",
         "MissionProcess(1)"},
        {"run X_9701 late.scenario", 1,
         "stagescript: late.scenario:4:1: the mission already ended at 20016 ms, when the host reported that its time ran out "
         "(MissionProcess(0)): a mission has one outcome\n",
         "MissionProcess(0)"},
        // Each bad line an error of its own, and nothing run.
        {"run X_9100 bad.scenario", 1,
         "stagescript: bad.scenario:1:5: usage: tick MS\nstagescript: bad.scenario:2:1: unknown command 'bogus' (tick, event, mission, answer, "
         "players, scenes)\n",
         ""},
    };
    for (const auto& c : cases) {
        const test::Ran r = test::runCommand(std::string(c.args) + " --scripts scripts", dir);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
        EXPECT_EQ(r.err, c.err) << c.args;
        if (*c.out) EXPECT_NE(r.out.find(c.out), std::string::npos) << c.args << "\nstdout: " << r.out;
        else EXPECT_EQ(r.out, "") << c.args;
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace ss
