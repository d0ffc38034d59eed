// The Sura rules on the fixture stages: X_9200 to the right, its twin X_9201, X_9202 to the left
// with both named exceptions.
#include <gtest/gtest.h>

#include "stage_copies.hpp"
#include "support.hpp"

namespace ss {
namespace {

using Lines = std::vector<std::string>;

// Each test builds its own session on X_9200, already past Load and Load2, so phase and one-shot
// flags start fresh every time. Only the fixture catalog behind it is shared between tests.
struct SuraRun : test::Started {
    SuraRun() : Started("X_9200", test::fixtures("sura")) {}
    // One answer serves every CheckRectAll call until it is set again, whichever rectangle is
    // asked. The tests thus exercise the order and the flags of the trigger chain, not the
    // geometry: with 1 the first trigger that gets asked fires, with 0 the chain runs on to its
    // end.
    void rects(int answer) { session.host().answers().checkRectAll = answer; }
};

// Index 0 is a filler, so that an index equals the rectangle's number, 1 to 5, as in the scene
// names. The text must match the arguments exactly as the trace prints them, because the tests
// compare whole lines.
const char* kRect[] = {"", "1800, 800, 2200, 1000", "2800, 800, 3200, 1000", "3800, 800, 4200, 1000", "4800, 800, 5200, 1000",
                       "5800, 800, 6200, 1000"};

// The traced call with the answer it got: asked(2, 0) gives "Script.CheckRectAll(2800, 800, 3200,
// 1000) -> 0".
std::string asked(int n, int answer) { return std::string("Script.CheckRectAll(") + kRect[n] + ") -> " + std::to_string(answer); }
// Only the registration is expected from a tick. The scene's own calls are traced with the scene
// as their origin, and tick() returns just the calls Update made.
std::string started(int n) { return "Script.RegisterCore(\"SceneBoss" + std::to_string(n) + "\", -1)"; }

// With every rectangle answering 1, a tick must ask one rectangle, start its scene and stop there.
// Seven ticks cover the chain: one that arms, five that fire and one that finds nothing left.
TEST(Sura, TriggerChainStartsOneSceneATickInSectionOrder) {
    SuraRun s;
    s.rects(1);
    // The arming tick asks no rectangle.
    EXPECT_EQ(s.tick(), Lines{});
    EXPECT_EQ(s.tick(), (Lines{asked(1, 1), started(1)}));
    // Trigger 1 is spent (phase 2): the chain goes on to rectangle 2 without asking rectangle 1.
    EXPECT_EQ(s.tick(), (Lines{asked(2, 1), started(2)}));
    EXPECT_EQ(s.tick(), (Lines{asked(3, 1), started(3)}));
    EXPECT_EQ(s.tick(), (Lines{asked(4, 1), started(4)}));
    // Only the final boss's trigger changes the music, right before its scene.
    EXPECT_EQ(s.tick(), (Lines{asked(5, 1), "Script.SetBGM(1)", started(5)}));
    // Every one-shot flag is set: nothing is asked again.
    EXPECT_EQ(s.tick(), Lines{});
}

// Answering 0 keeps every trigger from firing, so a tick lists all the rectangles the chain still
// asks. A number absent from the list means that its flags failed before the rectangle was read.
TEST(Sura, RectanglesAreAskedOnlyWhenTheFlagsBeforeThemHold) {
    SuraRun s;
    s.rects(0);
    // Uses up the arming tick; without it the next tick would ask nothing and the full list below
    // would not appear.
    s.tick();
    // Armed, nothing met: the whole chain is asked, in order.
    EXPECT_EQ(s.tick(), (Lines{asked(1, 0), asked(2, 0), asked(3, 0), asked(4, 0), asked(5, 0)}));
    // A half boss that died before its scene takes its trigger out of the chain for good.
    s.died(2);
    // Half boss 2 is spawn 2, so its death removes rectangle 2 alone. Triggers 3 to 5 do not wait
    // for scene 2 and are still asked.
    EXPECT_EQ(s.tick(), (Lines{asked(1, 0), asked(3, 0), asked(4, 0), asked(5, 0)}));
    s.rects(1);
    EXPECT_EQ(s.tick(), (Lines{asked(1, 1), started(1)}));
    // Trigger 1 is spent and half boss 2 is dead, so the chain reaches rectangle 3 without asking
    // either of the first two.
    EXPECT_EQ(s.tick(), (Lines{asked(3, 1), started(3)}));
}

TEST(Sura, LaterTriggersFireBeforeArmingButTheFirstDoesNot) {
    SuraRun s;
    s.rects(1);
    // With no tick time yet the phase stays 0: trigger 1 is skipped, trigger 2 is not.
    EXPECT_EQ(s.tick(0), (Lines{asked(2, 1), started(2)}));
    // Trigger 2 is spent through a flag of its own, not through the phase, so the chain moves on
    // to 3 even while the phase is still 0.
    EXPECT_EQ(s.tick(0), (Lines{asked(3, 1), started(3)}));
    // The first tick with time in it arms and does nothing else: triggers 4 and 5 are open and
    // would be answered 1, yet neither is asked.
    EXPECT_EQ(s.tick(16), Lines{});
    // Once armed, trigger 1 stands at the head of the chain again and fires before 4 and 5,
    // although scenes 2 and 3 have already started.
    EXPECT_EQ(s.tick(16), (Lines{asked(1, 1), started(1)}));
}

// Spawn 0 is the final boss and spawns 1 to 4 are the half bosses. Half boss n opens door n + 1
// and hides HP bar slot n: the death of spawn 2 opens door 3 and hides slot 2.
TEST(Sura, DeathsOpenTheNextDoorAndHideTheirOwnSlot) {
    SuraRun s;
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(s.died(n), (Lines{"Script.Log(" + std::to_string(n) + ")",
                                    "Script.SetObjectAction(0, " + std::to_string(n + 1) + ", 1, -1)",
                                    "Script.SetBossHPBar(0, " + std::to_string(n) + ")"}))
            << "half boss " << n;
    // No door follows the final boss, so its death only hides slot 0 and then changes the music to
    // the stage's boss_death_bgm, 4.
    EXPECT_EQ(s.died(0), (Lines{"Script.Log(0)", "Script.SetBossHPBar(0, 0)", "Script.SetBGM(4)"}));
    // Indexes past the bosses, door touches and unknown codes only log.
    EXPECT_EQ(s.died(5), Lines{"Script.Log(5)"});
    for (int code : {0, int{SC_EVENT_OBJECT}, 4}) {
        // The third argument is the value the script logs. The event goes to the session directly,
        // so take() has to fetch its lines, which also empties the collection before the next
        // round.
        s.session.event(code, 0, 1, 0);
        EXPECT_EQ(test::callsFrom(s.take(), "EventCall"), Lines{"Script.Log(1)"}) << "event " << code;
    }
    // The 7 shows up in the log only; the arguments of SetGameFlagAll do not come from it.
    s.session.event(SC_EVENT_HUNT_FLAG, 0, 7, 0);
    EXPECT_EQ(test::callsFrom(s.take(), "EventCall"), (Lines{"Script.Log(7)", "Script.SetGameFlagAll(-1, 1)"}));
}

TEST(Sura, EveryBossKeepsItsOwnHpBarSlot) {
    SuraRun s;
    s.rects(1);
    // Six ticks: the first arms, the next five start one scene each. runScenes then plays them
    // out, so that all five bosses are released with their bars showing at the same time.
    for (int i = 0; i < 6; ++i) s.tick();
    s.session.host().runScenes();
    // Bound once and read again after each death, so it has to refer to the session's live world
    // and not to a snapshot.
    const World& w = s.session.world();
    EXPECT_EQ(w.hpBars, (std::set<int>{0, 1, 2, 3, 4}));
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(w.spawns[static_cast<std::size_t>(i)].held) << "spawn " << i;
    s.died(3);
    EXPECT_EQ(w.hpBars, (std::set<int>{0, 1, 2, 4}));
    // The final boss's death takes down its own bar only; the bars of the half bosses still alive
    // stay up.
    s.died(0);
    EXPECT_EQ(w.hpBars, (std::set<int>{1, 2, 4}));
    EXPECT_EQ(w.bgm, 4);
}

// Uses Traced because Started would already have taken the Load2 lines that this test compares.
TEST(Sura, Load2OpensDoorOneAndHoldsEveryBoss) {
    test::Traced t("X_9202", test::fixtures("sura"));
    t.session.start(0);
    // The calls with 200 hold spawns 0 to 4, and the one with 0 as its first argument opens door
    // 1. The bosses are turned to 1, right, because this stage runs to the left and its start lies
    // on their right.
    EXPECT_EQ(test::callsFrom(t.take(), "Load2"),
              (Lines{"Script.SetScrollRect(0, 0, 7000, 2000)", "Script.SetObjectAction(200, 0, 1, 0)",
                     "Script.SetObjectAction(200, 1, 1, 0)", "Script.SetObjectAction(200, 2, 1, 0)",
                     "Script.SetObjectAction(200, 3, 1, 0)", "Script.SetObjectAction(200, 4, 1, 0)",
                     "Script.SetObjectAction(0, 1, 1, -1)", "Script.SetEnemyDirection(0, 1)", "Script.SetEnemyDirection(1, 1)",
                     "Script.SetEnemyDirection(2, 1)", "Script.SetEnemyDirection(3, 1)", "Script.SetEnemyDirection(4, 1)"}));
}

// The twins start the same scene names and find them in their own directories.
TEST(Sura, TwinStagesRunTheirOwnCopiesOfTheScenes) {
    StagePtr twin = test::fixtures("sura").get("X_9201");
    StagePtr source = test::fixtures("sura").get("X_9200");
    for (int n = 1; n <= 5; ++n) {
        const std::string name = "SceneBoss" + std::to_string(n);
        // Fatal on purpose: the lines below dereference both scenes. They must be two distinct
        // objects with equal calls, so the pointers are compared first and the contents after.
        ASSERT_NE(twin->scene(name), nullptr);
        EXPECT_NE(twin->scene(name), source->scene(name)) << "a copy of its own";
        EXPECT_TRUE(sameCalls(*twin->scene(name), *source->scene(name))) << name;
    }
    test::Traced t("X_9201", test::fixtures("sura"));
    t.session.start(0);
    t.session.host().answers().checkRectAll = 1;
    // The first tick arms and the second starts SceneBoss1, which runScenes then plays.
    t.session.tick(16);
    t.session.tick(16);
    t.session.host().runScenes();
    // A scene name alone does not tell the twins apart, so the directory the script runs in is
    // checked too. The line looked for next keeps its origin prefix, since t.lines is unfiltered,
    // and it closes door 1.
    EXPECT_EQ(t.session.world().scriptDir, "X_9201");
    EXPECT_TRUE(test::contains(t.lines, "SceneBoss1: Script.SetObjectAction(0, 1, 0, -1)"));
}

TEST(SuraCheck, ScenesDeclaredEqualMustBeEqual) {
    test::StageCopies t(test::fixtureDir("sura"));
    t.copy("X_9200", "X_9200");
    t.copy("X_9201", "X_9201");
    // The unedited pair must pass first, so that the problem found below can come only from the
    // edit.
    EXPECT_TRUE(t.check("X_9201").empty());
    // Moving the players by 1 px keeps them within every bound on their placement, so the
    // difference from X_9200 is the single problem. The message counts calls within the scene and
    // gives both versions.
    t.copy("X_9201", "X_9201", "players = [3800, 1000, 1]", "players = [3801, 1000, 1]");
    Problems p = t.check("X_9201");
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].message,
              "scene SceneBoss3 differs from X_9200's at call 3: NPC.SetPosAllPlayer(3801, 1000, 1) here, "
              "NPC.SetPosAllPlayer(3800, 1000, 1) there");
    EXPECT_EQ(p[0].line, 3) << "reported at the same_scenes_as key";
    // A stage the copies do not hold.
    t.copy("X_9201", "X_9201", "same_scenes_as = \"X_9200\"", "same_scenes_as = \"X_9202\"");
    EXPECT_TRUE(test::reportsAt(t.check("X_9201"), "X_9201.toml:3:18",
                         "same_scenes_as names X_9202, which cannot be loaded: unknown stage X_9202: there is no X_9202/X_9202.toml"));
}

// One row per relation of the family, each one past its bound, with the report it must give.
TEST(SuraCheck, RelationsAndTheirNamedExceptions) {
    const test::CheckCase cases[] = {
        {"X_9200", "[102, 3000, 1000, -1]", "[103, 3000, 1000, -1]", "X_9200.toml:22:3", "half boss 2's code, the final boss's minus 3, must be 102: found 103"},
        {"X_9200", "[103, 4000, 1000, -1]", "[103, 4000, 1000, 0]", "X_9200.toml:23:3", "spawn 3's fourth value, as every boss's, must be -1: found 0"},
        {"X_9200", "[102, 3000, 1000, -1]", "[102, 3000, 999, -1]", "X_9200.toml:22:3", "spawn 2's y, the final boss's, must be 1000: found 999"},
        {"X_9200", "bgm = 5", "bgm = 7", "X_9200.toml:5:7", "a Sura dungeon's stage BGM must be 5 or 6: found 7"},
        {"X_9200", "boss_bgm = 1", "boss_bgm = 2", "X_9200.toml:8:12", "the boss BGM must be 1: found 2"},
        {"X_9200", "boss_death_bgm = 4", "boss_death_bgm = 5", "X_9200.toml:9:18", "the boss-death BGM must be 4: found 5"},
        {"X_9200", "boss_facing = 0", "boss_facing = 1", "X_9200.toml:10:15", "each boss must face the start: it faces right (1), the start is 1000 px to its left"},
        {"X_9200", "start = [1000, 1000, 1]", "start = [1000, 1000, 0]", "X_9200.toml:4:9",
         "the start must face half boss 1: it faces left (0), half boss 1 is 1000 px to its right"},
        {"X_9200", "scroll = [0, 0, 7000, 2000]", "scroll = [1001, 0, 7000, 2000]", "X_9200.toml:4:10",
         "the start at [1000, 1000] must lie inside the scroll rectangle [1001, 0, 7000, 2000]: its x 1000 lies left of 1001"},
        {"X_9200", "[102, 3000, 1000, -1]", "[102, 2000, 1000, -1]", "X_9200.toml:22:3",
         "the boss of section 2 must stand beyond that of section 1, at x 2000: found x 2000"},
        {"X_9200", "[2800, 800, 3200, 1000]", "[2200, 800, 3200, 1000]", "X_9200.toml:14:3",
         "rectangle 2 must follow rectangle 1 (1800 to 2200) without overlapping it: found 2200 to 3200"},
        {"X_9200", "[2800, 800, 3200, 1000]", "[2800, 800, 2999, 1000]", "X_9200.toml:22:3",
         "the boss must stand inside the boss-trigger rectangle's x range 2800 to 2999: its x 3000 lies right of 2999"},
        {"X_9202", "\"final_trigger_short_of_boss\", ", "", "X_9202.toml:21:3",
         "the boss must stand inside the boss-trigger rectangle's x range 1100 to 1400: its x 1000 lies left of 1100"},
        {"X_9202", "[1100, 800, 1400, 1000]", "[1000, 800, 1400, 1000]", "X_9202.toml:18:3",
         "rectangle 5, declared to end short of the final boss at x 1000, must end before it: found 1000 to 1400"},
        {"X_9200", "door = 2", "door = 3", "X_9200.toml:37:8", "SceneBoss2 must close door 2 and release spawn 2: found door 3 and spawn 2"},
        {"X_9200", "effect2 = [3000, 1000]", "effect2 = [3000, 999]", "X_9200.toml:41:11", "the effect 2 point must be [3000, 1000]: SceneBoss2 has [3000, 999]"},
        {"X_9200", "focus = [3000, 800]", "focus = [3000, 1000]", "X_9200.toml:40:9",
         "the boss focus point must lie 1 to 1000 px straight above the effect 2 point: found 0 px"},
        {"X_9200", "focus = [3000, 800]", "focus = [3001, 800]", "X_9200.toml:40:9",
         "the boss focus point must lie 1 to 1000 px straight above the effect 2 point: its x 3001 stands off the effect 2 point's x 3000"},
        {"X_9200", "players = [2800, 1000, 1]", "players = [2800, 1001, 1]", "X_9200.toml:39:11",
         "the players must be placed on the boss's y 1000: SceneBoss2 places them at y 1001"},
        {"X_9200", "players = [2800, 1000, 1]", "players = [3001, 1000, 1]", "X_9200.toml:39:11",
         "the players must stand 1 to 1000 px from the boss on the start's side: SceneBoss2 places them at x 3001, 1 px to the boss's right, on the other side"},
        {"X_9200", "players = [2800, 1000, 1]", "players = [3000, 1000, 1]", "X_9200.toml:39:11",
         "the players must stand 1 to 1000 px from the boss on the start's side: found 0 px"},
        {"X_9200", "players = [2800, 1000, 1]", "players = [2800, 1000, 0]", "X_9200.toml:39:11",
         "the players must face the boss: they face left (0), the boss is 200 px to their right"},
        {"X_9200", "effect2 = [3000, 1000]", "effect2 = [3000, 1000]\nweather = { element = 1, variant = 0, at = \"before\" }", "X_9200.toml:42:11",
         "the boss scene of a Sura dungeon must set no weather: SceneBoss2 sets element 1 with variant 0"},
        {"X_9200", "effect2 = [3000, 1000]", "effect2 = [3000, 1000]\narena_scroll = [2000, 0, 4000, 2000]", "X_9200.toml:42:16",
         "only a final boss scene declared so may set an arena scroll rectangle: SceneBoss2 sets [2000, 0, 4000, 2000]"},
        {"X_9202", ", \"final_arena_scroll\"", "", "X_9202.toml:67:16",
         "only a final boss scene declared so may set an arena scroll rectangle: SceneBoss5 sets [500, 0, 2500, 2000]"},
        {"X_9202", "arena_scroll = [500, 0, 2500, 2000]\n", "", "X_9202.toml:12:14",
         "with final_arena_scroll declared, SceneBoss5 must set an arena scroll rectangle: it sets none"},
        // An exception of another family is named with the ones this family allows.
        {"X_9200", "boss_facing = 0", "boss_facing = 0\nexceptions = [\"long_floor\"]", "X_9200.toml:11:15",
         "an exception must be one the sura family allows: \"long_floor\" is not (it allows final_trigger_short_of_boss, final_arena_scroll)"},
    };
    test::expectCheckCases(test::fixtureDir("sura"), cases);
    const test::CheckCase refused[] = {
        {"X_9200", "  [5800, 800, 6200, 1000],\n", "", "X_9200.toml:12:12", "triggers holds the five boss-trigger rectangles, section 1 first: found 4"},
    };
    // Dropping the fifth rectangle leaves no single element to blame, so the report points at the
    // list itself and gives the count.
    test::expectCheckCases(test::fixtureDir("sura"), refused);
}

}  // namespace
}  // namespace ss
