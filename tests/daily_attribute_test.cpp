// The daily attribute dungeons X_3800..X_3869: one map, seven runs of four levels with their
// code patterns, placeholder stages, and a boss time attack on every stage.
#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "sim/autopilot.hpp"
#include "stage_copies.hpp"
#include "support.hpp"

namespace ss::test {
namespace {

using Lines = std::vector<std::string>;

// A stage counts as a placeholder when every one of its spawns carries this code; the stage check
// refuses the code on a part of the spawns.
constexpr int kPlaceholderCode = 1700;
// Both limits are in milliseconds, as Script.SetDeathTimer takes them: three minutes for a level,
// one minute for a placeholder.
constexpr int kLevelLimitMs = 180000;
constexpr int kPlaceholderLimitMs = 60000;

// The length test keeps names of exactly two digits after X_38, so X_380 or X_38000 would be left
// out. The tests rely on it when they read the slot from stage[5].
std::vector<std::string> dailyStages() {
    std::vector<std::string> out;
    for (const auto& s : catalog().stageNames())
        if (s.size() == 6 && s.rfind("X_38", 0) == 0) out.push_back(s);
    return out;
}

// The spawns' codes and the time attack as Load and Load2 pass them to our host.
struct Loaded {
    // The session starts here because the spawns and the timer read below are filled in by the
    // stage's own calls.
    explicit Loaded(const std::string& stage) : t(stage) { t.session.start(0); }
    Traced t;
    const World& world() { return t.session.world(); }
    // at() throws when the stage has fewer spawns than asked for, so a short stage fails the test
    // instead of reading past the end.
    int code(int spawn) { return world().spawns.at(static_cast<std::size_t>(spawn)).code; }
    // A stage that arms no timer gives -1, which equals neither limit and so fails the comparison.
    int limit() { return static_cast<int>(world().deathTimerMs.value_or(-1)); }
};

// X_3800 to X_3869 are 70 numbers, and leaving out X_3866 gives 69. Asking for the missing one
// must throw, not answer with an empty stage.
TEST(DailyAttribute, SixtyNineStagesAndNoX3866) {
    const auto stages = dailyStages();
    EXPECT_EQ(stages.size(), 69u);
    EXPECT_EQ(std::count(stages.begin(), stages.end(), "X_3866"), 0);
    EXPECT_THROW(catalog().get("X_3866"), UsageError);
}

TEST(DailyAttribute, Load2EndsWithTheTimeAttackOfItsKind) {
    for (const auto& stage : dailyStages()) {
        Loaded l(stage);
        // The list must hold a line before back() is called on it below. A failed ASSERT ends the
        // whole test, so the stages after it go unchecked.
        const Lines load2 = callsFrom(l.t.lines, "Load2");
        ASSERT_FALSE(load2.empty()) << stage;
        const auto& spawns = l.world().spawns;
        // The kind is read from the loaded codes and not from the name; the last check in the loop
        // then ties it to the slot. all_of is also true for an empty list, so a stage without
        // spawns would count as a placeholder.
        const bool placeholder = std::all_of(spawns.begin(), spawns.end(), [](const SpawnSim& s) { return s.code == kPlaceholderCode; });
        const int want = placeholder ? kPlaceholderLimitMs : kLevelLimitMs;
        EXPECT_EQ(load2.back(), "Script.SetDeathTimer(0, " + std::to_string(want) + ")") << stage;
        // The line above checks the call as traced, this one the timer the simulated world holds
        // after it.
        EXPECT_EQ(l.limit(), want) << stage;
        // Slots 0 to 3 are the levels; slot 6 of the human run fields X_3862's monsters.
        const int slot = stage[5] - '0';
        // X_3845 has slot 5 and must be a placeholder with 60000 ms, X_3843 has slot 3 and must be
        // a level with 180000 ms. X_3826 is the one level past slot 3.
        EXPECT_EQ(placeholder, slot > 3 && stage != "X_3826") << stage;
    }
}

// Each run's code rule: level L fields boss code boss+L-1, first pair a+2(L-1) and the next
// code, and in the double runs a second pair 8 codes above the first and an elite elite+L-1.
struct RunRule {
    // An elite of 0 means a single run: one pair of codes, no second pair and no elite.
    int run, boss, a, elite;
};
constexpr RunRule kRuns[] = {
    {0, 645, 704, 0}, {1, 653, 720, 0}, {2, 657, 728, 0}, {3, 649, 712, 0}, {4, 661, 736, 0}, {5, 677, 760, 673}, {6, 665, 744, 669},
};

TEST(DailyAttribute, EveryLevelFieldsOnlyItsOwnCodes) {
    for (const RunRule& run : kRuns) {
        for (int level = 1; level <= 4; ++level) {
            const std::string stage = "X_38" + std::to_string(run.run) + std::to_string(level - 1);
            Loaded l(stage);
            // Run 5 at level 3 is X_3852: a is 760 + 4 = 764, so the codes wanted are 764 and 765,
            // the second pair 772 and 773, and the elite 673 + 2 = 675.
            const int a = run.a + 2 * (level - 1);
            std::set<int> want = {a, a + 1};
            if (run.elite) want.insert({a + 8, a + 9, run.elite + level - 1});
            std::set<int> got;
            // Spawn 0 is the boss and is checked apart. Comparing sets finds a missing code as
            // well as a foreign one, but not a code on the wrong spawn; the pattern test below
            // covers that.
            for (int i = 1; i <= 35; ++i) got.insert(l.code(i));
            EXPECT_EQ(got, want) << stage << ": every code of the level is fielded, and no other";
            EXPECT_EQ(l.code(0), run.boss + level - 1) << stage;
            // finalBoss holds the boss's code, not its spawn number.
            EXPECT_EQ(l.world().finalBoss, l.code(0)) << stage;
            // The loop above stops at spawn 35, so a further spawn would show up here alone.
            EXPECT_EQ(l.world().spawns.size(), 36u) << stage;
        }
    }
}

TEST(DailyAttribute, PatternsPutEachCodeOnItsSpawn) {
    // Where a pattern changes letter, and the rows that carry one code.
    struct Case {
        const char* stage;
        // Both ends of the range are included, and a range of one spawn has first equal to last.
        int first, last, code;
    };
    const Case cases[] = {
        {"X_3800", 1, 3, 704},   {"X_3800", 4, 6, 705},   {"X_3800", 16, 22, 704}, {"X_3801", 1, 9, 706},   {"X_3801", 10, 10, 707},
        {"X_3803", 1, 1, 711},   {"X_3810", 1, 12, 721},  {"X_3810", 13, 15, 720}, {"X_3812", 30, 35, 724}, {"X_3812", 23, 29, 725},
        {"X_3813", 1, 2, 726},   {"X_3813", 3, 3, 727},   {"X_3820", 1, 13, 729},  {"X_3820", 14, 14, 728}, {"X_3823", 1, 1, 735},
        {"X_3823", 2, 2, 734},   {"X_3830", 3, 4, 713},   {"X_3830", 5, 5, 712},   {"X_3830", 23, 29, 713}, {"X_3830", 30, 35, 712},
        {"X_3831", 16, 22, 715}, {"X_3832", 1, 3, 717},   {"X_3832", 4, 4, 716},   {"X_3833", 23, 29, 719}, {"X_3840", 1, 2, 736},
        {"X_3840", 3, 3, 737},   {"X_3841", 16, 16, 738}, {"X_3841", 17, 19, 739}, {"X_3842", 1, 9, 740},  {"X_3842", 10, 10, 741},
        {"X_3843", 1, 1, 743},   {"X_3850", 1, 3, 760},   {"X_3850", 4, 4, 761},   {"X_3850", 18, 20, 769}, {"X_3850", 21, 21, 768},
        {"X_3850", 33, 33, 673}, {"X_3853", 17, 17, 767}, {"X_3853", 18, 18, 775}, {"X_3860", 1, 3, 744},  {"X_3860", 4, 4, 745},
        {"X_3860", 18, 18, 753}, {"X_3860", 21, 21, 752}, {"X_3860", 33, 33, 669}, {"X_3863", 17, 17, 751}, {"X_3863", 18, 18, 759},
    };
    for (const Case& c : cases) {
        Loaded l(c.stage);
        for (int i = c.first; i <= c.last; ++i) EXPECT_EQ(l.code(i), c.code) << c.stage << " spawn " << i;
    }
}

// The two traces are compared call by call, so a change to one stage's monsters, map or scenery
// calls has to be made in the other too.
TEST(DailyAttribute, X3826IsX3862ButForItsDirectory) {
    Loaded ours("X_3826"), theirs("X_3862");
    Lines a = ours.t.lines, b = theirs.t.lines;
    // Equal sizes are required first, since the loop indexes both traces by the length of one.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].find("SetScriptDir") != std::string::npos) {
            EXPECT_EQ(a[i], "Load: Script.SetScriptDir(\"X_3826\")");
            continue;
        }
        EXPECT_EQ(a[i], b[i]) << "line " << i + 1;
    }
    EXPECT_EQ(ours.limit(), kLevelLimitMs);
}

TEST(DailyAttribute, TheEliteCountsLikeAnyRegularMonster) {
    for (const char* stage : {"X_3826", "X_3852"}) {
        Loaded l(stage);
        // Spawn 33 is the elite in both stages. Leaving it out gives 34 deaths of the 35 the door
        // waits for, so the elite's own death must be the one that opens it.
        for (int i = 1; i <= 35; ++i)
            if (i != 33) l.t.session.event(SC_EVENT_MON_DIE, 0, i, 0);
        EXPECT_FALSE(l.world().isOpen(1)) << stage << ": 34 deaths leave the door shut";
        // Clearing the trace leaves just the calls of the last death, which are compared as a
        // complete list: one extra call fails the test.
        l.t.lines.clear();
        l.t.session.event(SC_EVENT_MON_DIE, 0, 33, 0);
        EXPECT_EQ(callsFrom(l.t.lines, "EventCall"),
                  (Lines{"Script.Log(33)", "Script.RegisterCore(\"DoorScene1\", -1)", "Script.SetObjectAction(0, 1, 1, -1)"}))
            << stage << ": the elite's death opens the door, with no HP bar or music";
    }
}

TEST(DailyAttribute, PlaceholdersOpenTheDoorAtTheThirtyFifthDeath) {
    // This stage comes from the fixtures, not from the daily stages, and carries code 1700 on its
    // spawns, the boss's included.
    Traced t("X_9121", fixtures("single_boss"));
    t.session.start(0);
    for (int i = 1; i <= 34; ++i) t.session.event(SC_EVENT_MON_DIE, 0, i, 0);
    EXPECT_FALSE(t.session.world().isOpen(1));
    t.lines.clear();
    // A code shared by every spawn does not make any death the boss's.
    t.session.event(SC_EVENT_MON_DIE, 0, 35, 0);
    EXPECT_TRUE(t.session.world().isOpen(1));
    // Death 35 has the same code as the boss, so a stage that knew its boss by code alone could
    // take it for the boss's death and clear the HP bar.
    EXPECT_FALSE(contains(t.lines, "EventCall: Script.SetBossHPBar(0, 0)"));
}

TEST(DailyAttributePlay, EveryStageEndsWithinItsLimit) {
    for (const auto& stage : dailyStages()) {
        PlayResult r = play(catalog().get(stage), {}, [](const std::string&) {});
        EXPECT_TRUE(r.reachedEnd) << stage << ": " << r.summary;
        // Ticks are counted at 16 ms each, so a playthrough must take fewer than 60000 / 16 = 3750
        // ticks. The levels are held to this shorter limit too, though theirs is 180000 ms.
        EXPECT_LT(r.ticks * 16, kPlaceholderLimitMs) << stage;
    }
}

TEST(DailyAttributePlay, PlayedAtLongTicksTheTimeAttackRunsOutBeforeTheBossDies) {
    struct Case {
        const char* stage;
        const char* summary;
        const char* note;
    };
    const Case cases[] = {
        {"X_3845", "did not reach its end: the boss time attack ran out at 60000 ms", "60000 ms: boss time attack ran out"},
        {"X_3843", "did not reach its end: the boss time attack ran out at 180000 ms", "180000 ms: boss time attack ran out"},
    };
    PlayOptions slow;
    // A playthrough needs the same number of ticks whatever their length, so 1000 ms ticks stretch
    // its time until the limit falls before the boss's death: after 60 ticks for 60000 ms, 180 for
    // 180000 ms.
    slow.tickMs = 1000;
    for (const Case& c : cases) {
        Lines timeline;
        PlayResult r = play(catalog().get(c.stage), slow, [&](const std::string& l) { timeline.push_back(l); });
        EXPECT_FALSE(r.reachedEnd) << c.stage;
        EXPECT_EQ(r.summary, c.summary);
        EXPECT_EQ(count(timeline, c.note), 1) << c.stage;
        // Spawn 0 is the boss; its death must not appear anywhere in the timeline once the time
        // has run out.
        for (const auto& l : timeline) EXPECT_EQ(l.find("spawn 0 killed"), std::string::npos) << c.stage << ": " << l;
    }
}

TEST(DailyAttributePlay, TheLimitIsMetOrMissedByTheTickOfTheBossDeath) {
    // A playthrough takes the same number of ticks at any tick length; the boss dies on the last.
    const StagePtr stage = catalog().get("X_3807");
    // X_3807 has slot 7, a placeholder, so the limit that applies is 60000 ms. n is its tick count
    // at the default tick length.
    const long long n = play(stage, {}, [](const std::string&) {}).ticks;
    PlayOptions justInTime, justTooLate;
    // With n = 300, for example, ticks of 199.5 ms end at 59850 ms, inside the limit, and ticks of
    // 200 ms end at 60000 ms, exactly on it.
    justInTime.tickMs = static_cast<double>(kPlaceholderLimitMs) / static_cast<double>(n) - 0.5;
    justTooLate.tickMs = static_cast<double>(kPlaceholderLimitMs) / static_cast<double>(n);
    const PlayResult in = play(stage, justInTime, [](const std::string&) {});
    EXPECT_TRUE(in.reachedEnd) << in.summary;
    EXPECT_EQ(in.ticks, n);
    const PlayResult late = play(stage, justTooLate, [](const std::string&) {});
    EXPECT_FALSE(late.reachedEnd) << "the limit is reached on the tick the boss would die on";
    // Both runs stop on tick n, so the boss's death and the end of the time fall on the same tick
    // here, and the time limit wins.
    EXPECT_EQ(late.ticks, n);
}

TEST(DailyAttributeCheck, EveryStageRunsTheScenesOfX3800) {
    StageCopies t(STAGESCRIPT_SOURCE_SCRIPTS);
    t.copy("X_3800", "X_3800");
    t.copy("X_3853", "X_3853");
    // The untouched copies must pass first, so that the report below can come from nothing but the
    // edit.
    ASSERT_TRUE(t.check("X_3853").empty());
    // The edit is made in X_3800, yet the problem is reported at X_3853, because each stage's
    // scenes are measured against those of X_3800.
    t.edit("X_3800", "focus = [12367, 17125]", "focus = [12376, 17125]");
    EXPECT_TRUE(reportsAt(t.check("X_3853"), "X_3853.toml:3:18",
                         "scene DoorScene1 differs from X_3800's at call 3: Script.SetFocus2(12367, 17125, 1) here, Script.SetFocus2(12376, 17125, 1) there"));
}

// Each row names a fixture, the text to replace, its replacement, and the place and message of the
// expected problem. In the row case, spawns 1 and 2 stand at x 2707 and 2897, a step of 190, so
// spawn 3 belongs at 3087 and 3090 breaks the row.
TEST(DailyAttributeCheck, TheFamilysRelations) {
    // X_9120 is a dungeon level with two pairs and an elite; X_9121 a placeholder stage.
    const CheckCase cases[] = {
        {"X_9120", "time_attack = 180000", "time_attack = 60000", "X_9120.toml:15:15", "a dungeon level's time attack must be 180000: found 60000"},
        {"X_9121", "time_attack = 60000", "time_attack = 180000", "X_9121.toml:15:15", "a placeholder stage's time attack (code 1700 on every spawn) must be 60000: found 180000"},
        {"X_9120", "time_attack = 180000\n", "", "X_9120.toml:2:12", "a daily attribute dungeon must arm a boss time attack (time_attack): it arms none"},
        {"X_9121", "[1700, 2707, 17869, -1]", "[901, 2707, 17869, -1]", "X_9121.toml:31:3", "a dungeon level must not carry the placeholder code 1700 unless every spawn does: spawn 2 carries it"},
        {"X_9120", "[901, 2707, 17869, -1]", "[900, 2707, 17869, -1]", "X_9120.toml:30:3", "a regular monster must not carry the boss's code 900: spawn 1 carries it"},
        {"X_9120", "[901, 2707, 17869, -1]", "[903, 2707, 17869, -1]", "X_9120.toml:28:10", "a dungeon level must field one pair of codes, or two pairs and an elite (2 or 5 codes): found 6 codes"},
        {"X_9120", "[901, 3087, 17869, -1]", "[901, 3090, 17869, -1]", "X_9120.toml:32:3", "spawns 1 to 9 must stand in one row, on spawn 1's y 17869, x rising by one step 190: spawn 3 stands at [3090, 17869], after [2897, 17869]"},
        {"X_9120", "[910, 11595, 17550, -1]", "[910, 12400, 17550, -1]", "X_9120.toml:64:3", "spawn 35 must stand short of the door focus point: its x 12400, the door at x 12367"},
        {"X_9120", "[901, 2707, 17869, -1]", "[901, 2707, 17869, 150000]", "X_9120.toml:30:3", "every spawn of the family must take the fourth value -1: spawn 1 takes 150000"},
        {"X_9120", "chests = []", "chests = [35]", "X_9120.toml:28:10", "a daily attribute dungeon must have 36 spawns, the boss and 35 regular monsters, and no chest: found 36 spawns and 1 chests"},
        {"X_9120", "time_attack = 180000\n", "time_attack = 180000\nload2_weather = 0\n", "X_9120.toml:16:17", "a daily attribute dungeon must set no weather: Load2 sets element 0"},
        {"X_9120", "players = [12704, 17293, 1]", "players = [12704, 17294, 1]", "X_9120.toml:75:11", "the players must be placed on the boss-trigger rectangle's bottom edge, y 17293: SceneBoss1 places them at y 17294"},
    };
    expectCheckCases(fixtureDir("single_boss"), cases);
}

}  // namespace
}  // namespace ss::test
