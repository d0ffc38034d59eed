// The command as a person meets it: each case is a command line, what stderr must say and the
// exit status. The stage data of each case lives in a scratch directory the case sets up.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "support.hpp"

namespace {

namespace fs = std::filesystem;
using ss::test::Ran;
using ss::test::runCommand;

// A scratch directory holding `scripts/` with copies of fixture stages, two of them broken: one
// breaks a relation, one names no template there is.
class Scratch {
public:
    Scratch() : dir_(fs::temp_directory_path() / ("stagescript_cli_" + std::to_string(::getpid()))) {
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "scripts");
        fs::create_directories(dir_ / "empty");
        fs::create_directories(dir_ / "a.scenario");
        copy("single_boss", "X_9100", "X_9100");
        copy("single_boss", "X_9100", "X_9101");
        // A boss moved far from its trigger: a relation problem, not a syntax error.
        copy("single_boss", "X_9100", "X_9199", "[50, 5000, 1000, -1],  # boss", "[50, 3000, 1000, -1],  # boss");
        copy("single_boss", "X_9100", "X_9198", "template = \"single_boss\"", "template = \"single_bos\"");
        // Map and monsters by day code, by a random number; missions won before and by the boss's death.
        copy("day_boss", "X_9600", "X_9600");
        copy("versus", "X_9800", "X_9800");
        for (const char* mission : {"X_9700", "X_9701", "X_9703"}) copy("mission", mission, mission);
        copy("guild_boss", "X_9710", "X_9710");
        std::ofstream(dir_ / "tick.scenario") << "tick 16\nevent SC_EVENT_MON_DIE 2\n";
        std::ofstream(dir_ / "wide.scenario") << "tick 16\nevent 2 2147483648\n";
        // Stages whose numbers sort otherwise as text, and an entry that only looks like a stage.
        for (const char* as : {"X_10000", "X_950", "X_9100", "X_0950"}) copyTo("ordered", "single_boss", "X_9100", as);
    }
    ~Scratch() { fs::remove_all(dir_); }
    const fs::path& dir() const { return dir_; }

private:
    // The fixture's directory, its scene files with it, under another name and with one edit.
    void copy(const std::string& templateName, const std::string& stage, const std::string& as, const std::string& from = "",
              const std::string& to = "") {
        const fs::path src = fs::path(ss::test::fixtureDir(templateName)) / stage;
        fs::copy(src, dir_ / "scripts" / as, fs::copy_options::recursive);
        fs::remove(dir_ / "scripts" / as / (stage + ".toml"));
        std::ifstream in(src / (stage + ".toml"));
        std::string text((std::istreambuf_iterator<char>(in)), {});
        if (!from.empty()) text.replace(text.find(from), from.size(), to);
        std::ofstream(dir_ / "scripts" / as / (as + ".toml")) << text;
    }
    // The fixture's directory under another name, in another scripts directory below the scratch one.
    void copyTo(const std::string& scripts, const std::string& templateName, const std::string& stage, const std::string& as) {
        fs::create_directories(dir_ / scripts);
        fs::copy(fs::path(ss::test::fixtureDir(templateName)) / stage, dir_ / scripts / as, fs::copy_options::recursive);
        fs::rename(dir_ / scripts / as / (stage + ".toml"), dir_ / scripts / as / (as + ".toml"));
    }
    fs::path dir_;
};

struct Case {
    const char* args;
    int status;
    const char* err;  // a fragment stderr must hold; "" for an empty stderr
    const char* out = "";  // a fragment stdout must hold
    const char* notOut = nullptr;  // a fragment stdout must not hold
};

TEST(Command, AsAPersonMeetsIt) {
    Scratch s;
    const Case cases[] = {
        // Help, version, and options where a user puts them.
        {"", 1, "Usage: stagescript [OPTIONS] SUBCOMMAND"},
        {"--version", 0, "", "stagescript "},
        {"play --help", 0, "", "--scripts"},
        {"load --help", 0, "", "stage name: Vuzuz, or X_ and 1 to 8 digits without leading zeros"},
        {"run --help", 0, "", "what Script.GetRand answers: an integer from -2147483648 to 2147483647 (default: seeded)"},
        {"--scripts scripts list", 0, "", "X_9199 single_boss"},
        {"list --scripts scripts", 0, "", "X_9100 single_boss"},
        {"play X_9100 --scripts scripts", 0, "", "result: reached its end"},
        // A subcommand misspelt is named, with the one meant.
        {"plya X_9100 --scripts scripts", 1, "stagescript: unknown subcommand 'plya'; did you mean play?"},
        {"--scripts scripts lsit", 1, "stagescript: unknown subcommand 'lsit'; did you mean list?"},
        {"xyzzy", 1, "stagescript: unknown subcommand 'xyzzy' (the subcommands are list, check, load, scene, run and play)"},
        // A wrong place is an error, never an empty success.
        {"list --scripts nowhere", 1, "scripts directory nowhere (from --scripts) does not exist"},
        {"check --scripts empty", 1, "scripts directory empty (from --scripts) holds no stage"},
        {"play --all --scripts empty", 1, "holds no stage"},
        {"STAGESCRIPT_SCRIPTS=empty list", 1, "scripts directory empty (from $STAGESCRIPT_SCRIPTS) holds no stage"},
        {"STAGESCRIPT_SCRIPTS=empty list --scripts scripts", 0, "", "X_9100 single_boss"},
        {"list --scripts tick.scenario", 1, "scripts directory tick.scenario (from --scripts) is not a directory"},
        {"load X_9100 --scripts tick.scenario", 1, "scripts directory tick.scenario (from --scripts) is not a directory"},
        {"load X_9100 --scripts ''", 1, "--scripts: '' names no directory"},
        {"--scripts '' list", 1, "--scripts: '' names no directory"},
        {"load X_3866 --scripts scripts", 1, "unknown stage X_3866: there is no scripts/X_3866/X_3866.toml"},
        {"run X_9100 a.scenario --scripts scripts", 1, "scenario a.scenario is a directory"},
        {"run X_9100 missing.scenario --scripts scripts", 1, "scenario missing.scenario cannot be read"},
        // Numbers a host cannot pass, and values left empty.
        {"load X_9100 --day -2.5 --scripts scripts", 0, "", "Load(-2.5)"},
        {"load X_9100 --day 1e400 --scripts scripts", 1, "--day: '1e400' is too large for the host's numbers; a day code is any finite number"},
        {"load X_9100 --day -1e-400 --scripts scripts", 1, "--day: '-1e-400' is too near 0 for the host's numbers; a day code is any finite number"},
        {"run X_9100 tick.scenario --day nan --scripts scripts", 1, "--day: 'nan' is not a number"},
        {"load X_9100 --day '' --scripts scripts", 1, "--day: '' is not a number"},
        {"load X_9100 --rand '' --scripts scripts", 1, "--rand: '' is not an integer"},
        {"scene X_9100 DoorScene1 --story '' --scripts scripts", 1, "--story: '' is not an integer"},
        // Scenarios: event names, and numbers the host's integer cannot hold.
        {"run X_9100 tick.scenario --scripts scripts", 0, "", "EventCall(2, 0, 2, 0)"},
        {"run X_9100 wide.scenario --scripts scripts", 1, "wide.scenario:2:9: '2147483648' is out of range"},
        // play is honest about what it was given.
        {"play X_9100 --all --scripts scripts", 1, "stagescript: play takes stages or --all, not both"},
        {"play --all --trace --scripts scripts", 1, "stagescript: --trace prints the calls of one stage, and --all plays every stage"},
        {"play --scripts scripts", 1, "play needs a STAGE or --all"},
        {"play X_9100 X_9101 --trace --scripts scripts", 1, "--trace plays one stage"},
        {"play X_9100 X_9101 --scripts scripts", 0, "", "2 stages played, 2 reached their end"},
        {"play X_9199 --scripts scripts", 1, "X_9199 fails its check and was not played"},
        // A stage that fails its check runs under no subcommand: its problems, then the refusal.
        {"load X_9199 --scripts scripts", 1, "X_9199.toml:48:11: the effect 2 point must be [3000, 1000]: SceneBoss1 has [5000, 1000]\nstagescript: X_9199 fails its check and was not loaded"},
        {"scene X_9199 DoorScene1 --scripts scripts", 1, "X_9199.toml:48:11: the effect 2 point must be [3000, 1000]: SceneBoss1 has [5000, 1000]\nstagescript: X_9199 fails its check and was not run"},
        {"run X_9199 tick.scenario --scripts scripts", 1, "X_9199.toml:48:11: the effect 2 point must be [3000, 1000]: SceneBoss1 has [5000, 1000]\nstagescript: X_9199 fails its check and was not run"},
        {"play X_9100 X_9199 --scripts scripts", 1, "scripts/X_9199/X_9199.toml:", "X_9199: not played: it fails its check"},
        // Only the stages played are counted; the refused ones are named apart.
        {"play X_9100 X_9199 --scripts scripts", 1, "the boss must face the door focus: it faces left (0), the door focus is 1400 px to its right", "1 stages played, 1 reached their end\n1 stage not played, failing the check: X_9199\n"},
        {"play --all --scripts scripts", 1, "unknown template",
         "8 stages played, 8 reached their end\n2 stages not played, failing the check: X_9198, X_9199\n"},
        {"list --scripts scripts", 0, "", "X_9198 (fails its check: 1 problem)\nX_9199 single_boss (fails its check: 7 problems)\n"},
        // Refused before anything plays: an unknown stage, a time-out for a stage without a mission.
        {"play X_9100 X_3866 --scripts scripts", 1, "unknown stage X_3866", "", "X_9100"},
        {"play X_9100 --time-out --scripts scripts", 1, "X_9100 runs no mission, so it has no time-out to play", "", "result"},
        {"play X_9700 X_9100 --time-out --scripts scripts", 1, "X_9100 runs no mission", "", "X_9700"},
        {"scene X_9100 ZScene9 --scripts scripts", 1, "stage X_9100 has no scene ZScene9; its scenes: DoorScene1, SceneBoss1"},
        // A day code or a random answer that chooses nothing is no end reached, and says so.
        {"play X_9600 --day 2.5 --scripts scripts", 1, "", "result: did not reach its end: day code 2.5 matches no map and no monster set of X_9600\n"},
        {"play X_9600 --day 9 --scripts scripts", 1, "", "result: did not reach its end: day code 9 matches no monster set of X_9600\n"},
        {"play X_9600 --day -1 --scripts scripts", 1, "", "0 ms: map Fixture_C.map, chosen by day code -1\n"},
        {"play X_9600 --day 4 --scripts scripts", 0, "", "0 ms: map Fixture_B.map, chosen by day code 4\n"},
        {"play X_9800 --rand 1 --scripts scripts", 0, "", "0 ms: map Fixture_B.map, chosen by Script.GetRand(2) answer 1\n"},
        {"play X_9800 --rand 2 --scripts scripts", 1, "", "result: did not reach its end: Script.GetRand(2) answer 2 matches no map of X_9800\n"},
        // Results in the order things happened, in words.
        {"play X_9701 --scripts scripts", 0, "", "reached its end: the mission was won at 528 ms, then the boss chest (spawn 0) died at 1824 ms\n"},
        {"play X_9710 --scripts scripts", 0, "", "reached its end: the final boss (spawn 0) died at 3552 ms, then the mission was won at 3552 ms\n"},
        {"play X_9710 --time-out --scripts scripts", 0, "",
         "reached its time-out end: the mission time ran out at 13552 ms, then the players were taken out at 19568 ms\n"},
        // Of spawns 0 to 4, the dead spawn 1 is held again by the end scene, and not counted.
        {"play X_9700 --time-out --scripts scripts", 0, "", "then the end scene ended at 60496 ms, with 4 living spawns still held\n"},
        {"play X_9701 --scripts scripts", 0, "", "0 ms: scripted mission: the stage runs its own countdown and declares the win\n"},
        {"play X_9701 --scripts scripts", 0, "", "16 ms: title \"1\"\n16 ms: line \"2\" under title \"1\"\n"},
        // Runs of kills, holds and stones as one line with the span of their times.
        {"play X_9100 --scripts scripts", 0, "", "0 ms: spawn 0 held\n16-240 ms: spawns 1..15 killed (15 kills)\n240 ms: scene DoorScene1 started\n"},
        {"play X_9701 --scripts scripts", 0, "", "0 ms: spawns 0, 2..3 held\n"},
        {"play X_9703 --scripts scripts", 0, "", "512-528 ms: star stones 1..2 picked up (2 stones)\n528 ms: mission won\n"},
        // Stages listed, played and checked town first, then by number; what only looks like a
        // stage is listed after them, and its check names the rule it breaks.
        {"list --scripts ordered", 0, "", "X_950 single_boss\nX_9100 single_boss\nX_10000 single_boss\nX_0950 (fails its check: 1 problem)\n"},
        {"play --all --scripts ordered", 1, "ordered/X_0950: looks like a stage but is no stage",
         "X_950: reached its end: the final boss (spawn 0) died at 4768 ms\nX_9100: reached its end: the final boss (spawn 0) died at "
         "4768 ms\nX_10000: reached its end: the final boss (spawn 0) died at 4768 ms\nX_0950: not played: it fails its check\n"},
        {"check --scripts ordered", 1, "4 stages checked, 1 problem",
         "ordered/X_0950: looks like a stage but is no stage: a stage number has no leading zeros (a stage name is Vuzuz, or X_ and 1 to 8 "
         "digits without leading zeros)\n"},
        {"check X_12345678901 --scripts ordered", 1,
         "stagescript: 'X_12345678901' is not a stage name: a stage number has at most 8 digits, not 11 (a stage name is Vuzuz, or X_ and 1 "
         "to 8 digits without leading zeros)"},
        // Plurals.
        {"check X_9100 --scripts scripts", 0, "1 stage checked, 0 problems"},
        {"check X_9100 X_9101 --scripts scripts", 0, "2 stages checked, 0 problems"},
        {"check X_9100 X_9199 --scripts scripts", 1, "2 stages checked, ", "scripts/X_9199/X_9199.toml:4:9: the start must lie on the door's side of the boss: the start at x 1000, the boss at x 3000, the door focus at x 4400\n"},
        // The command line refused in the tool's own words, each refusal saying what was meant to stand there.
        {"--scripts scripts", 1, "Usage: stagescript [OPTIONS] SUBCOMMAND"},
        {"--version extra", 1, "stagescript: --version stands alone, not with 'extra'"},
        {"--version list", 1, "stagescript: --version stands alone, not with list"},
        // An empty value after '=' is the empty value, never the word after it.
        {"--scripts= list", 1, "stagescript: --scripts: '' names no directory"},
        {"play --day= X_9100 --scripts scripts", 1, "stagescript: --day: '' is not a number; a day code is any finite number"},
        {"scene X_9100 DoorScene1 --story= --scripts scripts", 1, "stagescript: --story: '' is not an integer"},
        {"--scripts=scripts load X_9100 --day=-2.5", 0, "", "Load(-2.5)"},
        {"play X_9100 --all= --scripts scripts", 1, "stagescript: --all takes no value: '--all='"},
        {"play X_9100 --trace=false --scripts scripts", 1, "stagescript: --trace takes no value: '--trace=false'"},
        // Numbers: what the option takes, and decimal integers only.
        {"scene X_9100 DoorScene1 --story 1.5 --scripts scripts", 1, "stagescript: --story: '1.5' is not an integer from -2147483648 to 2147483647"},
        {"load X_9100 --rand abc --scripts scripts", 1, "stagescript: --rand: 'abc' is not an integer from -2147483648 to 2147483647"},
        {"load X_9100 --story 2147483648 --scripts scripts", 1, "stagescript: --story: '2147483648' is not an integer from -2147483648 to 2147483647"},
        {"load X_9100 --rand 0x1 --scripts scripts", 1, "stagescript: --rand: '0x1' is not an integer"},
        {"play X_9800 --rand 01 --scripts scripts", 0, "", "chosen by Script.GetRand(2) answer 1\n"},
        {"load X_9100 --day inf --scripts scripts", 1, "stagescript: --day: 'inf' is not finite; a day code is any finite number"},
        {"run X_9100 tick.scenario --day -infinity --scripts scripts", 1, "stagescript: --day: '-infinity' is not finite"},
        {"load X_9100 --scripts scripts --day", 1, "stagescript: --day needs a value: any finite number"},
        {"load X_9100 --story 1 --story 0 --scripts scripts", 1, "stagescript: --story is given 2 times; it takes one value, an integer from"},
        {"--scripts scripts --scripts scripts list", 1, "stagescript: --scripts is given 2 times; it takes one value, a directory"},
        {"--scripts scripts list --scripts", 1, "stagescript: --scripts needs a value: a directory"},
        // Words the command has no place for: the nearest option, or every one, and where one belongs.
        {"play X_9100 --tarce --scripts scripts", 1, "stagescript: play has no option '--tarce'; did you mean --trace?"},
        {"play X_9100 -trace --scripts scripts", 1, "stagescript: play has no option '-trace'; did you mean --trace?"},
        {"play X_9100 --xyz --scripts scripts", 1, "stagescript: play has no option '--xyz' (its options are --help, --scripts, --all, --trace, --time-out, --day, --story and --rand)"},
        {"--bogus", 1, "stagescript: stagescript has no option '--bogus' (its options are --help, --version and --scripts)"},
        {"--day 3 play X_9100 --scripts scripts", 1, "stagescript: --day is an option of play, so it stands after play", "", "result"},
        {"--day 3 list --scripts scripts", 1, "stagescript: list has no option '--day' (its options are --help and --scripts)"},
        {"--story 0", 1, "stagescript: --story is an option of load, scene, run and play, so it stands after the subcommand"},
        {"list extra --scripts scripts", 1, "stagescript: 'extra' is one argument too many: list takes no argument besides its options"},
        {"load X_9100 X_9101 --scripts scripts", 1, "stagescript: 'X_9101' is one argument too many: load takes STAGE besides its options"},
        {"load --scripts scripts", 1, "stagescript: load needs a STAGE"},
        {"scene X_9100 --scripts scripts", 1, "stagescript: scene needs a SCENE of X_9100; its scenes: DoorScene1, SceneBoss1"},
        {"run --scripts scripts", 1, "stagescript: run needs a STAGE and a SCENARIO"},
        {"--scripts scripts play -- X_9100 X_9101", 0, "", "2 stages played, 2 reached their end"},
        {"play --all --time-out --scripts scripts", 1, "stagescript: --time-out plays stages that run a mission, and --all plays every stage"},
        // A long value is quoted by its first bytes and its length.
        {"load X_9100 --day $(head -c 10000 /dev/zero | tr '\\0' 7)x --scripts scripts", 1, "7... (10001 bytes)' is not a number"},
        {"$(head -c 10000 /dev/zero | tr '\\0' a)", 1, "a... (10000 bytes)' (the subcommands are"},
        {"scene X_9100 Door$(head -c 10000 /dev/zero | tr '\\0' a) --scripts scripts", 1, "a... (10004 bytes)' is not a scene name: it is 10004 characters long (a scene name is a letter, then letters, digits and '_', at most 64 characters)"},
        {"list --scripts $(head -c 10000 /dev/zero | tr '\\0' a)", 1, "a... (10000 bytes) (from --scripts) cannot be looked at: File name too long"},
        {"list --scripts scripts >/dev/full", 1, "stagescript: cannot write to standard output"},
        {"scene X_9100 1Door --scripts scripts", 1, "stagescript: '1Door' is not a scene name: it starts with '1', not a letter (a scene name is a letter"},
    };
    for (const auto& c : cases) {
        std::string args = c.args;
        std::string env;
        if (args.rfind("STAGESCRIPT_SCRIPTS=", 0) == 0) {
            env = args.substr(0, args.find(' '));
            args = args.substr(args.find(' ') + 1);
        }
        const Ran r = runCommand(args, s.dir(), env);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
        if (*c.err) EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << "\nstderr: " << r.err;
        else EXPECT_EQ(r.err, "") << c.args;
        EXPECT_NE(r.out.find(c.out), std::string::npos) << c.args << "\nstdout: " << r.out;
        if (c.notOut) {
            EXPECT_EQ(r.out.find(c.notOut), std::string::npos) << c.args << "\nstdout: " << r.out;
        }
    }
}

}  // namespace
