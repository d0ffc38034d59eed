// The daily class dungeons: doors that open on their stage's count (two waves, a map position
// missing), placeholders whose every spawn carries the final boss's code, a boss scene that
// starts while the door scene still runs, and the relations check holds them to.
#include <algorithm>

#include <gtest/gtest.h>

#include "sim/autopilot.hpp"
#include "stage_copies.hpp"
#include "support.hpp"

namespace ss::test {
namespace {

// The prefix of a trace line names the handler that made the call. The door scene is registered
// from EventCall, on a death, and the boss scene from Update, on a tick, so a match on either
// string also proves which handler did it.
const std::string kDoorStart = "EventCall: Script.RegisterCore(\"DoorScene1\", -1)";
const std::string kBossStart = "Update: Script.RegisterCore(\"SceneBoss1\", -1)";

// Adds to Started the one step these tests share: putting the players into the boss trigger before
// the first kill.
struct Stage : Started {
    explicit Stage(const std::string& name) : Started(name) {}
    // Players stand in the boss trigger and the stage is armed.
    void waitInTrigger() {
        // The answer has to be set before the tick, so that CheckRectAll already answers 1 when
        // the script asks. It stays set, so in the tests below only the closed door still holds
        // the boss scene back.
        session.host().answers().checkRectAll = 1;
        session.tick(16);
    }
};

// Plays each stage up to one death short of its count, checks that neither scene has started, then
// reports the last death and compares the whole trace of that one call.
TEST(DailyClass, DoorOpensOnTheDeathThatBringsTheCountToTheThreshold) {
    struct Case {
        const char* stage;
        std::vector<int> order;  // every counted death but the last, in the order reported
        int last;
    };
    auto range = [](int lo, int hi) {
        std::vector<int> v;
        for (int i = lo; i <= hi; ++i) v.push_back(i);
        return v;
    };
    // The first list is taken by value, so it can be extended and returned without touching the
    // caller's.
    auto concat = [](std::vector<int> a, const std::vector<int>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Case cases[] = {
        // The whole second wave dies before any of the first.
        {"X_3014", concat(range(31, 60), range(1, 29)), 30},
        {"X_3015", concat(range(1, 35), range(36, 69)), 70},
        // 29 monsters under a counted range that reaches to 30: the 29th death opens the door.
        {"X_3026", range(1, 28), 29},
        {"X_3035", range(1, 34), 35},
        {"X_3019", range(2, 30), 1},
    };
    for (const auto& c : cases) {
        Stage s(c.stage);
        s.waitInTrigger();
        for (int i : c.order) s.kill(i);
        // Deaths outside the counted range change nothing.
        s.kill(0);
        s.kill(999);
        // This tick gives Update a chance to start the boss scene with the players in the trigger
        // and the door one death short. Without it the check on kBossStart below would prove
        // nothing.
        s.session.tick(16);
        // take hands over the lines traced since the previous take. Emptying the trace here lets
        // the exact comparison below see the last kill alone.
        auto before = s.take();
        EXPECT_FALSE(contains(before, kDoorStart)) << c.stage;
        EXPECT_FALSE(contains(before, kBossStart)) << c.stage;
        EXPECT_FALSE(s.session.world().isOpen(1)) << c.stage;

        s.kill(c.last);
        // The full list in order, not a search: for X_3014 the last death is spawn 30, so the call
        // is EventCall(2, 0, 30, 0), logs 30, registers the door scene, acts on the door and
        // returns 0. An extra call or a changed order fails.
        const std::vector<std::string> want = {
            "EventCall(2, 0, " + std::to_string(c.last) + ", 0)", "EventCall: Script.Log(" + std::to_string(c.last) + ")", kDoorStart,
            "EventCall: Script.SetObjectAction(0, 1, 1, -1)", "EventCall = 0"};
        EXPECT_EQ(s.take(), want) << c.stage;
        // The boss scene is registered by Update, so it can show up only on the tick after the
        // death that opened the door.
        s.session.tick(16);
        EXPECT_TRUE(contains(s.take(), kBossStart)) << c.stage;
    }
}

TEST(DailyClass, PlaceholderTellsItsBossBySpawnIndexNotByCode) {
    Stage s("X_3027");
    // A second session, started by hand, so that the lines of its Load are at hand in fresh.lines
    // while the first one is used for the kills.
    Traced fresh("X_3027");
    fresh.session.start(0);
    const auto load = callsFrom(fresh.lines, "Load");
    EXPECT_TRUE(contains(load, "Script.SetFinalBoss(1700)"));
    // Thirty-one creations: spawn 0 and the thirty regular ones, all with code 1700. rfind with
    // position 0 is a prefix test, which leaves the coordinates open.
    EXPECT_EQ(std::count_if(load.begin(), load.end(), [](const std::string& l) { return l.rfind("Script.CreateMon(1700, ", 0) == 0; }), 31);

    for (int i = 1; i <= 30; ++i) s.kill(i);
    auto deaths = s.take();
    EXPECT_TRUE(contains(deaths, kDoorStart));
    // Spawns 1 to 30 carry the same code as the final boss. A handler that recognised the boss by
    // code would already have put the health bar away on the first of these deaths.
    EXPECT_EQ(count(deaths, "EventCall: Script.SetBossHPBar(0, 0)"), 0);
    // The music is 7 before the boss dies and is set to 7 again by its death, so the world's state
    // can't tell the two apart. The trace below does.
    EXPECT_EQ(s.session.world().bgm, 7);

    s.kill(0);
    const std::vector<std::string> want = {"EventCall(2, 0, 0, 0)", "EventCall: Script.Log(0)", "EventCall: Script.SetBossHPBar(0, 0)",
                                           "EventCall: Script.SetBGM(7)", "EventCall = 0"};
    EXPECT_EQ(s.take(), want);

    // The playthrough, too, ends on spawn 0 alone, after the thirty others.
    std::vector<std::string> timeline;
    // Runs the autopilot with default options and keeps its timeline, in which the line on spawns
    // 1..30 shows that the thirty were dealt with as a group of their own.
    const PlayResult r = play(catalog().get("X_3027"), {}, [&](const std::string& l) { timeline.push_back(l); });
    EXPECT_TRUE(r.reachedEnd) << r.summary;
    EXPECT_TRUE(std::any_of(timeline.begin(), timeline.end(), [](const std::string& l) { return l.find("spawns 1..30 killed") != std::string::npos; }));
}

TEST(DailyClass, BossSceneStartedWhileTheDoorSceneRunsWaitsAndBothRunWhole) {
    // The archer run's door focus point lies inside the boss trigger: players already there start
    // the boss scene on the tick after the door opens, while the door scene still holds.
    Stage s("X_3030");
    s.waitInTrigger();
    for (int i = 1; i <= 30; ++i) s.kill(i);
    // One tick after the opening death, Update finds the door open and the players in the trigger.
    // Nothing has run the door scene to its end yet, which is the overlap under test.
    s.session.tick(16);
    auto lines = s.take();
    ASSERT_TRUE(contains(lines, kBossStart));
    // If the door scene had already ended there would be no overlap, and the checks below would
    // pass without testing the wait. Hence an assertion that stops the test.
    ASSERT_FALSE(contains(lines, "DoorScene1: Script.End()"));
    s.session.host().runScenes();
    lines = s.take();

    // Reduces the trace to the scene name of each line, in order: "DoorScene1: Script.End()"
    // becomes "DoorScene1". Lines of other origin are left out.
    std::vector<std::string> scenes;
    for (const auto& l : lines)
        if (l.rfind("DoorScene1: ", 0) == 0 || l.rfind("SceneBoss1: ", 0) == 0) scenes.push_back(l.substr(0, l.find(':')));
    const auto firstBoss = std::find(scenes.begin(), scenes.end(), "SceneBoss1");
    // Needed before the next check, because all_of over an empty range is true and would hide a
    // boss scene that never ran.
    ASSERT_NE(firstBoss, scenes.end());
    // The door scene's remaining calls all come first; the boss scene then runs to its end.
    EXPECT_TRUE(std::all_of(firstBoss, scenes.end(), [](const std::string& o) { return o == "SceneBoss1"; }));
    // The number of calls shows that the boss scene ran whole after its wait, and the door scene's
    // last call being End shows the same for the one it waited for.
    EXPECT_EQ(callsFrom(lines, "SceneBoss1").size(), 19u);
    EXPECT_EQ(callsFrom(lines, "DoorScene1").back(), "Script.End()");
    const World& w = s.session.world();
    // What the boss scene leaves behind: door 1 shut again, spawn 0 released and its health bar
    // shown.
    EXPECT_FALSE(w.isOpen(1));
    EXPECT_FALSE(w.spawns[0].held);
    EXPECT_TRUE(w.hpBars.count(0));
    EXPECT_FALSE(s.session.host().scenesRunning());
}

TEST(DailyClass, AssassinStagesOnTheFirstMapHoldTheStoryStagesDoorScene) {
    auto sceneCalls = [](const std::string& stage) { return sceneTrace(stage, "DoorScene1"); };
    const auto story = sceneCalls("X_1015");
    for (const char* stage : {"X_3020", "X_3021", "X_3024", "X_3026"}) EXPECT_EQ(sceneCalls(stage), story) << stage;
    // The second map's stages show the door 73 px higher and are otherwise the same.
    auto second = sceneCalls("X_3022");
    ASSERT_EQ(second.size(), story.size());
    // The third line is the door focus. The first map has it at y 17848, and 73 px higher gives
    // 17775.
    EXPECT_EQ(second[2], "DoorScene1: Script.SetFocus2(16766, 17775, 1)");
    // With the one permitted difference overwritten, a plain comparison covers the other lines, so
    // a further deviation in the second map's scene fails.
    second[2] = story[2];
    EXPECT_EQ(second, story);
}

TEST(DailyClass, CheckHoldsEachRunToItsRelations) {
    // Each row names a stage, a text in its file, the replacement, the place of the report and its
    // message. An empty replacement deletes the text; taking out an exceptions line brings back
    // the report it held off. The unedited bottom edge 13119 lies 13 px above the boss spot at y
    // 13132, so edges of 13100, 13109 and 13133 give 32, 23 and -1, outside 0 to 22.
    const CheckCase cases[] = {
        {"X_3014", "[1255, 12647, 13132, -1],", "[1257, 12647, 13132, -1],", "X_3014.toml:32:3", "the boss's code for its run and level must be 1255: found 1257"},
        {"X_3014", "[1713, 1854, 12937, -1],", "[1713, 1855, 12937, -1],", "X_3014.toml:63:3", "second-wave spawn 31 must stand at the position of spawn 1, [1854, 12937]: found [1855, 12937]"},
        {"X_3014", "[1715, 3587, 13070, -1],", "[1714, 3587, 13070, -1],", "X_3014.toml:31:10", "second wave: 3 spawns must carry 1715: 2 spawns carry them"},
        {"X_3014", "[1231, 7258, 12874, -1],", "[1173, 7258, 12874, -1],", "X_3014.toml:31:10", "first wave: 2 spawns must carry elite code 1231: 1 spawn carries it"},
        {"X_3014", "counted = [1, 60]", "counted = [1, 30]", "X_3014.toml:16:11", "the counted range must cover exactly the regular monsters, 1..60: found 1..30"},
        {"X_3014", "level = 5", "level = 6", "X_3014.toml:8:7", "level 6 of this run must lie on \"Day_Fairy_2.map\": found \"Day_Fairy_1.map\""},
        {"X_3010", "[1000, 4383, 13070, 150000],", "[1002, 4383, 13070, 150000],", "X_3010.toml:40:3", "first wave: spawn 10 must carry one of its level's codes (plain 309, 310; further or special 1000): it carries 1002"},
        {"X_3000", "[344, 13817, 13318, 150000],", "[344, 13817, 13318, -1],", "X_3000.toml:32:3", "spawn 1 must take the fourth value its level asks, 150000: found -1"},
        {"X_3000", "focus = [5344, 12951]", "focus = [5344, 12928]", "X_3000.toml:73:9", "the boss focus point must lie 177 px straight above the effect 2 point: found 200 px"},
        {"X_3026", "exceptions = [\"lacks_one_position\"]", "", "X_3026.toml:33:10", "the number of regular monsters this map and level place must be 30: found 29"},
        {"X_3025", "exceptions = [\"special_codes_split\"]", "", "X_3025.toml:38:3", "first wave: spawn 6 must carry one of its level's codes (plain 1197, 1198; further or special 1205; elite 1239): it carries 1199"},
        {"X_3020", "load2_weather = 3\n", "", "X_3020.toml:1:1", "this run must set weather 3 in Load2: the stage sets none"},
        {"X_3008", "[1700, 6255, 13127, -1],", "[1253, 6255, 13127, -1],", "X_3008.toml:58:3", "a placeholder stage must carry code 1700 on every spawn: spawn 27 carries 1253"},
        {"X_3030", "focus = [14410, 14536]", "focus = [14900, 14536]", "X_3030.toml:65:9", "the door focus point must lie between the boss and the start: its x 14900, the boss at x 14794, the start at x 5494"},
        {"X_3033", "boss_death_bgm = 2", "boss_death_bgm = 5", "X_3033.toml:11:18", "the boss-death BGM must equal the stage BGM: the stage BGM is 2, the boss-death BGM 5"},
        {"X_3010", "boss_trigger = [12045, 12883, 13040, 13119]", "boss_trigger = [12045, 12883, 13040, 13100]", "X_3010.toml:13:16",
         "the boss spot must lie 0 to 22 px below the boss-trigger rectangle's bottom edge y 13100: found 32"},
        // One past each bound.
        {"X_3010", "boss_trigger = [12045, 12883, 13040, 13119]", "boss_trigger = [12045, 12883, 13040, 13109]", "X_3010.toml:13:16", "the boss spot must lie 0 to 22 px below the boss-trigger rectangle's bottom edge y 13109: found 23"},
        {"X_3010", "boss_trigger = [12045, 12883, 13040, 13119]", "boss_trigger = [12045, 12883, 13040, 13133]", "X_3010.toml:13:16", "the boss spot must lie 0 to 22 px below the boss-trigger rectangle's bottom edge y 13133: found -1"},
        {"X_3000", "focus = [5344, 12951]", "focus = [5344, 12950]", "X_3000.toml:73:9", "the boss focus point must lie 177 px straight above the effect 2 point: found 178 px"},
        // Values a stage shares with the one it is like: its run's, and on one map its map's.
        {"X_3005", "[1162, 13811, 13317, -1],", "[1162, 13812, 13317, -1],", "X_3005.toml:6:8", "the regular monsters' positions must equal X_3003's"},
        {"X_3026", "[1204, 10199, 17931, -1],", "[1204, 10198, 17931, -1],", "X_3026.toml:7:8", "the regular monsters' positions must equal X_3020's"},
        {"X_3021", "focus = [16766, 17848]", "focus = [16700, 17848]", "X_3021.toml:6:8", "the door focus point must equal X_3020's"},
        {"X_3012", "exceptions = [\"own_background\"]", "", "X_3012.toml:7:8", "the background must equal X_3013's"},
        {"X_3017", "start = [14713, 13318, 0]", "start = [14700, 13318, 0]", "X_3017.toml:5:8", "the start must equal X_3006's"},
        {"X_3031", "like = \"X_3030\"", "like = \"X_3020\"", "X_3031.toml:6:8", "the run must equal X_3020's: this stage's is the archer run (3), X_3020's the assassin run (2)"},
        {"X_3004", "scroll = [4541, 11680, 14839, 13970]", "scroll = [4541, 13129, 14839, 13970]", "X_3004.toml:32:16",
         "the boss at [5344, 13128] must lie inside the scroll rectangle [4541, 13129, 14839, 13970]: its y 13128 lies above 13129"},
        // A third elite in a level with two.
        {"X_3004", "[1155, 11781, 13317, -1],", "[1225, 11781, 13317, -1],", "X_3004.toml:31:10", "first wave: 2 spawns must carry elite code 1225: 3 spawns carry it"},
        {"X_3031", "like = \"X_3030\"", "like = \"X_3099\"", "X_3031.toml:6:8", "like names X_3099, which cannot be loaded: unknown stage X_3099: there is no X_3099/X_3099.toml"},
    };
    // The listed stages include those the messages above compare with, such as X_3003, X_3006,
    // X_3013 and X_3020. A new row that measures against a further stage may need it added here.
    expectCheckCases(STAGESCRIPT_SOURCE_SCRIPTS, cases, {"X_3000", "X_3003", "X_3006", "X_3010", "X_3013", "X_3020", "X_3023", "X_3030", "X_3033"});
}

}  // namespace
}  // namespace ss::test
