// Mission stages and the guild boss battle under our host's mission mode. The rules run on the
// fixtures X_9700 (defense), X_9701 (survivor), X_9702 (burning), X_9703 (star stone) and X_9710
// (guild boss); the committed stages keep their golden traces, playthroughs and checks.
#include <functional>

#include <gtest/gtest.h>

#include "sim/autopilot.hpp"
#include "stage_copies.hpp"
#include "support.hpp"

namespace ss::test {
namespace {

using Lines = std::vector<std::string>;

constexpr const char* kDefense = "X_9700";
constexpr const char* kSurvivor = "X_9701";
constexpr const char* kBurning = "X_9702";
constexpr const char* kStarStone = "X_9703";
constexpr const char* kGuildBoss = "X_9710";
// The survivor fixture's goal zone, as Update asks it.
constexpr const char* kGoalAsked = "Update: Script.CheckRect(2000, 1800, 2100, 2000) -> ";

Catalog& fixturesOf(const std::string& stage) { return fixtures(stage == kGuildBoss ? "guild_boss" : "mission"); }

struct Mission : Started {
    explicit Mission(const std::string& name) : Started(name, fixturesOf(name)) {}
    World& world() { return session.world(); }
    // The opening scene run to its end, which lifts the mission hold.
    void open() {
        session.tick(16);
        session.host().runScenes();
        take();
    }
    void tickFor(double ms, double step = 1000) {
        for (double t = 0; t < ms; t += step) session.tick(step);
    }
};

TEST(Mission, LoadTracesOfEachFamily) {
    for (const char* stage : {"X_3500", "X_3504", "X_3508", "X_3512", "X_700"}) {
        Traced t(stage);
        t.session.start(0);
        expectGolden(std::string(stage) + "_load", t.lines);
    }
}

TEST(Mission, EndScenesOfEachFamily) {
    for (const char* stage : {"X_3500", "X_3504", "X_3508", "X_3512"}) {
        for (int outcome : {MISSION_SUCCESS, TIME_OUT}) {
            Traced t(stage);
            t.session.start(0);
            t.take();
            t.session.mission(outcome);
            t.session.host().runScenes();
            expectGolden(std::string(stage) + (outcome == TIME_OUT ? "_time_out" : "_success"), t.lines);
        }
    }
}

TEST(Mission, EachOutcomeStartsTheSceneOfItsOutcome) {
    const struct {
        std::int64_t outcome;
        const char* scene;
    } cases[] = {{0, "SceneTimeOut"}, {1, "SceneSuccess"}, {2, "SceneTimeOut"}, {-1, "SceneTimeOut"}, {99, "SceneTimeOut"}};
    for (const auto& c : cases) {
        Mission m(kBurning);
        m.session.mission(c.outcome);
        EXPECT_EQ(callsFrom(m.take(), "MissionProcess"), (Lines{"Script.RegisterCore(\"" + std::string(c.scene) + "\", -1)"})) << c.outcome;
    }
    // No state: a second call starts a second end scene.
    Mission m(kStarStone);
    m.session.mission(1);
    m.session.mission(0);
    EXPECT_EQ(callsFrom(m.take(), "MissionProcess"),
              (Lines{"Script.RegisterCore(\"SceneSuccess\", -1)", "Script.RegisterCore(\"SceneTimeOut\", -1)"}));
}

TEST(Mission, OpeningStartsOnTheFirstTickWithTimeOnly) {
    Mission m(kBurning);
    m.session.tick(0);
    EXPECT_FALSE(contains(m.take(), "Update: Script.RegisterCore(\"OpScene\", -1)"));
    m.session.tick(16);
    EXPECT_TRUE(contains(m.take(), "Update: Script.RegisterCore(\"OpScene\", -1)"));
    m.session.tick(16);
    m.session.tick(16);
    EXPECT_FALSE(contains(m.take(), "Update: Script.RegisterCore(\"OpScene\", -1)"));
}

TEST(Mission, ExitWarpAnswerByFamily) {
    const struct {
        const char* stage;
        int answer;
    } cases[] = {{kDefense, 1}, {kSurvivor, 0}, {kBurning, 0}, {kStarStone, 1}, {kGuildBoss, 0}};
    for (const auto& c : cases) {
        Mission m(c.stage);
        m.session.event(SC_EVENT_OBJECT, 0, EXIT_WARP_OBJECT, 0);
        m.session.event(SC_EVENT_OBJECT, 0, 1, 0);
        const Lines lines = m.take();
        EXPECT_TRUE(contains(lines, "EventCall = " + std::to_string(c.answer))) << c.stage;
        EXPECT_EQ(count(lines, "EventCall = 0"), c.answer == 1 ? 1 : 2) << c.stage;
    }
}

TEST(Mission, BossChestDeathByFamily) {
    const struct {
        const char* stage;
        Lines calls;
    } cases[] = {
        {kDefense, {"Script.Log(2)", "Script.SetObjectAction(0, 700, 1, -1)"}},
        {kSurvivor, {"Script.Log(0)", "Script.SetObjectAction(0, 700, 1, -1)"}},
        {kBurning, {"Script.Log(0)", "Script.SetGameFlagAll(-1, 1)", "Script.SetObjectAction(0, 700, 1, -1)"}},
        {kStarStone, {"Script.Log(0)", "Script.SetObjectAction(0, 700, 1, -1)"}},
    };
    for (const auto& c : cases) {
        Mission m(c.stage);
        // Also when the gate already stands open, every time.
        for (int i = 0; i < 2; ++i) {
            m.session.event(SC_EVENT_MON_DIE, 0, 0, 0);
            EXPECT_EQ(callsFrom(m.take(), "EventCall"), c.calls) << c.stage;
        }
        m.session.event(SC_EVENT_MON_DIE, 0, 2, 0);
        EXPECT_EQ(callsFrom(m.take(), "EventCall").size(), 1u) << c.stage << ": a monster's or a chest's death only logs";
    }
}

TEST(Mission, SurvivorGoalDeclaresTheWinOnce) {
    // Any answer but -1 is a player in the goal zone.
    for (int answer : {0, 1, 5}) {
        Mission m(kSurvivor);
        m.session.host().answers().checkRect = answer;
        const std::string asked = kGoalAsked + std::to_string(answer);
        m.session.tick(16);
        // The tick that starts the opening scene asks no goal.
        EXPECT_FALSE(contains(m.take(), asked));
        m.session.host().runScenes();
        m.session.tick(16);
        m.session.tick(16);
        const Lines lines = m.take();
        EXPECT_EQ(count(lines, "Update: Game.StoryTimer(-1)"), 1) << answer;
        EXPECT_EQ(count(lines, "Update: Game.StorySetSuccess(1)"), 1) << answer;
        EXPECT_EQ(count(lines, "MissionProcess(1)"), 1) << answer;
        EXPECT_EQ(count(lines, asked), 1) << answer;
    }
}

TEST(Mission, SurvivorAsksTheGoalOnAZeroTickBeforeTheOpening) {
    Mission m(kSurvivor);
    m.session.tick(0);
    EXPECT_TRUE(contains(m.take(), std::string(kGoalAsked) + "-1"));
}

TEST(Mission, SurvivorReachingTheGoalAfterTheTimeOutWinsNothing) {
    Mission m(kSurvivor);
    m.open();
    m.tickFor(10000);
    Lines lines = m.take();
    EXPECT_EQ(count(lines, "MissionProcess(0)"), 1);
    EXPECT_TRUE(contains(lines, "MissionProcess: Script.RegisterCore(\"SceneTimeOut\", -1)"));
    m.session.host().answers().checkRect = 3;
    m.session.tick(16);
    m.session.tick(16);
    lines = m.take();
    // The stage keeps its calls; the host reports no second outcome.
    EXPECT_EQ(count(lines, "Update: Game.StorySetSuccess(1)"), 1);
    EXPECT_FALSE(contains(lines, "MissionProcess(1)"));
}

TEST(Mission, TheHoldKeepsTheCountdownStill) {
    // The survivor countdown starts in Load, before Load2 holds the mission; the host ticks on
    // without the stage's Update.
    Mission m(kSurvivor);
    SimHost& h = m.session.host();
    auto ticks = [&](int n) {
        std::optional<std::int64_t> outcome;
        for (int i = 0; i < n && !outcome; ++i) {
            h.tick(1000, [] {});
            outcome = h.takeMissionOutcome();
        }
        return outcome;
    };
    EXPECT_FALSE(ticks(200));
    h.Hold(0);
    EXPECT_FALSE(ticks(9));
    EXPECT_EQ(ticks(1), TIME_OUT);
    // Reported once.
    EXPECT_FALSE(ticks(10));
}

TEST(Mission, HostJudgesKillsStonesAndTheZone) {
    // Burning: the kill that meets the quota wins, reported right after its event.
    Mission burning(kBurning);
    burning.open();
    burning.session.event(SC_EVENT_MON_DIE, 0, 1, 0);
    burning.session.event(SC_EVENT_MON_DIE, 0, 1, 0);  // the same monster counts once
    burning.session.event(SC_EVENT_MON_DIE, 0, 3, 0);  // a treasure chest is no burning monster
    EXPECT_FALSE(burning.world().mission.outcome);
    burning.session.event(SC_EVENT_MON_DIE, 0, 2, 0);
    EXPECT_EQ(burning.world().mission.outcome, MISSION_SUCCESS);

    // Star stones: collecting the quota wins.
    Mission star(kStarStone);
    star.open();
    for (int i = 0; i < 2; ++i) {
        star.world().players = star.world().stones[static_cast<std::size_t>(i)].pos;
        star.session.tick(16);
    }
    EXPECT_EQ(star.world().mission.outcome, MISSION_SUCCESS);

    // Defense: as many waves in the zone as the monster count fail the mission; the failure ends
    // as a time-out does. Wave 2 walks 500 ms, wave 1 1000 ms.
    Mission defense(kDefense);
    defense.open();
    defense.tickFor(900, 100);
    EXPECT_FALSE(defense.world().mission.outcome);
    defense.tickFor(200, 100);
    EXPECT_EQ(defense.world().mission.outcome, kMissionFailed);
    EXPECT_TRUE(contains(defense.take(), "MissionProcess: Script.RegisterCore(\"SceneTimeOut\", -1)"));
    // Every wave dead before that wins.
    Mission won(kDefense);
    won.open();
    won.session.event(SC_EVENT_MON_DIE, 0, 2, 0);
    won.tickFor(800, 100);
    won.session.event(SC_EVENT_MON_DIE, 0, 1, 0);
    EXPECT_EQ(won.world().mission.outcome, MISSION_SUCCESS);
}

TEST(GuildBoss, TheBossSceneStartsTheCountdownAndLiftsTheHold) {
    Traced t("X_700");
    t.session.host().startScene("SceneBoss1");
    t.session.host().runScenes();
    expectGolden("X_700_SceneBoss1", t.lines);
}

TEST(GuildBoss, TheExitFollowsEachTimeOutAfterMoreThan6000Ms) {
    Mission m(kGuildBoss);
    m.session.tick(16);
    m.session.mission(TIME_OUT);
    for (int i = 0; i < 6; ++i) m.session.tick(1000);
    EXPECT_FALSE(contains(m.take(), "Update: Script.WarpAction(-1)"));
    m.session.tick(1000);
    EXPECT_EQ(count(m.take(), "Update: Script.WarpAction(-1)"), 1);
    m.session.tick(1000);
    EXPECT_FALSE(contains(m.take(), "Update: Script.WarpAction(-1)"));
    // A second time-out waits its own time, not the sum kept from the first.
    m.session.mission(TIME_OUT);
    m.session.tick(1000);
    EXPECT_FALSE(contains(m.take(), "Update: Script.WarpAction(-1)"));
    for (int i = 0; i < 6; ++i) m.session.tick(1000);
    EXPECT_EQ(count(m.take(), "Update: Script.WarpAction(-1)"), 1);
    // Other outcomes change nothing.
    m.session.mission(1);
    m.session.mission(5);
    for (int i = 0; i < 10; ++i) m.session.tick(1000);
    EXPECT_FALSE(contains(m.take(), "Update: Script.WarpAction(-1)"));
}

TEST(GuildBoss, ABossDeathAfterTheTimeOutWinsNothing) {
    Mission m(kGuildBoss);
    m.session.host().answers().checkRectAll = 1;
    m.session.tick(16);
    m.session.tick(16);
    m.session.host().runScenes();
    m.tickFor(10000);
    EXPECT_EQ(m.world().mission.outcome, TIME_OUT);
    m.take();
    m.session.event(SC_EVENT_MON_DIE, 0, 0, 0);
    EXPECT_EQ(callsFrom(m.take(), "EventCall"),
              (Lines{"Script.Log(0)", "Script.SetBossHPBar(0, 0)", "Game.StoryTimer(-1)", "Game.StorySetSuccess(1)"}));
    for (int i = 0; i < 7; ++i) m.session.tick(1000);
    const Lines lines = m.take();
    EXPECT_FALSE(contains(lines, "MissionProcess(1)"));
    EXPECT_EQ(count(lines, "Update: Script.WarpAction(-1)"), 1);
}

TEST(GuildBoss, TheBossDyingInTimeWins) {
    Mission m(kGuildBoss);
    m.session.tick(16);
    m.session.event(SC_EVENT_MON_DIE, 0, 0, 0);
    EXPECT_TRUE(contains(m.take(), "MissionProcess(1)"));
    EXPECT_EQ(m.world().mission.outcome, MISSION_SUCCESS);
}

TEST(Mission, PlayReachesTheSuccessOrTheTimeOutEnd) {
    for (const char* stage : {"X_3502", "X_3505", "X_3510", "X_3515", "X_700"}) {
        PlayOptions opt;
        EXPECT_TRUE(play(catalog().get(stage), opt, [](const std::string&) {}).reachedEnd) << stage;
        opt.timeOut = true;
        const PlayResult r = play(catalog().get(stage), opt, [](const std::string&) {});
        EXPECT_TRUE(r.reachedEnd) << stage << ": " << r.summary;
    }
    PlayOptions opt;
    opt.timeOut = true;
    EXPECT_FALSE(play(catalog().get("X_1015"), opt, [](const std::string&) {}).reachedEnd);
}

TEST(Mission, CheckRelations) {
    const CheckCase cases[] = {
        {"X_3513", "[686, 5807, 18504, -1]", "[686, 5857, 18504, -1]", "X_3513.toml:119:3", "40 to 130 px beside it"},
        {"X_3514", "exceptions = [\"chest_codes_swapped\"]\n", "", "X_3514.toml:130:3", "treasure chest 2 (spawn 2) has code 683"},
        {"X_3509", "kill_quota = 25", "kill_quota = 24", "X_3509.toml:12:14", "exactly as many burning monsters"},
        {"X_3500", "wave_facings = [1, 1, 1, 1, 1, 1]", "wave_facings = [1, 1, 0, 1, 1, 1]", "X_3500.toml:13:23", "spawn 3: a wave stands beside the defense zone"},
        {"X_3512", "[903, 14666]", "[9300, 14000]", "X_3512.toml:13:3", "star stone 1 lies inside the play area and outside the reward room"},
        {"X_3504", "[398, 13180, 16903, -1]", "[397, 13180, 16903, -1]", "X_3504.toml:26:3", "spawn 0 is the boss chest, code 398"},
        {"X_3504", "NPC.SetPosAllPlayer(12960, 16903, 1)", "NPC.SetPosAllPlayer(12960, 16903, 0)", "SceneSuccess.scene:1:1", "faces the boss chest", "SceneSuccess.scene"},
        {"X_3504", "NPC.SetPosAllPlayer(12960, 16903, 1)", "NPC.SetPosAllPlayer(13100, 16903, 1)", "SceneSuccess.scene:1:1", "110 to 321 px beside it", "SceneSuccess.scene"},
        {"X_3508", "Script.SetObjectAction(200, 22, 0, 1)", "Script.SetObjectAction(200, 23, 0, 1)", "SceneSuccess.scene:1:1",
         "releases spawn 0 and then each treasure chest", "SceneSuccess.scene"},
        {"X_3512", "Script.FadeOut()", "Script.FadeOut()\nScript.SetObjectAction(200, 0, 0, 1)", "SceneTimeOut.scene:1:1", "SceneTimeOut releases no spawn",
         "SceneTimeOut.scene"},
        {"X_3501", "Script.SetObjectAction(200, 6, 1, 0)\n", "", "SceneSuccess.scene:1:1", "holds every wave", "SceneSuccess.scene"},
        {"X_3509", "Script.SetScrollRect(4562, 8749, 10865, 12123)\n", "", "SceneTimeOut.scene:1:1", "sets the play area again", "SceneTimeOut.scene"},
        {"X_700", "countdown = 180000\n", "", "X_700.toml:24:1", "SceneBoss1 must start the mission countdown (countdown = ms): it starts none"},
        {"X_21001", "second_start = [4413, 8136, 0]", "second_start = [4413, 8100, 0]", "X_21001.toml:5:23", "the second start's y, the start's, must be 8136: found 8100"},
    };
    expectCheckCases(STAGESCRIPT_SOURCE_SCRIPTS, cases);
}

// ---- the mission record: set up once, held, counted down

TEST(Mission, ASecondGameInitChangesNothing) {
    // As a scene would call it: in every form, during the hold, and once the mission is won.
    const std::function<void(SimHost&)> seconds[] = {
        [](SimHost& h) { h.Init(MISSION_BURNING, 0, 595, 1, 1000); },
        [](SimHost& h) { h.Init(MISSION_SCRIPTED); },
        [](SimHost& h) { h.Init(MISSION_DEFENSE, 0, 0, 10, 10, 1, 1000); },
    };
    for (const auto& second : seconds) {
        Mission m(kBurning);
        SimHost& h = m.session.host();
        Lines notes;
        h.setTimeline([&](const std::string& l) { notes.push_back(l); });
        second(h);
        const Lines calls = m.take();
        // Recorded as it came.
        EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& l) { return l.find("Game.Init(") != std::string::npos; }), 1);
        EXPECT_TRUE(contains(notes, "burning mission set up already: Game.Init ignored"));
        EXPECT_TRUE(m.world().mission.held);
        EXPECT_EQ(m.world().missionLeftMs, 10000);
        // The first mission's quota of two still counts; the time it gave is still all there.
        m.session.event(SC_EVENT_MON_DIE, 0, 1, 0);
        h.tick(5000, [] {});
        EXPECT_FALSE(m.world().mission.outcome);
        m.session.event(SC_EVENT_MON_DIE, 0, 2, 0);
        EXPECT_EQ(m.world().mission.outcome, MISSION_SUCCESS);
        second(h);
        m.session.tick(16);
        EXPECT_EQ(count(m.lines, "MissionProcess(1)"), 1);
    }
}

TEST(Mission, AGameInitInAnEndSceneOrTheOpeningIsPlayedThrough) {
    // The calls scenes make are recorded as they stand; the playthrough still reaches each end once.
    const struct {
        const char* scene;
        const char* before;
        bool timeOut;
    } cases[] = {{"OpScene.scene", "Game.Hold(0)", true}, {"OpScene.scene", "Game.Hold(0)", false},
                 {"SceneSuccess.scene", "Script.End()", false}};
    for (const auto& c : cases) {
        StageCopies t(fixtureDir("mission"));
        t.copy(kBurning, kBurning);
        t.edit(kBurning, c.before, "Game.Init(1, 0, 595, 1, 1000)\n" + std::string(c.before), c.scene);
        Catalog copies(templateRegistry(), t.dir());
        PlayOptions opt;
        opt.timeOut = c.timeOut;
        opt.trace = true;
        Lines lines;
        const PlayResult r = play(copies.get(kBurning), opt, [&](const std::string& l) { lines.push_back(l); });
        EXPECT_TRUE(r.reachedEnd) << c.scene << ": " << r.summary;
        EXPECT_EQ(count(lines, c.timeOut ? "MissionProcess(0)" : "MissionProcess(1)"), 1) << c.scene;
        // The mission's own 10000 ms, not the second call's 1000, from the hold's end.
        if (c.timeOut) {
            EXPECT_NE(r.summary.find("the mission time ran out at 10"), std::string::npos) << r.summary;
        }
    }
}

TEST(Mission, CheckReportsAGameInitInAnySceneAtItsCall) {
    const struct {
        std::string dir;
        const char* stage;
        const char* file;
        const char* from;
        const char* to;
        int line, column;
    } cases[] = {
        {fixtureDir("mission"), kBurning, "OpScene.scene", "Game.Hold(0)", "Game.Init(1, 0, 595, 2, 10000)\nGame.Hold(0)", 5, 1},
        {fixtureDir("mission"), kSurvivor, "SceneSuccess.scene", "Script.End()", "Game.Init(7)\nScript.End()", 14, 1},
        // A stage that runs no mission, inside a story gate.
        {STAGESCRIPT_SOURCE_SCRIPTS, "X_1000", "DoorScene1.scene", "  Script.SetFocus(-1)\n  Script.PlaySound",
         "  Game.Init(7)\n  Script.SetFocus(-1)\n  Script.PlaySound", 8, 3},
    };
    for (const auto& c : cases) {
        StageCopies t(c.dir);
        t.copy(c.stage, c.stage);
        ASSERT_TRUE(t.check(c.stage).empty()) << c.stage;
        t.edit(c.stage, c.from, c.to, c.file);
        const Problems p = t.check(c.stage);
        ASSERT_EQ(p.size(), 1u) << c.stage;
        EXPECT_NE(p[0].message.find("Game.Init sets the mission up once, in Load"), std::string::npos) << p[0].str();
        EXPECT_TRUE(p[0].file.ends_with(std::string(c.stage) + "/" + c.file)) << p[0].str();
        EXPECT_EQ(p[0].line, c.line) << p[0].str();
        EXPECT_EQ(p[0].column, c.column) << p[0].str();
    }
}

TEST(Mission, StarStonesCountWhileHeld) {
    Mission m(kStarStone);
    for (int i = 0; i < 2; ++i) {
        m.world().players = m.world().stones[static_cast<std::size_t>(i)].pos;
        // The opening scene's briefing still shows: the hold is not lifted yet.
        m.session.tick(16);
        EXPECT_TRUE(m.world().mission.held);
    }
    EXPECT_EQ(m.world().stonesCollected, 2);
    EXPECT_EQ(count(m.take(), "MissionProcess(1)"), 1);
}

TEST(Mission, AHeldCountdownKeepsEveryMillisecond) {
    // The host ticks on without the stage's Update, so nothing lifts the hold but the test.
    const struct {
        const char* stage;
        std::int64_t timeMs;
    } cases[] = {{kDefense, 60000}, {kSurvivor, 10000}, {kBurning, 10000}, {kStarStone, 10000}};
    for (const auto& c : cases) {
        for (double held : {1e21, 1e22, 1e300}) {
            Mission m(c.stage);
            SimHost& h = m.session.host();
            h.tick(held, [] {});
            h.tick(held, [] {});
            EXPECT_FALSE(h.takeMissionOutcome()) << c.stage << " " << held;
            EXPECT_EQ(m.world().missionLeftMs, c.timeMs) << c.stage << " " << held;
            h.Hold(0);
            h.tick(static_cast<double>(c.timeMs - 1), [] {});
            EXPECT_FALSE(h.takeMissionOutcome()) << c.stage;
            EXPECT_EQ(m.world().missionLeftMs, 1) << c.stage;
            h.tick(1, [] {});
            EXPECT_EQ(h.takeMissionOutcome(), TIME_OUT) << c.stage;
        }
    }
}

TEST(Mission, TheMissionTimeRunsOutOnTheTickThatBringsItTo0) {
    // 10000 ms, unheld, in ticks of one length; ticks of no time or less count nothing.
    const struct {
        double tickMs;
        int ticks;
    } cases[] = {{16, 625}, {3, 3334}, {0.5, 20000}, {10000, 1}, {1e22, 1}};
    for (const auto& c : cases) {
        Mission m(kBurning);
        SimHost& h = m.session.host();
        h.Hold(0);
        h.tick(0, [] {});
        h.tick(-1e22, [] {});
        int ticks = 0;
        std::optional<std::int64_t> outcome;
        while (!outcome && ticks < 100000) {
            h.tick(c.tickMs, [] {});
            ++ticks;
            outcome = h.takeMissionOutcome();
        }
        EXPECT_EQ(ticks, c.ticks) << c.tickMs;
        EXPECT_EQ(outcome, TIME_OUT) << c.tickMs;
    }
}

TEST(Mission, ATickCountsForACountdownThatRanWhenTheTickBegan) {
    // The survivor countdown runs, held, from Load: the tick whose scene step lifts the hold
    // counts. The guild boss's starts in a scene step: that tick does not. Both are 10000 ms.
    const struct {
        const char* stage;
        const char* step;
        long long ticksAfter;
    } cases[] = {{kSurvivor, "OpScene: Game.Hold(0)", 624}, {kGuildBoss, "SceneBoss1: Game.StoryTimer(10000)", 625}};
    for (const auto& c : cases) {
        Mission m(c.stage);
        m.session.host().answers().checkRectAll = 1;
        long long stepTick = -1, outTick = -1;
        for (long long t = 1; t <= 5000 && outTick < 0; ++t) {
            m.session.tick(16);
            const Lines lines = m.take();
            if (contains(lines, c.step)) stepTick = t;
            if (contains(lines, "MissionProcess(0)")) outTick = t;
        }
        ASSERT_GT(stepTick, 0) << c.stage;
        EXPECT_EQ(outTick - stepTick, c.ticksAfter) << c.stage;
    }
}

TEST(Mission, AWinDuringTheHoldPlaysTheSuccessSceneBeforeTheOpening) {
    const struct {
        const char* stage;
        std::function<void(Mission&)> win;
    } cases[] = {
        {kBurning,
         [](Mission& m) {
             m.session.event(SC_EVENT_MON_DIE, 0, 1, 0);
             m.session.event(SC_EVENT_MON_DIE, 0, 2, 0);
         }},
        {kSurvivor,
         [](Mission& m) {
             m.session.host().answers().checkRect = 0;
             m.session.tick(0);
         }},
    };
    for (const auto& c : cases) {
        Mission m(c.stage);
        Lines notes;
        m.session.host().setTimeline([&](const std::string& l) { notes.push_back(l); });
        c.win(m);
        m.session.tick(16);
        m.session.host().runScenes();
        Lines started;
        for (const auto& l : notes)
            if (l.starts_with("scene ") && l.ends_with(" started")) started.push_back(l);
        EXPECT_EQ(started, (Lines{"scene SceneSuccess started", "scene OpScene started"})) << c.stage;
        EXPECT_EQ(count(m.lines, "MissionProcess(1)"), 1) << c.stage;
    }
}

// ---- one row per mission code

TEST(Mission, ACodeWithoutItsRowEndsOnlyByItsTime) {
    // A mission code our host has no row for, or one given in another Game.Init than its own.
    const struct {
        std::function<void(SimHost&)> init;
        const char* note;
        bool timed;
    } cases[] = {
        {[](SimHost& h) { h.Init(3, 0, 1, 2, 1000); }, "mission of code 3: no mission our host judges; only its time can run out", true},
        {[](SimHost& h) { h.Init(MISSION_SCRIPTED, 0, 1, 2, 1000); }, "mission of code 7: no mission our host judges; only its time can run out",
         true},
        {[](SimHost& h) { h.Init(MISSION_DEFENSE); }, "mission of code 6: no mission our host judges; only its time can run out", false},
        {[](SimHost& h) { h.Init(MISSION_BURNING, 0, 0, 10, 10, 1, 1000); }, "mission of code 1: no mission our host judges; only its time can run out",
         true},
    };
    for (const auto& c : cases) {
        // A stage that sets up no mission of its own.
        SimHost h(fixtures("single_boss").get("X_9100"));
        Lines notes;
        h.setTimeline([&](const std::string& l) { notes.push_back(l); });
        c.init(h);
        EXPECT_TRUE(contains(notes, c.note)) << c.note;
        h.StorySetSuccess(1);
        EXPECT_FALSE(h.dueOutcome()) << c.note;
        h.tick(1000, [] {});
        EXPECT_EQ(h.takeMissionOutcome(), c.timed ? std::optional<std::int64_t>(TIME_OUT) : std::nullopt) << c.note;
    }
}

TEST(Mission, CheckFamilyKeys) {
    const CheckCase cases[] = {
        {"X_9703", "stone_quota = 2", "stone_quota = 2\ngoal = [1, 2, 3, 4]", "X_9703.toml:12:8", "goal belongs to another mission family than star_stone"},
        {"X_9702", "kill_quota = 2\n", "", "X_9702.toml:1:1", "missing key 'kill_quota', which every burning mission has"},
        {"X_9701", "goal = [2000, 1800, 2100, 2000]\n", "", "X_9701.toml:1:1", "missing key 'goal', which every survivor mission has"},
        {"X_9700", "zone = [1100, 1900, 1200, 2000]\n", "", "X_9700.toml:1:1", "missing key 'zone', which every defense mission has"},
    };
    expectCheckCases(fixtureDir("mission"), cases);
}

}  // namespace
}  // namespace ss::test
