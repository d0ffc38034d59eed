// The stages whose map and monsters follow the day code, and the rank dungeon on a fixed map.
// The rules run on the fixture stages X_9600 (by day code) and X_9601 (on a fixed map); the
// committed stages keep their monster tables, golden traces and playthroughs.
#include <algorithm>
#include <map>

#include <gtest/gtest.h>

#include "sim/autopilot.hpp"
#include "stage_copies.hpp"
#include "support.hpp"

namespace ss {
namespace {

using test::Traced;

// Gives the catalog of the fixture stages X_9600 and X_9601. Helpers here fall back on the
// committed stages' catalog, so a test on a fixture stage has to pass this one.
Catalog& fixtures() { return test::fixtures("day_boss"); }

// Starts a session for the given day and returns what it traced. The day is a double because
// fractions such as 4.5 are among the tested inputs. The lines are copied out, since the session
// ends with the function.
std::vector<std::string> loadTrace(const std::string& stage, double day, Catalog& c = test::catalog()) {
    Traced t(stage, c);
    t.session.start(day);
    return t.lines;
}

// Counts how many spawns from `from` to `to`, both included, carry each code. Callers begin at 1
// to leave out the boss at spawn 0. The indexes are not checked, so `to` must lie below the number
// of spawns.
std::map<int, int> codeCounts(const World& w, int from, int to) {
    std::map<int, int> out;
    for (int i = from; i <= to; ++i) ++out[w.spawns[static_cast<std::size_t>(i)].code];
    return out;
}

// Reads without a bounds check: a caller must know that the spawn exists, which is why several
// tests assert the number of spawns first.
int code(const World& w, int spawn) { return w.spawns[static_cast<std::size_t>(spawn)].code; }

// Reports a death to the script as an event and does not look the spawn up, so tests can also pass
// numbers that no spawn has, such as 9999.
void kill(Session& s, int spawn) { s.event(SC_EVENT_MON_DIE, 0, spawn, 0); }

// One day code and the world that Load must leave behind.
struct DayCase {
    const char* stage;
    double day;
    const char* map;  // "" when no map is loaded
    // Counts the boss and the chests along with the regular monsters. On variant C that is 1 boss,
    // 4 regular monsters and 2 chests, so 7.
    std::size_t spawns;
    // Empty when Load names no final boss, which is what happens when the day code has no monster
    // set.
    std::optional<int> finalBoss;
};

// What each day code loads, the codes outside 0..8 and a fraction among them.
TEST(DayBoss, DayCodeSelectsMapVariantAndMonsterSet) {
    // The variant is the day code modulo 3, brought into 0 to 2 for negative codes as well: 4
    // gives B, -1 gives C and -2 gives B. C++'s own % would give -1 for the code -1, so that row
    // guards the wrap. Day -1 leaves 2 spawns because C alone of the three has chests. X_9601
    // gives the same world for each of its day codes.
    const DayCase cases[] = {
        {"X_9600", 0, "Fixture_A.map", 7, 15}, {"X_9600", 1, "Fixture_B.map", 6, 45},
        {"X_9600", 2, "Fixture_C.map", 7, 74}, {"X_9600", 3, "Fixture_A.map", 7, 25},
        {"X_9600", 4, "Fixture_B.map", 6, 55}, {"X_9600", 5, "Fixture_C.map", 7, 79},
        {"X_9600", 6, "Fixture_A.map", 7, 35}, {"X_9600", 7, "Fixture_B.map", 6, 65},
        {"X_9600", 8, "Fixture_C.map", 7, 84},
        // A whole day code outside 0..8 still picks a map variant, but no monster set: only the
        // variant's chests are created.
        {"X_9600", -1, "Fixture_C.map", 2, std::nullopt}, {"X_9600", 9, "Fixture_A.map", 0, std::nullopt},
        {"X_9600", -2, "Fixture_B.map", 0, std::nullopt}, {"X_9600", 4.5, "", 0, std::nullopt},
        {"X_9601", 0, "Fixture_F.map", 5, 99}, {"X_9601", 4, "Fixture_F.map", 5, 99},
        {"X_9601", -1, "Fixture_F.map", 5, 99}, {"X_9601", 4.5, "Fixture_F.map", 5, 99},
    };
    for (const auto& c : cases) {
        Traced t(c.stage, fixtures());
        t.session.start(c.day);
        const World& w = t.session.world();
        const std::string what = std::string(c.stage) + " day " + std::to_string(c.day);
        EXPECT_EQ(w.map, c.map) << what;
        EXPECT_EQ(w.scriptDir, c.stage) << what;
        EXPECT_EQ(w.spawns.size(), c.spawns) << what;
        EXPECT_EQ(w.finalBoss, c.finalBoss) << what;
        // Without a final boss there may be no spawn 0 at all, as on day 9, or it may be a chest,
        // as on day -1. Its code is therefore read only when a boss is expected.
        if (c.finalBoss) {
            EXPECT_EQ(code(w, 0), *c.finalBoss) << what;
        }
    }
}

// Pins the order of the calls in Load for both ways of loading: script directory, location name
// and map for the stage by day code, and map before script directory for the one on a fixed map.
TEST(DayBoss, LoadOrderAndResult) {
    const auto l = loadTrace("X_9600", 4, fixtures());
    // Stops before the fixed indexes below would read past the end of a short trace.
    ASSERT_GT(l.size(), 8u);
    EXPECT_EQ(l[1], "Load: Script.SetScriptDir(\"X_9600\")");
    EXPECT_EQ(l[2], "Load: Script.SetLocationName(\"1\")");
    EXPECT_EQ(l[3], "Load: Script.LoadMap(\"Fixture_B.map\")");
    // The final boss is named before spawn 1 exists.
    auto boss = std::find_if(l.begin(), l.end(), [](const std::string& s) { return s.rfind("Load: Script.CreateMon(", 0) == 0; });
    ASSERT_NE(boss, l.end());
    EXPECT_EQ(*std::next(boss), "Load: Script.SetFinalBoss(55)");
    // A stage by day code returns no result from Load, both on a day with a monster set and on
    // 4.5, which loads nothing.
    EXPECT_TRUE(test::contains(loadTrace("X_9600", 0, fixtures()), "Load = none"));
    EXPECT_TRUE(test::contains(loadTrace("X_9600", 4.5, fixtures()), "Load = none"));

    // The fixed map loads as every single-boss stage does, names its final boss last, and
    // returns 0 where the stage names no result.
    const auto f = loadTrace("X_9601", 7, fixtures());
    EXPECT_EQ(f[1], "Load: Script.LoadMap(\"Fixture_F.map\")");
    EXPECT_EQ(f[2], "Load: Script.SetScriptDir(\"X_9601\")");
    const auto end = std::find(f.begin(), f.end(), "Load = 0");
    ASSERT_NE(end, f.end());
    // Counted backwards from the result line, so the check holds however many monsters are created
    // before: the last call names the final boss and the one before it creates the chest with code
    // 95.
    EXPECT_EQ(*std::prev(end), "Load: Script.SetFinalBoss(99)");
    EXPECT_EQ(*std::prev(end, 2), "Load: Script.CreateMon(95, 1000, 1000, -1)");
}

// Variant A's slots [0, 1, 2, 3, 4, 0]: each spawn takes its slot's code, the second-special
// spawns slot 5's, and an override wins over both.
TEST(DayBoss, SlotCodesSecondSpecialsAndOverrides) {
    // Day code to the codes of spawns 1 to 6. On day 6 spawns 1 and 6 share slot 0, yet take 39
    // and 30: the first comes from an override, the second from the slot. Spawns 2 and 5 are that
    // day's second specials and take 1707, which is 1701 plus the day code, in place of the codes
    // of slots 1 and 4.
    const std::map<int, std::vector<int>> regular = {
        {0, {10, 1701, 12, 13, 14, 1701}},
        {3, {1704, 21, 22, 23, 24, 1704}},
        {6, {39, 1707, 32, 33, 1707, 30}},
    };
    for (const auto& [day, codes] : regular) {
        Traced t("X_9600", fixtures());
        t.session.start(day);
        const World& w = t.session.world();
        // One more than the codes, for the boss at spawn 0. It also shows that variant A brings no
        // chests. The loop below reads by index, so a wrong size has to stop the test.
        ASSERT_EQ(w.spawns.size(), codes.size() + 1) << "day " << day;
        for (std::size_t i = 0; i < codes.size(); ++i) {
            EXPECT_EQ(code(w, static_cast<int>(i) + 1), codes[i]) << "day " << day << " spawn " << i + 1;
            EXPECT_EQ(w.spawns[i + 1].fourth, 150000) << "day " << day << " spawn " << i + 1;
        }
        // The boss keeps -1 as its fourth value, where the regular monsters of this stage take
        // 150000.
        EXPECT_EQ(w.spawns[0].fourth, -1);
    }
    // Chests follow the monster set, with their own codes and the fourth value -1.
    Traced c("X_9600", fixtures());
    // Day 5 falls on variant C, whose 4 regular monsters take spawns 1 to 4, which puts the two
    // chests at 5 and 6.
    c.session.start(5);
    const World& w = c.session.world();
    EXPECT_EQ(codeCounts(w, 1, 4), (std::map<int, int>{{75, 1}, {76, 1}, {77, 1}, {78, 1}}));
    EXPECT_EQ(code(w, 5), 90);
    EXPECT_EQ(code(w, 6), 91);
    EXPECT_EQ(w.spawns[5].fourth, -1);
    EXPECT_EQ(w.spawns[6].fourth, -1);
}

// Two days six apart have the same remainder modulo 3, so v and v + 6 pair 0 with 6, 1 with 7 and
// 2 with 8. Positions, map and scroll rectangle must agree within a pair, while the code of spawn
// 1 must differ, which shows that two distinct monster sets were loaded.
TEST(DayBoss, DaysOfOneVariantShareEverythingButCodes) {
    for (int v = 0; v < 3; ++v) {
        Traced a("X_9600", fixtures()), b("X_9600", fixtures());
        a.session.start(v);
        b.session.start(v + 6);
        const World &wa = a.session.world(), &wb = b.session.world();
        // Both worlds are read with one index below, so unequal sizes must stop the test before a
        // read past the end.
        ASSERT_EQ(wa.spawns.size(), wb.spawns.size());
        for (std::size_t i = 0; i < wa.spawns.size(); ++i) EXPECT_EQ(wa.spawns[i].pos, wb.spawns[i].pos) << "variant " << v << " spawn " << i;
        EXPECT_NE(code(wa, 1), code(wb, 1)) << "variant " << v;
        EXPECT_EQ(wa.map, wb.map);
        EXPECT_EQ(wa.scroll, wb.scroll);
    }
}

// What a day must create in the rank dungeon. Common codes are checked by number alone, rare ones
// also by the spawns that carry them.
struct RankDay {
    int day;
    // Code to the number of spawns that carry it.
    std::map<int, int> common;
    // Code to the exact spawn indexes that carry it; its number of spawns follows from the length
    // of the list.
    std::map<int, std::vector<int>> rare;
};

TEST(DayBoss, RankDungeonCodesAndChests) {
    // Rows are grouped by map variant: days 0, 3 and 6, then 1, 4 and 7, then 2, 5 and 8. The
    // counts of a row must add up to its variant's regular monsters. For day 0 that is 19 + 30 +
    // 13 + 21 common and 1 + 2 rare, so 86.
    const RankDay days[] = {
        {0, {{637, 19}, {638, 30}, {639, 13}, {640, 21}}, {{641, {18}}, {642, {46, 76}}}},
        {3, {{651, 38}, {652, 11}, {653, 28}, {654, 6}}, {{655, {18}}, {656, {46, 76}}}},
        {6, {{716, 28}, {717, 15}, {718, 24}, {719, 16}}, {{720, {18, 46, 76}}}},
        {1, {{644, 32}, {645, 12}, {646, 20}, {647, 22}}, {{648, {17, 65}}, {649, {32, 63}}}},
        {4, {{672, 37}, {673, 22}, {674, 17}, {675, 10}}, {{676, {63, 65}}, {677, {17, 32}}}},
        {7, {{710, 31}, {711, 28}, {712, 22}, {713, 5}}, {{714, {17, 32, 63, 65}}}},
        {2, {{679, 28}, {680, 24}, {681, 10}, {682, 12}}, {{683, {30}}, {684, {48, 69}}}},
        {5, {{728, 21}, {729, 20}, {730, 13}, {731, 20}}, {{732, {30, 48, 77}}}},
        {8, {{722, 31}, {723, 24}, {724, 7}, {725, 12}}, {{726, {30, 48, 69}}}},
    };
    // Regular monsters per variant, indexed by the day code modulo 3. The days in the table are 0
    // to 8, so the index stays within the array.
    const int regulars[] = {86, 90, 77};
    for (const auto& d : days) {
        Traced t("X_6001");
        t.session.start(d.day);
        const World& w = t.session.world();
        const int n = regulars[d.day % 3];
        // Starts from a copy of the common counts and adds each rare code with the length of its
        // list, which gives one expected total per code.
        std::map<int, int> want = d.common;
        for (const auto& [c, at] : d.rare) {
            want[c] = static_cast<int>(at.size());
            for (int i : at) EXPECT_EQ(code(w, i), c) << "day " << d.day << " spawn " << i;
        }
        // Equality of the whole maps also catches a code that is in neither list and a rare code
        // on a spawn too many, which the loop over the rare spawns alone would miss.
        EXPECT_EQ(codeCounts(w, 1, n), want) << "day " << d.day;
        for (int i = 1; i <= n; ++i) EXPECT_EQ(w.spawns[static_cast<std::size_t>(i)].fourth, 150000);
        // Chests follow the last regular monster. On day 0, with 86 of them, they are spawns 87 to
        // 90: two with code 384, then two with 385.
        const int chestCodes[] = {384, 384, 385, 385};
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(code(w, n + 1 + k), chestCodes[k]) << "day " << d.day << " chest " << k;
            EXPECT_EQ(w.spawns[static_cast<std::size_t>(n + 1 + k)].fourth, -1);
        }
    }
    // Day 5 moves the third rare spawn from 69 to 77.
    Traced t5("X_6001"), t2("X_6001");
    t5.session.start(5);
    t2.session.start(2);
    // Days 2 and 5 share variant C, so the two spawns swap roles on the same positions. Day 5
    // gives 69 its common code 731 and 77 its rare 732; day 2 gives 69 its rare code 684 and 77
    // its common 680.
    EXPECT_EQ(code(t5.session.world(), 69), 731);
    EXPECT_EQ(code(t5.session.world(), 77), 732);
    EXPECT_EQ(code(t2.session.world(), 69), 684);
    EXPECT_EQ(code(t2.session.world(), 77), 680);
    Traced t8("X_6001");
    t8.session.start(8);
    // Day 8, the third day of variant C, has the rare spawn at 69 as on day 2, so the move belongs
    // to day 5 alone.
    EXPECT_EQ(code(t8.session.world(), 69), 726);
    EXPECT_EQ(code(t8.session.world(), 77), 725);

    Traced f("X_6002");
    f.session.start(0);
    const World& w = f.session.world();
    // The counts add up to 77, as on variant C of the rank dungeon. The codes with the fewest
    // spawns, 633 and 634, stand at 30, 48 and 69, the rare spawns of day 8 there.
    EXPECT_EQ(codeCounts(w, 1, 77), (std::map<int, int>{{629, 19}, {630, 22}, {631, 27}, {632, 6}, {633, 1}, {634, 2}}));
    EXPECT_EQ(code(w, 48), 633);
    EXPECT_EQ(code(w, 30), 634);
    EXPECT_EQ(code(w, 69), 634);
    // Same positions as the rank dungeon's map variant C.
    Traced c("X_6001");
    // Day 8 is chosen for its remainder 2, variant C. The loop runs over the spawns of X_6002 and
    // reads the other world by the same index, so the rank dungeon must have at least as many.
    c.session.start(8);
    for (std::size_t i = 0; i < w.spawns.size(); ++i) EXPECT_EQ(w.spawns[i].pos, c.session.world().spawns[i].pos) << i;
}


// One map variant with the scenes and music its flow must use.
struct DoorCase {
    const char* stage;
    double day;
    // Equals the number of regular monsters, so it is also the index of the last of them.
    int threshold;
    const char* doorScene;
    const char* bossScene;
    // Music from the start, from the start of the boss scene and after the boss's death, in that
    // order.
    int stageBgm, bossBgm, deathBgm;
};

// The whole flow per map variant: chests never count, the threshold-th counted death opens the
// door in the same call, the boss waits for the players and the door, and its death ends the music.
TEST(DayBoss, DoorThresholdAndBossPerVariant) {
    // On the three variants of X_9600 the death music is the stage's own. X_9601 has three
    // different values, 4, 5 and 8, so there a handler that just went back to the stage's music
    // would fail.
    const DoorCase cases[] = {
        {"X_9600", 0, 6, "DoorScene1a", "SceneBoss1a", 4, 1, 4}, {"X_9600", 4, 5, "DoorScene1b", "SceneBoss1b", 7, 6, 7},
        {"X_9600", 8, 4, "DoorScene1c", "SceneBoss1c", 8, 5, 8}, {"X_9601", 0, 3, "DoorScene1", "SceneBoss1", 4, 5, 8},
    };
    for (const auto& c : cases) {
        const std::string what = std::string(c.stage) + " day " + std::to_string(c.day);
        Traced t(c.stage, fixtures());
        Session& s = t.session;
        s.start(c.day);
        EXPECT_EQ(s.world().bgm, c.stageBgm) << what;
        // The arming tick. The players are not in the trigger yet, so it can't start the boss
        // scene.
        s.tick(16);
        // Leaves out the death that should open the door; with a threshold of 6, spawns 1 to 5 die
        // here.
        for (int i = 1; i < c.threshold; ++i) kill(s, i);
        // Chests lie past the counted range.
        for (std::size_t i = static_cast<std::size_t>(c.threshold) + 1; i < s.world().spawns.size(); ++i) kill(s, static_cast<int>(i));
        // A death that belongs to no spawn must not count either. The door would otherwise open
        // one kill early and the check below would catch it.
        kill(s, 9999);
        const std::string door = std::string("EventCall: Script.RegisterCore(\"") + c.doorScene + "\", -1)";
        EXPECT_FALSE(test::contains(t.lines, door)) << what;
        // Clears the recorded lines, so the comparison after the next kill covers that call alone.
        t.take();
        kill(s, c.threshold);
        EXPECT_EQ(t.take(), (std::vector<std::string>{
                                "EventCall(2, 0, " + std::to_string(c.threshold) + ", 0)",
                                "EventCall: Script.Log(" + std::to_string(c.threshold) + ")",
                                door,
                                "EventCall: Script.SetObjectAction(0, 1, 1, -1)",
                                "EventCall = 0",
                            }))
            << what;
        // A second report of a death that was already counted, after the door has opened, must not
        // register the door scene again.
        kill(s, 1);
        EXPECT_FALSE(test::contains(t.take(), door)) << what;

        // The players enter only now, with the door open, so the next tick is the first on which
        // the boss scene may start.
        s.host().answers().checkRectAll = 1;
        s.tick(16);
        EXPECT_TRUE(test::contains(t.lines, std::string("Update: Script.RegisterCore(\"") + c.bossScene + "\", -1)")) << what;
        // The music changes when the scene is registered, before a line of it has run.
        EXPECT_EQ(s.world().bgm, c.bossBgm) << what;
        // Runs both waiting scenes to their end. The boss is held until its scene releases it, so
        // this has to come before the kill of spawn 0.
        s.host().runScenes();
        EXPECT_FALSE(s.world().spawns[0].held) << what;
        kill(s, 0);
        EXPECT_EQ(s.world().bgm, c.deathBgm) << what;
        EXPECT_TRUE(test::contains(t.lines, "EventCall: Script.SetBossHPBar(0, 0)")) << what;
    }
}

// Puts the players into the trigger with the door still shut. Day 2 is variant C of X_9600, which
// asks the rectangle but does not start the boss scene. X_9601 starts it at once.
TEST(DayBoss, BossTriggerWaitsForTheDoorOnlyWhereTheStageSaysSo) {
    for (auto [stage, rect] : {std::pair{"X_9600", "1750, 850, 2050, 1000"}, std::pair{"X_9601", "1700, 800, 2100, 1000"}}) {
        // The traced call with its answer. A match proves that the script asked about this very
        // rectangle and was told that the players are in it, so a boss scene that stays away is
        // held back by the door.
        const std::string asked = std::string("Update: Script.CheckRectAll(") + rect + ") -> 1";
        Traced t(stage, fixtures());
        Session& s = t.session;
        s.start(2);
        s.host().answers().checkRectAll = 1;
        s.tick(16);  // arming tick: the rectangle is not asked
        EXPECT_FALSE(test::contains(t.lines, asked)) << stage;
        s.tick(16);
        EXPECT_TRUE(test::contains(t.lines, asked)) << stage;
        // One side is wrapped in std::string because stage is a plain character pointer, and == on
        // two of those would compare addresses instead of text.
        const bool fixedMap = stage == std::string("X_9601");
        const std::string boss = fixedMap ? "Update: Script.RegisterCore(\"SceneBoss1\", -1)" : "Update: Script.RegisterCore(\"SceneBoss1c\", -1)";
        // Covers both outcomes in one check: the scene must have started on the fixed map and must
        // not have started by day code.
        EXPECT_EQ(test::contains(t.lines, boss), fixedMap) << stage;
        if (!fixedMap) continue;
        // Past the boss scene, a touch of door 1 shows nothing, and the threshold still opens it.
        t.take();
        s.event(SC_EVENT_OBJECT, 0, 1, 0);
        EXPECT_FALSE(test::contains(t.take(), "EventCall: Script.CommonMes(1)"));
        for (int i = 1; i <= 3; ++i) kill(s, i);
        // The boss scene has already begun, yet the third death reaches the threshold of X_9601
        // and opens the door once.
        EXPECT_EQ(test::count(t.lines, "EventCall: Script.RegisterCore(\"DoorScene1\", -1)"), 1);
        s.tick(16);
        // The lines were cleared after the first start, so a count of 0 means that opening the
        // door did not start the boss scene a second time.
        EXPECT_EQ(test::count(t.lines, boss), 0);
    }
}

// A day code of 4.5 loads nothing, and the handlers must then do nothing but return 0. The exact
// list shows it: no Script call stands between a call and its result. Two ticks are needed,
// because the first would only arm a working stage.
TEST(DayBoss, FractionalDayCodeLeavesTheHandlersSilent) {
    Traced t("X_9600", fixtures());
    Session& s = t.session;
    s.start(4.5);
    t.take();
    s.tick(16);
    s.tick(16);
    s.event(SC_EVENT_HUNT_FLAG, 0, 7, 0);
    s.event(SC_EVENT_OBJECT, 0, 1, 0);
    EXPECT_EQ(t.take(), (std::vector<std::string>{"Update(16)", "Update = 0", "Update(16)", "Update = 0", "EventCall(3, 0, 7, 0)",
                                                  "EventCall = 0", "EventCall(1, 0, 1, 0)", "EventCall = 0"}));
}

// Day -1 picks variant C, whose two chests are the whole world. The hunt flag event is still
// answered here, unlike on a fractional day, so the two kinds of unusual day code must be kept
// apart.
TEST(DayBoss, WholeDayCodeOutsideTheWeekKeepsOnlyTheChests) {
    Traced t("X_9600", fixtures());
    Session& s = t.session;
    s.start(-1);
    t.take();
    s.tick(16);
    s.event(SC_EVENT_HUNT_FLAG, 0, 0, 0);
    EXPECT_TRUE(test::contains(t.lines, "EventCall: Script.SetGameFlagAll(-1, 1)"));
    // Three deaths stay below variant C's threshold of 4, so the door must remain shut.
    for (int i = 1; i <= 3; ++i) kill(s, i);
    // Spawn 0 is a chest here and no final boss was named, yet its death still puts the health bar
    // away: the handler goes by the spawn index. The music afterwards is 8, variant C's music for
    // the stage and for the boss's death alike.
    kill(s, 0);
    EXPECT_TRUE(test::contains(t.lines, "EventCall: Script.SetBossHPBar(0, 0)"));
    EXPECT_EQ(s.world().bgm, 8);
    EXPECT_FALSE(test::contains(t.lines, "EventCall: Script.RegisterCore(\"DoorScene1c\", -1)"));
    EXPECT_FALSE(s.world().isOpen(1));
}

TEST(DayBoss, BossScenesSetTheirScrollRectangleWhereTheStageGivesIt) {
    // Runs one scene on a bare host, without a session, and returns its trace.
    auto sceneLines = [](const std::string& sceneName) {
        SimHost h(fixtures().get("X_9600"));
        std::vector<std::string> lines;
        h.setTrace([&](const std::string& l) { lines.push_back(l); });
        // No Load has run on this host, so the script directory that Load would have set is filled
        // in by hand.
        h.world().scriptDir = "X_9600";
        h.startScene(sceneName);
        h.runScenes();
        return lines;
    };
    auto after = [](const std::vector<std::string>& l, const std::string& call) {
        auto it = std::find(l.begin(), l.end(), call);
        return it == l.end() || std::next(it) == l.end() ? std::string("<none>") : *std::next(it);
    };
    const auto a = sceneLines("SceneBoss1a");
    // The scroll rectangle is pinned from both sides, by the call before it and the call after it.
    // Its place differs between scenes: after EnableDrawMon in the first and after a delay of 40
    // in the second.
    EXPECT_EQ(after(a, "SceneBoss1a: Script.EnableDrawMon(1)"), "SceneBoss1a: Script.SetScrollRect(1500, 0, 2500, 2000)");
    EXPECT_EQ(after(a, "SceneBoss1a: Script.SetScrollRect(1500, 0, 2500, 2000)"), "SceneBoss1a: Script.SetBossHPBar(1, 0)");
    const auto b = sceneLines("SceneBoss1b");
    EXPECT_EQ(after(b, "SceneBoss1b: Script.SetDelay(40)"), "SceneBoss1b: Script.SetScrollRect(0, 0, 1000, 2000)");
    EXPECT_EQ(after(b, "SceneBoss1b: Script.SetScrollRect(0, 0, 1000, 2000)"), "SceneBoss1b: Script.SetObjectAction(200, 0, 0, 1)");
    const auto c = sceneLines("SceneBoss1c");
    // Variant C gives no arena rectangle, so its scene must not contain the call at all, rather
    // than one with empty values.
    EXPECT_EQ(std::count_if(c.begin(), c.end(), [](const std::string& l) { return l.find("SetScrollRect") != std::string::npos; }), 0);
    EXPECT_EQ(c.size(), 19u);
}

// Every day code's Load and Load2, and every scene, as reviewed traces.
TEST(DayBoss, GoldenLoadsAndScenes) {
    for (const char* stage : {"X_6000", "X_6001", "X_6002"}) {
        std::vector<std::string> all;
        // The fixed map never reads the day code: three days show it.
        const std::vector<double> days = stage == std::string("X_6002") ? std::vector<double>{0, -1, 2.5}
                                                                        : std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, -1, 9, 2.5};
        // The golden file holds the days in the order listed, followed by the scenes. Reordering
        // the list or adding a day changes the expected text.
        for (double day : days) {
            const auto l = loadTrace(stage, day);
            all.insert(all.end(), l.begin(), l.end());
        }
        // Each scene gets a host of its own, so nothing one scene leaves in the world can show in
        // the trace of the next.
        for (const auto& [name, scene] : test::catalog().get(stage)->scenes) {
            SimHost h(test::catalog().get(stage));
            h.setTrace([&](const std::string& l) { all.push_back(l); });
            h.world().scriptDir = stage;
            h.startScene(name);
            h.runScenes();
        }
        test::expectGolden(std::string("day_boss/") + stage, all);
    }
}

TEST(DayBoss, PlaythroughReachesTheEndOnEveryDayOfTheWeek) {
    for (const char* stage : {"X_6000", "X_6001", "X_6002"})
        for (int day = 0; day <= 8; ++day) {
            PlayOptions opt;
            // Days 0 to 8 on three stages make 27 playthroughs. The trace is thrown away; the
            // summary is what a failure shows.
            opt.day = day;
            const PlayResult r = play(test::catalog().get(stage), opt, [](const std::string&) {});
            EXPECT_TRUE(r.reachedEnd) << stage << " day " << day << ": " << r.summary;
        }
}

}  // namespace
}  // namespace ss

namespace ss {
namespace {

// A fixed-map stage of two regular monsters in one row; `extra` lines are appended to the
// variant, `set` replaces the monster set's codes line.
std::string fixture(const std::string& variantLines = "", const std::string& setLines = "codes = [10, 11]") {
    return R"(template = "day_boss"
dispatch = "fixed"
load_order = "map_first"
final_boss = "last"
regular_fourth = -1

[[variants]]
map = "M.map"
start = [100, 500, 1]
layers = [{ layer = 0, image = "a.png", x = 0, y = 0, factor = -0.1 }]
colors = [{ layer = 0, rgb = [0, 0, 0] }]
bgm = 4
boss = [900, 500]
boss_facing = 0
scroll = [0, 0, 1000, 1000]
boss_trigger = [700, 400, 950, 500]
boss_bgm = 5
boss_death_bgm = 4
counted = [1, 2]
door_threshold = 2
door_scene = "DoorScene1"
boss_scene = "SceneBoss1"
rows = [{ spawns = [1, 2], y = 500, x = 200, step = 50 }]
)" + variantLines + R"(

[[days]]
variant = 0
boss = 12
)" + setLines + R"(

[scenes.DoorScene1]
form = "door"
focus = [650, 480]

[scenes.SceneBoss1]
form = "boss"
door = 1
spawn = 0
players = [750, 500, 1]
focus = [900, 300]
effect2 = [900, 500]
)";
}

// Gathers the problems of a text in a list, so a test can see how many there are and in which
// order. The file name passed here is the one the reports begin with.
Problems relations(const std::string& text) {
    Problems out;
    parseStageText(templateRegistry(), "X_9999.toml", text, "X_9999", nullptr, &out);
    return out;
}

// For data that is refused with an exception: returns the place and message of the one error
// thrown. Text that loads gives "<no error>", which then shows up in the failed comparison.
std::string dataError(const std::string& text) {
    try {
        test::stageFromText(text);
    } catch (const DataError& e) {
        return e.where().str();
    }
    return "<no error>";
}

// The baseline for the tests below: the unedited text gives no report, so what they find comes
// from their own edit.
TEST(DayBossData, FixtureIsClean) { EXPECT_TRUE(relations(fixture()).empty()); }

// Rows placing more regular monsters than a stage may have are refused once: the slots counted
// against them are not judged again.
TEST(DayBossData, RowsPastTheSpawnLimitAreOneReport) {
    std::string text = fixture("slots = [0, 1]");
    // 15 is the length of the text replaced. Should the fixture no longer contain it, find gives
    // npos and replace throws, so a stale edit can't pass unnoticed. The other edits in these
    // tests rely on the same.
    text.replace(text.find("spawns = [1, 2]"), 15, "spawns = [1, 300]");
    const Problems p = relations(text);
    // Two slots against 300 spawns would make a second problem if it were still judged. The size
    // must be asserted before p[0] is read, and the message shows the unwanted second report.
    ASSERT_EQ(p.size(), 1u) << (p.size() > 1 ? p[1].str() : "");
    EXPECT_EQ(p[0].str(), "X_9999.toml:23:9: more than 200 regular monsters: the rows reach spawn 300");
}

TEST(DayBossData, MalformedDataNamesItsPlace) {
    struct Case {
        std::string text, want;
    };
    std::string gap = fixture();
    gap.replace(gap.find("spawns = [1, 2]"), 15, "spawns = [2, 3]");
    std::string scene = fixture();
    scene.replace(scene.find("\"DoorScene1\""), 12, "\"Door/1\"");
    std::string dispatch = fixture();
    dispatch.replace(dispatch.find("\"fixed\""), 7, "\"weekly\"");
    // Each text breaks one rule. In the first the rows start at spawn 2, so spawn 1 is missing; in
    // the slot case 9 lies outside the slots 0 to 5.
    const Case cases[] = {
        {gap, "X_9999.toml:23:20: rows must run on from spawn 1 without gaps"},
        {fixture("", "codes = [10]"), "X_9999.toml:29:9: codes must give one code per regular monster (2): found 1"},
        {fixture("", "slot_codes = [1, 2, 3, 4, 5, 6]"), "X_9999.toml:29:14: slot_codes needs the map variant's slots"},
        {fixture("", "codes = [10, 11]\nday = 3"), "X_9999.toml:30:7: a stage on a fixed map has one monster set for every day code"},
        {fixture("slots = [0, 9]"), "X_9999.toml:24:13: variants[0].slots[1] (code slot) must be between 0 and 5, not 9"},
        {scene, "X_9999.toml:21:14: scene name 'Door/1' must be letters, digits and '_'"},
        {dispatch, "X_9999.toml:2:12: dispatch must be \"day\" or \"fixed\", not \"weekly\""},
    };
    for (const auto& c : cases) EXPECT_EQ(dataError(c.text), c.want);
}

// Every problem of a file in file order, a relation at the value that breaks it with the values
// found: a moved boss at its spot, the scene's values measured from it at the scene's keys, a
// scene the data names at the name.
TEST(DayBossData, ACheckReportsEveryProblemAtTheValueThatBreaksIt) {
    // Edits to the fixture, extra lines for its variant and the full list of reports expected in
    // return.
    struct Case {
        std::vector<std::pair<std::string, std::string>> edits;
        std::string variantLines;
        std::vector<std::string> want;
    };
    // Moving the boss to x 980 breaks two relations: it leaves the trigger's range 700 to 950, and
    // the scene's effect 2 point stays behind at 900. In the second case an unknown music number
    // and an unknown key still let the threshold be judged, and the three reports come sorted by
    // line: 12, 20, 24.
    const Case cases[] = {
        {{{"boss = [900, 500]", "boss = [980, 500]"}},
         "",
         {"X_9999.toml:13:8: the boss must stand inside the boss-trigger rectangle's x range 700 to 950: its x 980 lies right of 950",
          "X_9999.toml:41:11: the effect 2 point must be [980, 500]: SceneBoss1 has [900, 500]"}},
        // Problems that leave the value read as it stands do not hold back the relations.
        {{{"bgm = 4", "bgm = 3"}, {"door_threshold = 2", "door_threshold = 3"}},
         "exceptionz = []",
         {"X_9999.toml:12:7: BGM 3 is not a piece of music",
          "X_9999.toml:20:18: the door threshold must equal the number of regular monsters, 2: found 3",
          "X_9999.toml:24:1: unknown key 'exceptionz'"}},
        {{{"door_scene = \"DoorScene1\"", "door_scene = \"DoorScene9\""}},
         "",
         {"X_9999.toml:21:14: the stage starts scene DoorScene9, which is neither a [scenes.DoorScene9] table nor a DoorScene9.scene file (is its scene DoorScene1 meant?)"}},
    };
    for (const auto& c : cases) {
        std::string text = fixture(c.variantLines);
        for (const auto& [from, to] : c.edits) text.replace(text.find(from), from.size(), to);
        std::vector<std::string> lines;
        for (const auto& d : relations(text)) lines.push_back(d.str());
        EXPECT_EQ(lines, c.want);
    }
}

TEST(DayBossData, RelationsOfTheFamily) {
    // Looks for one exact report and ignores others beside it, because some of these edits break
    // more than one relation.
    auto has = [](const Problems& p, const std::string& text) {
        return std::any_of(p.begin(), p.end(), [&](const Diagnostic& d) { return d.str() == text; });
    };
    std::string threshold = fixture();
    threshold.replace(threshold.find("door_threshold = 2"), 18, "door_threshold = 1");
    EXPECT_TRUE(has(relations(threshold), "X_9999.toml:20:18: the door threshold must equal the number of regular monsters, 2: found 1"));

    std::string facing = fixture();
    facing.replace(facing.find("boss_facing = 0"), 15, "boss_facing = 1");
    // The boss stands at x 900 and the door focus at x 650, hence 250 px to its left. Facing right
    // would turn its back on the door.
    EXPECT_TRUE(has(relations(facing), "X_9999.toml:14:15: the boss must face its door: it faces right (1), its door is 250 px to its left"));

    // Rare spawns ask for a run of consecutive codes ending in the boss's.
    const std::string rare = "rare_spawns = [2]";
    // With spawn 2 marked rare, only spawn 1 is left to give a common code, so 10 is found where
    // four are required.
    EXPECT_TRUE(has(relations(fixture(rare)), "X_9999.toml:29:9: the regular spawns off the rare spawns must take four common codes: found 10"));
    // 10, 14 and the boss's 12 leave gaps and do not end in the boss's code, which breaks the rule
    // of one consecutive run.
    EXPECT_TRUE(has(relations(fixture(rare, "codes = [10, 14]")), "X_9999.toml:29:9: common codes, rare codes and the final boss's code must form one run of consecutive codes: found common 10, rare 14, boss 12"));

    std::string foot = fixture();
    foot.replace(foot.find("effect2 = [900, 500]"), 20, "effect2 = [900, 501]");
    EXPECT_TRUE(has(relations(foot), "X_9999.toml:41:11: the effect 2 point must be [900, 500]: SceneBoss1 has [900, 501]"));
}

// One row per relation of the family on the fixture stages, each one past its bound, with the
// report it must give: X_9600 by day code, X_9601 on a fixed map.
TEST(DayBossCheck, ABrokenCopyPerRelation) {
    // Most rows step just past a bound. The boss at x 2000 is outside a trigger that ends at 1999,
    // and players at y 1002 are 2 px off the boss's y 1000. In the row on variant B's scroll
    // rectangle the search text takes in the trigger line as well, so that the edit lands in that
    // variant. Day code 5 belongs to variant 2, C, so its set on variant 1 is refused although its
    // codes fit the spawns there.
    const test::CheckCase cases[] = {
        {"X_9600", "[[days]]\nday = 8\nvariant = 2\nboss = 84\ncodes = [80, 81, 82, 83]\n", "", "X_9600.toml:29:1",
         "every day code 0 to 8 must have a monster set: day code 8 has none"},
        {"X_9600", "counted = [1, 6]", "counted = [1, 5]", "X_9600.toml:22:11",
         "map variant A: the counted range must cover exactly the regular monsters, 1..6: found 1..5"},
        {"X_9600", "door_threshold = 6", "door_threshold = 7", "X_9600.toml:23:18",
         "map variant A: the door threshold must equal the number of regular monsters, 6: found 7"},
        {"X_9601", "boss_trigger = [1700, 800, 2100, 1000]", "boss_trigger = [1700, 800, 1999, 1000]", "X_9601.toml:15:8",
         "the boss must stand inside the boss-trigger rectangle's x range 1700 to 1999: its x 2000 lies right of 1999"},
        {"X_9600", "scroll = [0, 0, 2500, 2000]\nboss_trigger = [400, 800, 800, 1000]", "scroll = [0, 0, 2399, 2000]\nboss_trigger = [400, 800, 800, 1000]",
         "X_9600.toml:54:10", "map variant B: the start at [2400, 1000] must lie inside the scroll rectangle [0, 0, 2399, 2000]: its x 2400 lies right of 2399"},
        {"X_9601", "boss = [2000, 1000]", "boss = [2000, 2001]", "X_9601.toml:15:8",
         "the boss spot at [2000, 2001] must lie inside the scroll rectangle [0, 0, 2500, 2000]: its y 2001 lies below 2000"},
        {"X_9601", "x = 300, step = 100", "x = -1, step = 100", "X_9601.toml:25:8",
         "spawn 1 at [-1, 1000] must lie inside the scroll rectangle [0, 0, 2500, 2000]: its x -1 lies left of 0"},
        {"X_9601", "[95, 1000, 1000, -1]", "[95, 2501, 1000, -1]", "X_9601.toml:26:11",
         "chest 1 at [2501, 1000] must lie inside the scroll rectangle [0, 0, 2500, 2000]: its x 2501 lies right of 2500"},
        {"X_9601", "[95, 1000, 1000, -1]", "[95, 1000, 1000, 0]", "X_9601.toml:26:11", "a chest's fourth value must be -1: found 0"},
        {"X_9601", "scroll = [0, 0, 2500, 2000]", "scroll = [0, 0, 2099, 2000]", "X_9601.toml:17:10",
         "the scroll rectangle [0, 0, 2099, 2000] must hold the boss-trigger rectangle's x range: found 1700 to 2100"},
        {"X_9600", "slots = [0, 1, 2, 3, 4, 0]", "slots = [0, 5, 2, 3, 4, 0]", "X_9600.toml:27:9",
         "map variant A: spawn 2, of code slot 5, must take the second special on every day: day code 3 leaves it out"},
        {"X_9601", "boss_facing = 0", "boss_facing = 1", "X_9601.toml:16:15", "the boss must face its door: it faces right (1), its door is 400 px to its left"},
        {"X_9601", "start = [100, 1000, 1]", "start = [2100, 1000, 1]", "X_9601.toml:11:9",
         "the start must lie on the door's side of the boss, to its left: the start is at x 2100, the boss at x 2000"},
        {"X_9601", "spawn = 0", "spawn = 1", "X_9601.toml:40:9", "SceneBoss1 must close door 1 and release spawn 0: found door 1 and spawn 1"},
        {"X_9601", "effect2 = [2000, 1000]", "effect2 = [2000, 999]", "X_9601.toml:43:11", "the effect 2 point must be [2000, 1000]: SceneBoss1 has [2000, 999]"},
        {"X_9601", "focus = [2000, 800]", "focus = [2001, 800]", "X_9601.toml:42:9",
         "the boss focus point must lie 1 to 1000 px straight above the effect 2 point: its x 2001 stands off the effect 2 point's x 2000"},
        {"X_9601", "focus = [2000, 800]", "focus = [2000, 1000]", "X_9601.toml:42:9",
         "the boss focus point must lie 1 to 1000 px straight above the effect 2 point: found 0 px"},
        // The family's tolerance lets the players stand 1 px off the boss's y, not 2.
        {"X_9601", "players = [1800, 1000, 1]", "players = [1800, 1002, 1]", "X_9601.toml:41:11",
         "the players must be placed within 1 px of the boss's y 1000: SceneBoss1 places them at y 1002"},
        {"X_9601", "players = [1800, 1000, 1]", "players = [1699, 1000, 1]", "X_9601.toml:41:11",
         "the players must be placed inside the boss-trigger rectangle's x range 1700 to 2100: SceneBoss1 places them at x 1699"},
        {"X_9601", "players = [1800, 1000, 1]", "players = [2001, 1000, 0]", "X_9601.toml:41:11",
         "the players must stand 1 to 400 px from the boss on the start's side: SceneBoss1 places them at x 2001, 1 px to the boss's right, on the other side"},
        {"X_9601", "players = [1800, 1000, 1]", "players = [1800, 1000, 0]", "X_9601.toml:41:11",
         "the players must face the boss: they face left (0), the boss is 200 px to their right"},
        {"X_9601", "effect2 = [2000, 1000]", "effect2 = [2000, 1000]\nweather = { element = 1, variant = 0, at = \"before\" }", "X_9601.toml:44:11",
         "the boss scene of a day-coded stage must set no weather: SceneBoss1 sets element 1 with variant 0"},
        {"X_9600", "arena_scroll = [1500, 0, 2500, 2000]", "arena_scroll = [1801, 0, 2500, 2000]", "X_9600.toml:142:16",
         "map variant A: the placed players at [1800, 1000] must lie inside the arena scroll rectangle [1801, 0, 2500, 2000]: its x 1800 lies left of 1801"},
        // Day code 5's set moved to map variant B, with codes that fit B's spawns.
        {"X_9600", "day = 5\nvariant = 2\nboss = 79\ncodes = [75, 76, 77, 78]", "day = 5\nvariant = 1\nboss = 79\ncodes = [74, 75, 78, 76, 77]",
         "X_9600.toml:121:11", "day code 5: the monster set must stand on the map variant of the day code modulo 3, C (2): found B (1)"},
        {"X_9600", "codes = [70, 71, 72, 73]", "codes = [70, 71, 72, 74]", "X_9600.toml:116:8",
         "day code 2: no regular monster may take the final boss's code 74: spawn 4 takes it"},
        {"X_9600", "second_special = [2, 6]", "second_special = [2]", "X_9600.toml:34:18",
         "day code 0: the number of spawns taking the second special must be 2: found 1"},
        {"X_9600", "slot_codes = [10, 11, 12, 13, 14, 1701]", "slot_codes = [10, 11, 12, 13, 14, 1702]", "X_9600.toml:33:14",
         "day code 0: the second special's code, 1701 plus the day code, must be 1701: found 1702"},
        {"X_9600", "codes = [40, 41, 44, 42, 43]", "codes = [40, 40, 44, 42, 43]", "X_9600.toml:75:9",
         "day code 1: the regular spawns off the rare spawns must take four common codes: found 40, 42, 43"},
        {"X_9600", "rare_spawns = [5]", "rare_spawns = [3, 4, 5]", "X_9600.toml:81:9", "day code 4: the rare spawns must take one or two rare codes: found 52, 53, 54"},
        {"X_9600", "boss = 65", "boss = 66", "X_9600.toml:88:9",
         "day code 7: common codes, rare codes and the final boss's code must form one run of consecutive codes: found common 60, 61, 62, 63, rare 64, boss 66"},
    };
    test::expectCheckCases(test::fixtureDir("day_boss"), cases);
}

// The tolerance is the family's: a scene 1 px off the boss's y, above or below, checks clean.
TEST(DayBossCheck, PlayersOneOffTheBossYAreWithinTheTolerance) {
    // Together with the row above that refuses y 1002, these two values fix the tolerance at
    // exactly 1 px below the boss's y and allow 1 px above it.
    for (const char* y : {"players = [1800, 1001, 1]", "players = [1800, 999, 1]"}) {
        // New copies for each value, so the second edit starts from the unedited stage again.
        test::StageCopies t(test::fixtureDir("day_boss"));
        t.copy("X_9601", "X_9601", "players = [1800, 1000, 1]", y);
        EXPECT_TRUE(t.check("X_9601").empty()) << y;
    }
}

}  // namespace
}  // namespace ss
