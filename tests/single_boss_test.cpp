// The single-boss rules, driven through our host on the fixture stage; the committed stages keep
// their golden traces.
#include <algorithm>

#include <gtest/gtest.h>

#include "sim/autopilot.hpp"
#include "stage_copies.hpp"
#include "support.hpp"

namespace ss::test {
namespace {

// X_9100: chests at 1 and 16, regular monsters 2..15, threshold 14, stage BGM 4, boss BGM 5.
constexpr const char* kTrigger = "Update: Script.CheckRectAll(4500, 800, 5500, 1000)";
// The counted spawns run from 2 to 15, which is 15 - 2 + 1 = 14, so killing each of them once
// reaches the threshold exactly.
constexpr int kThreshold = 14;

// A started run of the fixture stage, with shorthands for the two things these tests steer: deaths
// and the rectangle answer. Some tests compare take() exactly right after construction, so the
// base must leave no lines from its own start in the trace.
struct Stage : Started {
    Stage() : Started("X_9100", fixtures("single_boss")) {}
    // Kills n spawns with consecutive numbers from first on. With the default start, 14 covers
    // 2..15 and 13 stops at 14, leaving spawn 15 to complete the count. A larger n would run on
    // into 16, a chest, which adds nothing to the count.
    void killCounted(int n, int first = 2) {
        for (int i = 0; i < n; ++i) kill(first + i);
    }
    // Pins what the host answers to CheckRectAll on later ticks, whatever the players' positions.
    // Until it is called, the host works the answer out from where the players stand.
    void answerRect(int v) { session.host().answers().checkRectAll = v; }
};

TEST(SingleBoss, LoadAndLoad2FollowTheRowInOrder) {
    // X_1048 ends Load2 with weather; X_1069 pictures four layers and colours three.
    for (const char* stage : {"X_1015", "X_1048", "X_1069"}) {
        Traced t(stage);
        // The session is started here and not by the fixture, so the recorded lines begin with the
        // load calls that the golden file holds.
        t.session.start(0);
        expectGolden(std::string(stage) + "_load", t.lines);
    }
}

// Two conditions are kept apart: a tick of no length does not arm the stage, and the tick that
// does arm it leaves the rectangle for the next one.
TEST(SingleBoss, ArmingTickNeedsTimeAndAsksNoRectangle) {
    Stage s;
    s.answerRect(1);
    s.session.tick(0);
    s.session.tick(16);  // arms
    auto armed = s.take();
    // The lines cover both ticks so far. With the answer pinned to 1, a question asked in either
    // of them would show up as exactly this line.
    EXPECT_FALSE(contains(armed, std::string(kTrigger) + " -> 1"));
    s.session.tick(16);
    EXPECT_TRUE(contains(s.take(), std::string(kTrigger) + " -> 1"));
}

// Thirteen deaths leave the door shut. The fourteenth, spawn 15, starts the door scene within the
// same event call, not on a later tick.
TEST(SingleBoss, DoorOpensOnTheDeathThatReachesTheThreshold) {
    Stage s;
    s.killCounted(kThreshold - 1);
    auto before = s.take();
    EXPECT_FALSE(contains(before, "EventCall: Script.RegisterCore(\"DoorScene1\", -1)"));
    s.kill(15);
    // Compared as a whole, so the order counts too: the death is logged first, then the scene is
    // registered, then the object is switched. The spawn number is the event's third argument and
    // is the value that gets logged.
    const std::vector<std::string> want = {
        "EventCall(2, 0, 15, 0)",
        "EventCall: Script.Log(15)",
        "EventCall: Script.RegisterCore(\"DoorScene1\", -1)",
        "EventCall: Script.SetObjectAction(0, 1, 1, -1)",
        "EventCall = 0",
    };
    EXPECT_EQ(s.take(), want);
    // Later deaths raise the count past the threshold and start nothing more.
    s.kill(2);
    // The count is now 15. A rule that fired at any count from 14 up would register the scene a
    // second time here.
    EXPECT_FALSE(contains(s.take(), "EventCall: Script.RegisterCore(\"DoorScene1\", -1)"));
}

TEST(SingleBoss, ChestsAndTheBossAreNeverCounted) {
    Stage s;
    s.killCounted(kThreshold - 1);
    // The count stands at 13, so a single one of these being counted would open the door. They are
    // the boss (0), both chests (1 and 16), and numbers outside the counted range on either side,
    // including a negative one.
    for (int uncounted : {0, 1, 16, 17, 999, -5}) s.kill(uncounted);
    EXPECT_FALSE(s.session.world().isOpen(1));
    // Shows that the count was still live and one short. Spawn 2 has died before, yet its second
    // death is the fourteenth counted.
    s.kill(2);
    EXPECT_TRUE(s.session.world().isOpen(1));
}

// The count is of reported deaths, not of distinct spawns: fourteen reports of spawn 7 open the
// door while the other regular monsters still live. Keeping a set of dead spawns instead would
// break this.
TEST(SingleBoss, TheSameSpawnReportedAgainCountsAgain) {
    Stage s;
    for (int i = 0; i < kThreshold; ++i) s.kill(7);
    EXPECT_TRUE(s.session.world().isOpen(1));
}

TEST(SingleBoss, BossTriggerNeedsTheOpenDoorAndFiresOnce) {
    Stage s;
    s.answerRect(1);
    // This tick arms the stage; the next is the first to ask about the rectangle.
    s.session.tick(16);
    s.session.tick(16);  // rectangle asked while the door is shut: nothing starts
    auto shut = s.take();
    EXPECT_TRUE(contains(shut, std::string(kTrigger) + " -> 1"));
    EXPECT_FALSE(contains(shut, "Update: Script.RegisterCore(\"SceneBoss1\", -1)"));

    s.killCounted(kThreshold);
    // Plays the door scene to its end before the trigger is tried. Scenes run one at a time, so a
    // door scene still queued would hold back the first call of SceneBoss1, which is expected
    // right after Update below. The take() that follows drops the door scene's lines, so the next
    // trace opens with Update(16).
    s.session.host().runScenes();
    s.take();
    s.session.tick(16);
    auto fired = s.take();
    // The boss music is set before the scene is registered, both within the one Update that got
    // the answer 1.
    const std::vector<std::string> head = {"Update(16)", std::string(kTrigger) + " -> 1", "Update: Script.SetBGM(5)",
                                           "Update: Script.RegisterCore(\"SceneBoss1\", -1)", "Update = 0"};
    ASSERT_GE(fired.size(), head.size());
    EXPECT_EQ(std::vector<std::string>(fired.begin(), fired.begin() + 5), head);
    // The scene's first call comes after Update has returned.
    EXPECT_EQ(fired[5], "SceneBoss1: Script.GetMajor() -> 0");

    // The answer is still pinned to 1, so the missing line means that the rectangle is no longer
    // asked about once the boss scene has been started.
    s.session.tick(16);
    EXPECT_FALSE(contains(s.take(), std::string(kTrigger) + " -> 1"));
}

// The door is open and the stage armed, so the answer is all that differs from the case that
// fires. Testing it for non-zero would let 2 and -1 through. The door scene need not be played
// first, since the registration would already show in Update.
TEST(SingleBoss, OnlyAnAnswerOfExactlyOneMeetsTheTrigger) {
    for (int answer : {0, 2, -1}) {
        Stage s;
        s.killCounted(kThreshold);
        s.answerRect(answer);
        s.session.tick(16);
        s.session.tick(16);
        EXPECT_FALSE(contains(s.take(), "Update: Script.RegisterCore(\"SceneBoss1\", -1)")) << answer;
    }
}

TEST(SingleBoss, CatchBossMessageUntilTheBossSceneStarts) {
    Stage s;
    // Reports a touch of the given object and tells whether the message came. take() empties the
    // trace each time, so one touch's message cannot be mistaken for the next one's.
    auto touch = [&](int object) {
        s.session.event(SC_EVENT_OBJECT, 0, object, 0);
        return contains(s.take(), "EventCall: Script.CommonMes(1)");
    };
    EXPECT_TRUE(touch(1));
    EXPECT_FALSE(touch(2));
    s.killCounted(kThreshold);
    EXPECT_TRUE(touch(1));  // after the door opened too
    s.answerRect(1);
    // The first tick arms the stage and the second gets the pinned 1 and registers SceneBoss1.
    // From that registration on, touching the door gives no message, even though the scene has not
    // been played out.
    s.session.tick(16);
    s.session.tick(16);
    s.take();
    EXPECT_FALSE(touch(1));
}

// The boss is spawn 0. Its death has no latch: the second report yields the same lines as the
// first, and neither needs the door open or the boss scene started. The music returns to the
// stage's 4, not the boss's 5.
TEST(SingleBoss, BossDeathHidesSlotZeroThenSetsTheBgmEveryTime) {
    Stage s;
    const std::vector<std::string> want = {"EventCall(2, 0, 0, 0)", "EventCall: Script.Log(0)", "EventCall: Script.SetBossHPBar(0, 0)",
                                           "EventCall: Script.SetBGM(4)", "EventCall = 0"};
    s.kill(0);  // in phase 0, before any scene
    EXPECT_EQ(s.take(), want);
    s.kill(0);
    EXPECT_EQ(s.take(), want);
}

TEST(SingleBoss, EventsWithoutABranchOnlyLog) {
    Stage s;
    // Codes around and far from the handled ones, a negative one among them. The other arguments,
    // 3 and 9, differ from 1, so Log(1) shows that the third argument is logged whatever the code.
    for (int code : {0, 4, -7, 1000}) {
        s.session.event(code, 3, 1, 9);
        const std::vector<std::string> want = {"EventCall(" + std::to_string(code) + ", 3, 1, 9)", "EventCall: Script.Log(1)", "EventCall = 0"};
        EXPECT_EQ(s.take(), want) << code;
    }
    s.session.event(SC_EVENT_HUNT_FLAG, 0, 5, 0);
    EXPECT_TRUE(contains(s.take(), "EventCall: Script.SetGameFlagAll(-1, 1)"));
}

// Both runs are alive at once. The first has its door open, while the second stops at 13 deaths,
// one short, and must stay shut on its own count.
TEST(SingleBoss, InstancesShareNoState) {
    Stage first;
    first.killCounted(kThreshold);
    ASSERT_TRUE(first.session.world().isOpen(1));
    Stage second;
    second.killCounted(kThreshold - 1);
    EXPECT_FALSE(second.session.world().isOpen(1));
}

// In double arithmetic 1e308 + 1e308 exceeds the largest finite value, about 1.8e308. The stage
// must arm on such ticks and ask about the rectangle all the same. No answer is pinned, so the 0
// is the host's own, from players who stand outside.
TEST(SingleBoss, TickTimeSumsWithoutOverflow) {
    Stage s;
    s.session.tick(1e308);
    s.session.tick(1e308);
    s.session.tick(16);
    EXPECT_TRUE(contains(s.take(), std::string(kTrigger) + " -> 0"));
}

TEST(SingleBoss, ScenesFollowTheirForms) {
    expectGolden("X_1015_DoorScene1", sceneTrace("X_1015", "DoorScene1"));
    expectGolden("X_1015_SceneBoss1_no_weather", sceneTrace("X_1015", "SceneBoss1"));
    expectGolden("X_1018_SceneBoss1_weather_before", sceneTrace("X_1018", "SceneBoss1"));
    expectGolden("X_1074_SceneBoss1_arena_scroll", sceneTrace("X_1074", "SceneBoss1"));
}

// Music and weather over a whole playthrough, with the placement of the players as the mark
// that weather in the boss scene is set before or after it.
TEST(SingleBoss, PlaythroughSetsMusicAndWeatherInTheirPlaces) {
    // A stage and the music, weather and placement calls expected from its whole playthrough, in
    // order, each with the entry point or scene that makes it.
    struct Case {
        const char* stage;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        // Load2 weather first, the boss scene's own later; the stage BGM comes back at the boss's death.
        {"X_1090", {"Load: Script.SetBGM(7)", "Load2: Script.WeatherEffect(1, 0)", "Update: Script.SetBGM(1)",
                    "SceneBoss1: Script.WeatherEffect(0, 0)", "SceneBoss1: NPC.SetPosAllPlayer(8465, 14090, 1)",
                    "EventCall: Script.SetBGM(7)"}},
        // A boss-death BGM of its own.
        {"X_1095", {"Load: Script.SetBGM(4)", "Update: Script.SetBGM(5)", "SceneBoss1: Script.WeatherEffect(0, 0)",
                    "SceneBoss1: NPC.SetPosAllPlayer(14929, 16777, 1)", "EventCall: Script.SetBGM(2)"}},
        // Wind in its second variant, and the players placed on the side the boss turns away from.
        {"X_1107", {"Load: Script.SetBGM(8)", "Update: Script.SetBGM(1)", "SceneBoss1: Script.WeatherEffect(3, 1)",
                    "SceneBoss1: NPC.SetPosAllPlayer(3213, 15815, 0)", "EventCall: Script.SetBGM(2)"}},
        // The boss trigger reaches below the boss: the boss scene still starts.
        {"X_1119", {"Load: Script.SetBGM(8)", "Update: Script.SetBGM(6)", "SceneBoss1: Script.WeatherEffect(3, 0)",
                    "SceneBoss1: NPC.SetPosAllPlayer(2068, 16268, 0)", "EventCall: Script.SetBGM(2)"}},
        // Weather after the placement.
        {"X_1122", {"Load: Script.SetBGM(2)", "Update: Script.SetBGM(6)", "SceneBoss1: NPC.SetPosAllPlayer(1331, 17355, 0)",
                    "SceneBoss1: Script.WeatherEffect(0, 0)", "EventCall: Script.SetBGM(2)"}},
        // Weather in Load2 only; none at all.
        {"X_1128", {"Load: Script.SetBGM(7)", "Load2: Script.WeatherEffect(1, 0)", "Update: Script.SetBGM(6)",
                    "SceneBoss1: NPC.SetPosAllPlayer(5150, 16579, 0)", "EventCall: Script.SetBGM(7)"}},
        {"X_1120", {"Load: Script.SetBGM(2)", "Update: Script.SetBGM(6)", "SceneBoss1: NPC.SetPosAllPlayer(5113, 17486, 0)",
                    "EventCall: Script.SetBGM(2)"}},
        // The same weather twice.
        {"X_1133", {"Load: Script.SetBGM(7)", "Load2: Script.WeatherEffect(1, 0)", "Update: Script.SetBGM(6)",
                    "SceneBoss1: Script.WeatherEffect(1, 0)", "SceneBoss1: NPC.SetPosAllPlayer(9535, 19146, 0)",
                    "EventCall: Script.SetBGM(7)"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> got;
        PlayOptions opt;
        opt.trace = true;
        // Keeps just the lines that name one of the three calls, in the order they arrive. Since
        // the result is compared as a whole, an extra call fails as surely as a missing one, which
        // is how X_1120 shows that it sets no weather.
        const PlayResult r = play(catalog().get(c.stage), opt, [&](const std::string& l) {
            for (const char* op : {"Script.SetBGM(", "Script.WeatherEffect(", "NPC.SetPosAllPlayer("})
                if (l.find(op) != std::string::npos) got.push_back(l);
        });
        // A run that stopped early would also lack its last calls; the summary then tells why,
        // beside the difference in the lists.
        EXPECT_TRUE(r.reachedEnd) << c.stage << ": " << r.summary;
        EXPECT_EQ(got, c.want) << c.stage;
    }
}

TEST(SingleBoss, ArenaScrollRectangleStaysAfterTheBossDies) {
    std::vector<std::string> lines;
    PlayOptions opt;
    opt.trace = true;
    ASSERT_TRUE(play(fixtures("single_boss").get("X_9151"), opt, [&](const std::string& l) { lines.push_back(l); }).reachedEnd);
    std::vector<std::string> scrolls;
    for (const auto& l : lines)
        if (l.find("Script.SetScrollRect(") != std::string::npos) scrolls.push_back(l);
    // Two calls and no third: the whole map of 6000 by 2000, then the arena of 1300 by 600, which
    // is not widened again after the boss's death.
    const std::vector<std::string> want = {"Load2: Script.SetScrollRect(0, 0, 6000, 2000)",
                                           "SceneBoss1: Script.SetScrollRect(4300, 500, 5600, 1100)"};
    EXPECT_EQ(scrolls, want);
    // The trace closes with the return of an event call, so no later scene or tick restores the
    // scroll rectangle.
    EXPECT_EQ(lines.back(), "EventCall = 0");
}

TEST(SingleBoss, SceneStepsOneAtATimeFirstStartedFirst) {
    // The door opens with the players already in the trigger: the boss scene waits for the door scene.
    Stage s;
    s.answerRect(1);
    // Arms the stage before the deaths, so the first tick after them can already register the boss
    // scene while the door scene is still queued.
    s.session.tick(16);
    s.killCounted(kThreshold);
    s.take();
    for (int i = 0; i < 200; ++i) s.session.tick(16);
    auto lines = s.take();
    // Position of a line in the trace; a line that is absent gives the trace's length, one past
    // the last index.
    auto at = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) - lines.begin(); };
    EXPECT_LT(at("DoorScene1: Script.End()"), at("SceneBoss1: Script.GetMajor() -> 0"));
    // The comparison above would also hold if the boss scene had never begun, because its position
    // would then be the trace's length. This makes sure that it did begin.
    EXPECT_LT(at("SceneBoss1: Script.GetMajor() -> 0"), static_cast<long>(lines.size()));
}

TEST(SingleBoss, TriggerCountsPlayersUpTo22PxBelowItsBottom) {
    // Some stages place their boss, door and players up to 22 px below the trigger's bottom edge.
    SimHost h(fixtures("single_boss").get("X_9100"));
    struct Case {
        int y, answer;
    };
    // Both edges belong to the rectangle, and the allowance is for the bottom alone: 1000 + 22 =
    // 1022 still counts and 1023 does not, while 799, one above the top, is already outside.
    for (const Case c : {Case{800, 1}, Case{1000, 1}, Case{1022, 1}, Case{1023, 0}, Case{799, 0}}) {
        h.world().players = {5000, c.y};
        EXPECT_EQ(h.CheckRectAll(4500, 800, 5500, 1000), c.answer) << c.y;
    }
    // One pixel past the right edge at a height well inside: the allowance does not extend to x.
    h.world().players = {5501, 900};
    EXPECT_EQ(h.CheckRectAll(4500, 800, 5500, 1000), 0);
}

TEST(SingleBoss, EachStorySpanKeepsItsOwnRelations) {
    // X_9140 keeps the middle span's relations, X_9150 and X_9151 the late span's.
    const CheckCase cases[] = {
        // What one span allows is a fault in another.
        {"X_9140", "relations = \"middle\"", "relations = \"story\"", "X_9140.toml:43:9", "the door focus point must lie 89 to 218 px outside the boss-trigger rectangle in x, on the door's side: found 75"},
        {"X_9140", "focus = [4425, 950]", "focus = [4429, 950]", "X_9140.toml:43:9", "the door focus point must lie 72 to 153 px outside the boss-trigger rectangle in x, on the door's side: found 71"},
        {"X_9140", "focus = [5000, 800]", "focus = [5000, 799]", "X_9140.toml:50:9", "the boss focus point must lie 130 to 200 px straight above the effect 2 point: found 201 px"},
        {"X_9140", "boss_facing = 0", "boss_facing = 1", "X_9140.toml:10:15", "the boss must face the door focus: it faces right (1), the door focus is 575 px to its left"},
        {"X_9140", "players = [4700, 992, 1]", "players = [4700, 991, 1]", "X_9140.toml:49:11", "the players must be placed 1 to 8 px above the boss's y 1000, as declared (players_above_boss): SceneBoss1 places them at y 991"},
        {"X_9140", "variant = 0", "variant = 1", "X_9140.toml:52:11", "boss-scene weather must be element 0 to 2 with variant 0: found element 1 with variant 1"},
        {"X_9140", "weather = { element = 1, variant = 0, at = \"before\" }", "arena_scroll = [4300, 500, 5600, 1100]", "X_9140.toml:52:16",
         "the boss scene of a stage of the middle family must set no arena scroll rectangle: SceneBoss1 sets [4300, 500, 5600, 1100]"},
        {"X_9140", "relations = \"middle\"", "relations = \"chapter\"", "X_9140.toml:4:13", "relations must be \"story\", \"daily_class\", \"daily_attribute\", \"middle\" or \"late\", not \"chapter\""},
        {"X_9150", "element = 1, variant = 0", "element = 1, variant = 1", "X_9150.toml:50:11", "boss-scene weather must take variant 0, or 1 with wind: found element 1 with variant 1"},
        {"X_9150", "[9, 1500, 1000, 150000]", "[557, 1500, 1000, 150000]", "X_9150.toml:22:3", "a regular monster must bear no chest code: spawn 2 bears 557"},
        {"X_9150", "[691, 1200, 1000, -1]", "[600, 1200, 1000, -1]", "X_9150.toml:36:3", "the second chest's code must be 691, 692, 557, 558 or 1698: found 600"},
        {"X_9150", "[9, 1500, 1000, 150000]", "[9, 1500, 1000, -1]", "X_9150.toml:23:3", "every regular monster must take one fourth value, spawn 2's -1: spawn 3 takes 150000"},
        {"X_9150", "boss_death_bgm = 4", "boss_death_bgm = 2", "X_9150.toml:8:18", "the boss-death BGM must equal the stage BGM: the stage BGM is 4, the boss-death BGM 2"},
        {"X_9150", "boss_trigger = [4500, 800, 5500, 1000]", "boss_trigger = [4500, 850, 5500, 1000]", "X_9150.toml:11:16",
         "the boss-trigger rectangle must be 186 to 647 px high: found 150"},
        {"X_9150", "focus = [4400, 950]", "focus = [4400, 768]", "X_9150.toml:41:9", "the door focus point must lie 0 to 231 px above the boss: found 232"},
        {"X_9150", "effect2 = [5000, 1000]", "effect2 = [5000, 1004]", "X_9150.toml:49:11", "the effect 2 point must lie within 3 px of [5000, 1000]: SceneBoss1 has [5000, 1004]"},
        {"X_9150", "counted = [2, 15]", "counted = [17, 40]", "X_9150.toml:12:11", "the counted range must cover exactly the regular monsters, 2..15: found 17..40"},
        {"X_9150", "[9, 2800, 1000, 150000]", "[9, 2800, 2100, 150000]", "X_9150.toml:35:13",
         "spawn 15 at [2800, 2100] must lie inside the scroll rectangle [0, 0, 6000, 2000]: its y 2100 lies below 2000"},
        // The players stay 300 px off the boss, short of the door, but left of the trigger.
        {"X_9150", "boss_trigger = [4500, 800, 5500, 1000]", "boss_trigger = [4710, 800, 5500, 1000]", "X_9150.toml:47:11",
         "the players must be placed inside the boss-trigger rectangle's x range 4710 to 5500: SceneBoss1 places them at x 4700"},
        {"X_9151", "arena_scroll = [4300, 500, 5600, 1100]", "arena_scroll = [4300, 500, 5000, 1100]", "X_9151.toml:50:16",
         "the arena scroll rectangle [4300, 500, 5000, 1100] must hold the boss-trigger rectangle, the boss, the players and the door focus point: it leaves out the boss-trigger rectangle [4500, 800, 5500, 1000]"},
        {"X_9151", "arena_scroll_at = \"fade\"", "arena_scroll_at = \"before_release\"", "X_9151.toml:50:16", "an arena scroll rectangle must be set under the fade, in a boss scene without weather: SceneBoss1 sets it after the fade"},
    };
    expectCheckCases(fixtureDir("single_boss"), cases);
}

// X_9152 declares both departures the late span knows; each excuses its own relation only, and only
// where the values really depart from it.
TEST(SingleBoss, LateSpanDeparturesAreJudgedByTheirValues) {
    // Without its declaration, a trigger bottom of 1059 puts the boss at 1000 - 1059 = -59,
    // outside -1 to 22. With it, a bottom of 1001 reaches just 1 px below the boss, which is not
    // more than 1, and a top of 1001 leaves the boss's y out. In the same way an effect point at
    // 5003 is 3 px beside the boss, too close to count as a departure. Removing
    // scene_points_off_boss is listed twice because it breaks two relations, and an entry holds
    // one message.
    const CheckCase cases[] = {
        {"X_9152", "\"trigger_reaches_below_boss\", ", "", "X_9152.toml:22:3", "the boss must stand -1 to 22 px below the boss-trigger rectangle's bottom edge y 1059 (negative: above it): found -59"},
        {"X_9152", "5500, 1059]", "5500, 1001]", "X_9152.toml:22:3",
         "the boss-trigger rectangle must reach more than 1 px below the boss and still hold the boss's y, as declared (trigger_reaches_below_boss): its edges stand at y 800 and 1001, the boss at y 1000"},
        {"X_9152", "[4500, 800, 5500, 1059]", "[4500, 1001, 5500, 1259]", "X_9152.toml:22:3", "the boss-trigger rectangle must reach more than 1 px below the boss and still hold the boss's y, as declared (trigger_reaches_below_boss): its edges stand at y 1001 and 1259, the boss at y 1000"},
        {"X_9152", ", \"scene_points_off_boss\"", "", "X_9152.toml:50:9", "the boss focus point's x must lie within 3 px of the boss's x 5000: found x 5129"},
        {"X_9152", ", \"scene_points_off_boss\"", "", "X_9152.toml:51:11", "the effect 2 point must lie within 3 px of [5000, 1000]: SceneBoss1 has [5129, 1000]"},
        {"X_9152", "effect2 = [5129, 1000]", "effect2 = [5129, 999]", "X_9152.toml:51:11",
         "the effect 2 point must stand more than 3 px beside the boss, on its y, as declared (scene_points_off_boss): SceneBoss1 has [5129, 999], the boss stands at [5000, 1000]"},
        {"X_9152", "effect2 = [5129, 1000]", "effect2 = [5003, 1000]", "X_9152.toml:51:11", "the effect 2 point must stand more than 3 px beside the boss, on its y, as declared (scene_points_off_boss): SceneBoss1 has [5003, 1000], the boss stands at [5000, 1000]"},
        // The boss focus still keeps effect 2's x.
        {"X_9152", "focus = [5129, 800]", "focus = [5130, 800]", "X_9152.toml:50:9", "the boss focus point must lie 94 to 300 px straight above the boss: its x 5130 stands off the effect 2 point's x 5129"},
    };
    expectCheckCases(fixtureDir("single_boss"), cases);
}

TEST(SingleBoss, WhatTheLateSpanAllowsKeepsItsStagesClean) {
    // Counterparts to the refusals above: variant 1 passes with element 3, though not with element
    // 1; an effect point 3 px off passes where 4 did not; and a boss-death BGM of its own passes
    // once it is declared. Location and message are left out, since the loop below does not read
    // them.
    const CheckCase cases[] = {
        {"X_9150", "element = 1, variant = 0", "element = 3, variant = 1"},
        {"X_9150", "effect2 = [5000, 1000]", "effect2 = [5000, 1003]"},
        {"X_9150", "boss_facing = 0", "boss_facing = 1\nexceptions = [\"boss_faces_away\"]"},
        {"X_9150", "boss_death_bgm = 4", "boss_death_bgm = 2\nexceptions = [\"boss_death_bgm_apart\"]"},
    };
    for (const auto& c : cases) {
        StageCopies t(fixtureDir("single_boss"));
        t.copy(c.stage, c.stage, c.from, c.to);
        // Reports every problem found, not merely that there was one, together with the edit that
        // led to it.
        for (const auto& d : t.check(c.stage)) ADD_FAILURE() << c.stage << ": " << c.to << ": " << d.str();
    }
}

}  // namespace
}  // namespace ss::test
