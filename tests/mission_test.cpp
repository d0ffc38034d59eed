// Mission stages and the guild boss battle under our host's mission mode. The rules run on the
// fixtures X_9700 (defense), X_9701 (survivor), X_9702 (burning), X_9703 (star stone), X_9704 (star
// stone of level 2, with a third treasure chest) and X_9710 (guild boss); the committed stages
// keep their golden traces, playthroughs and checks.
#include <functional>

#include <gtest/gtest.h>

#include "sim/autopilot.hpp"
#include "stage_copies.hpp"
#include "support.hpp"

namespace ss::test {
namespace {

using Lines = std::vector<std::string>;

// The tests lean on this fixture's numbers. Spawns 1 and 2 are its waves: wave 1 starts at x 600
// and walks 1000 ms to the zone, wave 2 starts at x 1800 and walks 500 ms. The mission time is
// 60000 ms. A change to any of them moves the expected results below.
constexpr const char* kDefense = "X_9700";
// Its goal zone and its 10000 ms of mission time are written out again in the tests, so the
// fixture and the tests have to change together.
constexpr const char* kSurvivor = "X_9701";
// Spawn 0 is the boss chest, 1 and 2 are the burning monsters, 3 and 4 the treasure chests. The
// kill quota is 2 and the time 10000 ms, which is why the events below pass these spawn numbers.
constexpr const char* kBurning = "X_9702";
// Three stones are placed and two make the quota, so collecting the first two wins with one still
// lying there. The stage has no monsters: its treasure chests begin at spawn 1.
constexpr const char* kStarStone = "X_9703";
// Its countdown is not running from Load: the scene SceneBoss1 starts it, with 10000 ms. A test
// that needs the time to run out has to bring that scene about first.
constexpr const char* kGuildBoss = "X_9710";
// The survivor fixture's goal zone, as Update asks it.
constexpr const char* kGoalAsked = "Update: Script.CheckRect(2000, 1800, 2100, 2000) -> ";

// The guild boss fixture lies in a directory of its own, so the stage name picks the catalog. Any
// other name is looked up in the mission fixtures; a new fixture kept elsewhere needs a case here.
Catalog& fixturesOf(const std::string& stage) { return fixtures(stage == kGuildBoss ? "guild_boss" : "mission"); }

struct Mission : Started {
    explicit Mission(const std::string& name) : Started(name, fixturesOf(name)) {}
    World& world() { return session.world(); }
    // The opening scene run to its end, which lifts the mission hold.
    void open() {
        // A tick with time in it is needed, since a tick of 0 ms does not start the opening scene.
        // runScenes then plays the scene to its end, and take() drops the lines so far, so that
        // the next take() shows just what the test itself causes.
        session.tick(16);
        session.host().runScenes();
        take();
    }
    void tickFor(double ms, double step = 1000) {
        // Ticks whole steps until at least ms have passed: 900 by 100 gives 9 ticks. A step that
        // does not divide ms overshoots, so 250 by 100 would tick 3 times, 300 ms in all.
        for (double t = 0; t < ms; t += step) session.tick(step);
    }
};

TEST(Mission, LoadTracesOfEachFamily) {
    // One stage of each of the four mission families and the guild boss stage, so that a change in
    // what a family's Load calls shows up in a golden trace.
    for (const char* stage : {"X_3500", "X_3504", "X_3508", "X_3512", "X_700"}) {
        Traced t(stage);
        t.session.start(0);
        expectGolden(std::string(stage) + "_load", t.lines);
    }
}

TEST(Mission, EndScenesOfEachFamily) {
    // Each family's end is traced for both outcomes, in a fresh session each time, since a second
    // outcome in the same session would start a second end scene.
    for (const char* stage : {"X_3500", "X_3504", "X_3508", "X_3512"}) {
        for (int outcome : {MISSION_SUCCESS, TIME_OUT}) {
            Traced t(stage);
            t.session.start(0);
            // Drops the lines of Load, which have their own golden trace, so that this one begins
            // with the outcome.
            t.take();
            t.session.mission(outcome);
            t.session.host().runScenes();
            expectGolden(std::string(stage) + (outcome == TIME_OUT ? "_time_out" : "_success"), t.lines);
        }
    }
}

// Only outcome 1 leads to the success scene. The time-out scene is the fallback for anything else,
// so an unknown code such as 99 or -1 still ends the mission with a scene instead of leaving it
// open.
TEST(Mission, EachOutcomeStartsTheSceneOfItsOutcome) {
    const struct {
        std::int64_t outcome;
        const char* scene;
    } cases[] = {{0, "SceneTimeOut"}, {1, "SceneSuccess"}, {2, "SceneTimeOut"}, {-1, "SceneTimeOut"}, {99, "SceneTimeOut"}};
    for (const auto& c : cases) {
        Mission m(kBurning);
        m.session.mission(c.outcome);
        // The whole list is compared, not just searched, so an extra call from MissionProcess
        // fails the test as well as a wrong scene.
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
    // A tick of 0 ms must not use up the start of the opening: the 16 ms tick after it still has
    // to register the scene.
    m.session.tick(0);
    EXPECT_FALSE(contains(m.take(), "Update: Script.RegisterCore(\"OpScene\", -1)"));
    m.session.tick(16);
    EXPECT_TRUE(contains(m.take(), "Update: Script.RegisterCore(\"OpScene\", -1)"));
    // Two more ticks show that the start happens once. Were it repeated, the briefing would be
    // queued again on each Update.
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
        // Two objects are touched, the exit warp and object 1. The second is the control: its
        // answer has to be 0 whatever the family says about the exit.
        m.session.event(SC_EVENT_OBJECT, 0, EXIT_WARP_OBJECT, 0);
        m.session.event(SC_EVENT_OBJECT, 0, 1, 0);
        const Lines lines = m.take();
        EXPECT_TRUE(contains(lines, "EventCall = " + std::to_string(c.answer))) << c.stage;
        // The count tells the two events apart. Where the exit answers 1, the single 0 comes from
        // object 1; where it answers 0, both events give a 0, which makes 2.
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
            // The third argument is the spawn that died, and spawn 0 is the boss chest. Its death
            // opens gate 700 (action 1), and the burning family also sets the game flag before
            // that; the expected lists fix this order.
            m.session.event(SC_EVENT_MON_DIE, 0, 0, 0);
            EXPECT_EQ(callsFrom(m.take(), "EventCall"), c.calls) << c.stage;
        }
        // Spawn 2 is a wave, a monster or a treasure chest depending on the fixture. One call is
        // left, the log, so the gate must not react to it.
        m.session.event(SC_EVENT_MON_DIE, 0, 2, 0);
        EXPECT_EQ(callsFrom(m.take(), "EventCall").size(), 1u) << c.stage << ": a monster's or a chest's death only logs";
    }
}

TEST(Mission, SurvivorGoalDeclaresTheWinOnce) {
    // Any answer but -1 is a player in the goal zone.
    for (int answer : {0, 1, 5}) {
        Mission m(kSurvivor);
        // Sets what the host answers to the stage's CheckRect. The answer 0 is the case to watch:
        // it means a player is inside, so the stage must compare with -1 and not test for true or
        // false.
        m.session.host().answers().checkRect = answer;
        const std::string asked = kGoalAsked + std::to_string(answer);
        // This tick starts the opening and goes no further in Update, so the goal is not asked
        // although a player already stands in it.
        m.session.tick(16);
        // The tick that starts the opening scene asks no goal.
        EXPECT_FALSE(contains(m.take(), asked));
        m.session.host().runScenes();
        // The first of these ticks finds the player in the goal and declares the win. The second
        // must do nothing: after the win the stage neither asks the rectangle again nor stops the
        // timer or reports success twice, hence the counts of 1.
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
    // With 0 ms the opening does not start, so Update falls through to the goal question. The
    // answer -1 means that no player is inside. The stage can therefore be won before its opening
    // has been shown.
    m.session.tick(0);
    EXPECT_TRUE(contains(m.take(), std::string(kGoalAsked) + "-1"));
}

// Both corners belong to the zone: (2000, 1800) and (2100, 2000) answer 0, while x 1999 and y
// 2001, one pixel past an edge, answer -1.
TEST(Mission, CheckRectAnswersThePlayersInsideUntilTheyAreTakenOut) {
    // The survivor fixture's goal zone, (2000, 1800) to (2100, 2000), without foot slack.
    const struct {
        int x, y;
        bool takenOut;
        int answer;
    } cases[] = {{2050, 1900, false, 0}, {2000, 1800, false, 0}, {2100, 2000, false, 0}, {2050, 2001, false, -1},
                 {1999, 1900, false, -1}, {2050, 1900, true, -1}};
    for (const auto& c : cases) {
        Mission m(kSurvivor);
        SimHost& h = m.session.host();
        h.world().players = {c.x, c.y};
        // WarpAction(-1) takes the players out of the stage. Their position stays at (2050, 1900),
        // inside the zone, yet CheckRect has to answer -1, so position alone does not decide it.
        if (c.takenOut) h.WarpAction(-1);
        EXPECT_EQ(h.CheckRect(2000, 1800, 2100, 2000), c.answer) << c.x << ", " << c.y << (c.takenOut ? ", taken out" : "");
    }
}

TEST(Mission, SurvivorReachingTheGoalAfterTheTimeOutWinsNothing) {
    Mission m(kSurvivor);
    Lines notes;
    // The timeline carries the host's own notes, apart from the traced calls in take(). It is set
    // before the mission ends, so that the note about the ignored win is caught.
    m.session.host().setTimeline([&](const std::string& l) { notes.push_back(l); });
    m.open();
    // Ten ticks of 1000 ms use up the fixture's 10000 ms exactly, and the tenth brings the
    // time-out.
    m.tickFor(10000);
    Lines lines = m.take();
    EXPECT_EQ(count(lines, "MissionProcess(0)"), 1);
    EXPECT_TRUE(contains(lines, "MissionProcess: Script.RegisterCore(\"SceneTimeOut\", -1)"));
    // From here on the stage sees a player in the goal. The stage does not know that the mission
    // is over, so it still declares the win, once; the host is what turns it down.
    m.session.host().answers().checkRect = 3;
    m.session.tick(16);
    m.session.tick(16);
    lines = m.take();
    // The stage keeps its calls; the host notes the win and reports no second outcome.
    EXPECT_EQ(count(lines, "Update: Game.StorySetSuccess(1)"), 1);
    EXPECT_FALSE(contains(lines, "MissionProcess(1)"));
    EXPECT_EQ(count(notes, "mission already ended: the win is ignored"), 1);
    // An ignored win must leave no mark in the mission record either, or a later judgement could
    // take it for a real one.
    EXPECT_FALSE(m.world().mission.successDeclared);
}

TEST(Mission, TheHoldKeepsTheCountdownStill) {
    // The survivor countdown starts in Load, before Load2 holds the mission; the host ticks on
    // without the stage's Update.
    Mission m(kSurvivor);
    SimHost& h = m.session.host();
    // Ticks up to n seconds and stops at the first outcome. takeMissionOutcome hands an outcome
    // over once and is empty afterwards, so the value is kept here instead of being asked for
    // twice.
    auto ticks = [&](int n) {
        std::optional<std::int64_t> outcome;
        for (int i = 0; i < n && !outcome; ++i) {
            h.tick(1000, [] {});
            outcome = h.takeMissionOutcome();
        }
        return outcome;
    };
    // 200 seconds pass under the hold, twenty times the mission's 10000 ms, and nothing may run
    // out.
    EXPECT_FALSE(ticks(200));
    h.Hold(0);
    // After the hold is lifted the full 10000 ms are still there: nine ticks of 1000 ms leave one
    // second, and the tenth ends the mission.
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
    // Three deaths have been reported but the count stands at 1 of 2: the repeated spawn 1 and the
    // chest, spawn 3, added nothing.
    EXPECT_FALSE(burning.world().mission.outcome);
    burning.session.event(SC_EVENT_MON_DIE, 0, 2, 0);
    EXPECT_EQ(burning.world().mission.outcome, MISSION_SUCCESS);

    // Star stones: collecting the quota wins.
    Mission star(kStarStone);
    star.open();
    for (int i = 0; i < 2; ++i) {
        // A stone is collected by the players standing on it when the host ticks, so they are
        // moved first and the tick follows. The stones are taken one per tick.
        star.world().players = star.world().stones[static_cast<std::size_t>(i)].pos;
        star.session.tick(16);
    }
    EXPECT_EQ(star.world().mission.outcome, MISSION_SUCCESS);

    // Defense: as many waves in the zone as the monster count fail the mission; the failure ends
    // as a time-out does. Wave 2 walks 500 ms, wave 1 1000 ms.
    Mission defense(kDefense);
    defense.open();
    // At 900 ms wave 2 has arrived (500 ms) and wave 1 is still 100 ms away, so one wave of two is
    // in the zone. The 200 ms that follow bring wave 1 in and fail the mission.
    defense.tickFor(900, 100);
    EXPECT_FALSE(defense.world().mission.outcome);
    defense.tickFor(200, 100);
    EXPECT_EQ(defense.world().mission.outcome, kMissionFailed);
    EXPECT_TRUE(contains(defense.take(), "MissionProcess: Script.RegisterCore(\"SceneTimeOut\", -1)"));
    // Every wave dead before that wins.
    Mission won(kDefense);
    won.open();
    // Wave 2 dies before it has walked at all, wave 1 at 800 of its 1000 ms. Neither reaches the
    // zone, so the second death wins.
    won.session.event(SC_EVENT_MON_DIE, 0, 2, 0);
    won.tickFor(800, 100);
    won.session.event(SC_EVENT_MON_DIE, 0, 1, 0);
    EXPECT_EQ(won.world().mission.outcome, MISSION_SUCCESS);
}

TEST(GuildBoss, TheBossSceneStartsTheCountdownAndLiftsTheHold) {
    Traced t("X_700");
    // The scene is started by name, with no session.start before it. The golden trace thus pins
    // the scene's own calls, the countdown and the lifted hold, apart from whatever leads up to it
    // in play.
    t.session.host().startScene("SceneBoss1");
    t.session.host().runScenes();
    expectGolden("X_700_SceneBoss1", t.lines);
}

TEST(GuildBoss, TheExitFollowsEachTimeOutAfterMoreThan6000Ms) {
    Mission m(kGuildBoss);
    m.session.tick(16);
    m.session.mission(TIME_OUT);
    // Six ticks make exactly 6000 ms, which is not yet more than 6000, so the exit must wait for
    // the seventh.
    for (int i = 0; i < 6; ++i) m.session.tick(1000);
    EXPECT_FALSE(contains(m.take(), "Update: Script.WarpAction(-1)"));
    m.session.tick(1000);
    EXPECT_EQ(count(m.take(), "Update: Script.WarpAction(-1)"), 1);
    // One tick further on the warp must not come again: the wait ends with the one exit it causes.
    m.session.tick(1000);
    EXPECT_FALSE(contains(m.take(), "Update: Script.WarpAction(-1)"));
    // A second time-out waits its own time, not the sum kept from the first.
    m.session.mission(TIME_OUT);
    // If the first wait's 7000 ms were still in the sum, this one second would already be past the
    // limit and warp the players at once. With a fresh sum the exit again comes at the seventh
    // tick, at 7000 ms.
    m.session.tick(1000);
    EXPECT_FALSE(contains(m.take(), "Update: Script.WarpAction(-1)"));
    for (int i = 0; i < 6; ++i) m.session.tick(1000);
    EXPECT_EQ(count(m.take(), "Update: Script.WarpAction(-1)"), 1);
    // Other outcomes change nothing.
    m.session.mission(1);
    m.session.mission(5);
    // Ten seconds are well beyond the wait, so an outcome that wrongly started it would show here.
    for (int i = 0; i < 10; ++i) m.session.tick(1000);
    EXPECT_FALSE(contains(m.take(), "Update: Script.WarpAction(-1)"));
}

TEST(GuildBoss, ABossDeathAfterTheTimeOutWinsNothing) {
    Mission m(kGuildBoss);
    Lines notes;
    m.session.host().setTimeline([&](const std::string& l) { notes.push_back(l); });
    // Answered 1, the stage finds the players where its boss scene begins. That scene starts the
    // 10000 ms countdown; without it, the ticks below would run nothing out.
    m.session.host().answers().checkRectAll = 1;
    m.session.tick(16);
    m.session.tick(16);
    m.session.host().runScenes();
    m.tickFor(10000);
    EXPECT_EQ(m.world().mission.outcome, TIME_OUT);
    m.take();
    // The stage handles the boss's death as if it had come in time: it clears the HP bar, stops
    // the timer and declares success. The host keeps the time-out, so the win never comes back
    // through MissionProcess.
    m.session.event(SC_EVENT_MON_DIE, 0, 0, 0);
    EXPECT_EQ(callsFrom(m.take(), "EventCall"),
              (Lines{"Script.Log(0)", "Script.SetBossHPBar(0, 0)", "Game.StoryTimer(-1)", "Game.StorySetSuccess(1)"}));
    // Seven seconds take the wait after the time-out past 6000 ms. The players still leave once,
    // although a win was declared in between.
    for (int i = 0; i < 7; ++i) m.session.tick(1000);
    const Lines lines = m.take();
    EXPECT_FALSE(contains(lines, "MissionProcess(1)"));
    EXPECT_EQ(count(lines, "Update: Script.WarpAction(-1)"), 1);
    EXPECT_EQ(count(notes, "mission already ended: the win is ignored"), 1);
}

TEST(GuildBoss, TheBossDyingInTimeWins) {
    Mission m(kGuildBoss);
    m.session.tick(16);
    // The boss is spawn 0. Its death wins here although SceneBoss1 has not run and no countdown is
    // going, so the win does not depend on the timer.
    m.session.event(SC_EVENT_MON_DIE, 0, 0, 0);
    EXPECT_TRUE(contains(m.take(), "MissionProcess(1)"));
    EXPECT_EQ(m.world().mission.outcome, MISSION_SUCCESS);
}

TEST(Mission, PlayReachesTheSuccessOrTheTimeOutEnd) {
    for (const char* stage : {"X_3502", "X_3505", "X_3510", "X_3515", "X_700"}) {
        // Each stage is played twice from the catalog, first to the win and then, with the same
        // options but timeOut set, to the time-out. Both have to reach an end scene.
        PlayOptions opt;
        EXPECT_TRUE(play(catalog().get(stage), opt, [](const std::string&) {}).reachedEnd) << stage;
        opt.timeOut = true;
        const PlayResult r = play(catalog().get(stage), opt, [](const std::string&) {});
        EXPECT_TRUE(r.reachedEnd) << stage << ": " << r.summary;
    }
    PlayOptions opt;
    opt.timeOut = true;
    // X_1015 is the counterpart: asked for a time-out, its playthrough must report that it reached
    // no such end, not claim one.
    EXPECT_FALSE(play(catalog().get("X_1015"), opt, [](const std::string&) {}).reachedEnd);
}

TEST(Mission, CheckRelations) {
    // A row names the stage, the text to replace and its replacement, the place of the report, its
    // message and, last, the file to edit where that is a scene. Places are line and column in the
    // edited copy, so a line added higher up in a committed stage shifts them. Example: X_3504's
    // players moved from x 12960 to 13100 stand 80 px from the chest at 13180, below the 110
    // asked. One edit may break two relations: star stone 1 of X_3512 at x 9300 leaves the play
    // area and enters the reward room.
    const CheckCase cases[] = {
        {"X_3513", "[686, 5807, 18504, -1]", "[686, 5857, 18504, -1]", "X_3513.toml:119:9", "treasure chest 3 (spawn 3) must stand 40 to 130 px beside the boss chest at x 5857, in x: found 0"},
        {"X_3514", "exceptions = [\"chest_codes_swapped\"]\n", "", "X_3514.toml:130:4", "the code of treasure chest 2 (spawn 2) must be 683: found 687"},
        {"X_3509", "kill_quota = 25", "kill_quota = 24", "X_3509.toml:12:14", "the kill quota, as many as the burning monsters, must be 25: found 24"},
        {"X_3500", "wave_facings = [1, 1, 1, 1, 1, 1]", "wave_facings = [1, 1, 0, 1, 1, 1]", "X_3500.toml:13:23",
         "spawn 3 (a wave) must face the defense zone: it faces left (0), the defense zone is 2865 px to its right"},
        {"X_3512", "[903, 14666]", "[9300, 14000]", "X_3512.toml:13:4",
         "star stone 1 at [9300, 14000] must lie inside the play area [343, 13088, 9046, 15706]: its x 9300 lies right of 9046"},
        {"X_3512", "[903, 14666]", "[9300, 14000]", "X_3512.toml:13:3",
         "star stone 1 at [9300, 14000] must lie outside the reward room [9217, 13763, 10211, 15135]: it lies inside"},
        {"X_3504", "[398, 13180, 16903, -1]", "[397, 13180, 16903, -1]", "X_3504.toml:26:4",
         "the code of spawn 0, the boss chest of a level 1 survivor mission, must be 398: found 397"},
        {"X_3504", "NPC.SetPosAllPlayer(12960, 16903, 1)", "NPC.SetPosAllPlayer(12960, 16903, 0)", "SceneSuccess.scene:2:1",
         "the players must face the boss chest: they face left (0), the boss chest is 220 px to their right", "SceneSuccess.scene"},
        {"X_3504", "NPC.SetPosAllPlayer(12960, 16903, 1)", "NPC.SetPosAllPlayer(13100, 16903, 1)", "SceneSuccess.scene:2:1",
         "the players must stand 110 to 321 px beside the boss chest at x 13180, in x: found 80", "SceneSuccess.scene"},
        {"X_3508", "Script.SetObjectAction(200, 22, 0, 1)", "Script.SetObjectAction(200, 23, 0, 1)", "SceneSuccess.scene:9:1",
         "SceneSuccess must release spawn 0 and then each treasure chest, spawns 0, 21, 22, in spawn order, and nothing else: it releases spawns 0, 21, 23",
         "SceneSuccess.scene"},
        {"X_3512", "Script.FadeOut()", "Script.FadeOut()\nScript.SetObjectAction(200, 0, 0, 1)", "SceneTimeOut.scene:6:1",
         "SceneTimeOut must release no spawn: it releases spawn 0", "SceneTimeOut.scene"},
        {"X_3501", "Script.SetObjectAction(200, 6, 1, 0)\n", "", "SceneSuccess.scene:9:1",
         "SceneSuccess must hold every wave, spawns 1 to 6, in spawn order, and nothing else: it holds spawns 1 to 5", "SceneSuccess.scene"},
        {"X_3509", "Script.SetScrollRect(4562, 8749, 10865, 12123)\n", "", "SceneTimeOut.scene:2:1",
         "SceneTimeOut must set the play area [4562, 8749, 10865, 12123] again before it moves the players: it sets no scroll rectangle before",
         "SceneTimeOut.scene"},
        {"X_700", "countdown = 180000\n", "", "X_700.toml:24:1", "SceneBoss1 must start the mission countdown (countdown = ms): it starts none"},
        {"X_21001", "second_start = [4413, 8136, 0]", "second_start = [4413, 8100, 0]", "X_21001.toml:5:23", "the second start's y, the start's, must be 8136: found 8100"},
    };
    expectCheckCases(STAGESCRIPT_SOURCE_SCRIPTS, cases);
}

// One broken copy of a fixture per relation of the stage file that every family keeps; a bound's
// row sits one past it.
TEST(Mission, CheckStageFileRelationsOfEveryFamily) {
    // Many rows change a value by 1 to pin the bound itself. The play area begins at x 500, so a
    // start at 499 is refused. Treasure chest 3 of X_9704 may stand 40 to 130 px from the boss
    // chest at x 3000: 3131 is 131 px away, 2961 is 39 px. The rows on chest indices break one
    // rule each: [2, 4] has a gap, while [2, 3] is consecutive but stops short of the last spawn,
    // 4.
    const CheckCase cases[] = {
        {"X_9702", "bgm = 7", "bgm = 8", "X_9702.toml:7:7", "the BGM of a burning mission must be 7: found 8"},
        {"X_9702", "Day_Burning_1.map", "Day_Burning_2.map", "X_9702.toml:5:7", "a burning mission of level 1 must load Day_Burning_1.map: found Day_Burning_2.map"},
        {"X_9702", "start = [1000, 2000, 1]", "start = [499, 2000, 1]", "X_9702.toml:6:10",
         "the start at [499, 2000] must lie inside the play area [500, 1000, 2500, 3000]: its x 499 lies left of 500"},
        {"X_9702", "[394, 3000, 2000, -1]", "[395, 3000, 2000, -1]", "X_9702.toml:16:4",
         "the code of spawn 0, the boss chest of a level 1 burning mission, must be 394: found 395"},
        {"X_9702", "[394, 3000, 2000, -1]", "[394, 3000, 2000, 0]", "X_9702.toml:16:21", "the fourth value of spawn 0, the boss chest, must be -1: found 0"},
        {"X_9704", "chests = [1, 2, 3]", "chests = [2, 3]", "X_9704.toml:9:10", "the number of treasure chests of a level 2 star_stone mission must be 3: found 2"},
        {"X_9702", "[685, 3000, 2000, -1]", "[686, 3000, 2000, -1]", "X_9702.toml:19:4", "the code of treasure chest 1 (spawn 3) must be 685: found 686"},
        {"X_9702", "[681, 3000, 2000, -1]", "[681, 3000, 2000, 5]", "X_9702.toml:20:21", "the fourth value of treasure chest 2 (spawn 4) must be -1: found 5"},
        {"X_9702", "[681, 3000, 2000, -1]", "[681, 3000, 2001, -1]", "X_9702.toml:20:15", "treasure chest 2 (spawn 4) must stand on the boss chest's y 2000: found 2001"},
        {"X_9702", "[685, 3000, 2000, -1]", "[685, 3001, 2000, -1]", "X_9702.toml:19:9", "treasure chest 1 (spawn 3) must stand on the boss chest's x 3000: found 3001"},
        {"X_9704", "[686, 3130, 2000, -1]", "[686, 3131, 2000, -1]", "X_9704.toml:19:9",
         "treasure chest 3 (spawn 3) must stand 40 to 130 px beside the boss chest at x 3000, in x: found 131"},
        {"X_9704", "[686, 3130, 2000, -1]", "[686, 2961, 2000, -1]", "X_9704.toml:19:9",
         "treasure chest 3 (spawn 3) must stand 40 to 130 px beside the boss chest at x 3000, in x: found 39"},
        // The exception is a value of the family's row that changes the codes asked.
        {"X_9704", "stone_quota = 1", "stone_quota = 1\nexceptions = [\"chest_codes_swapped\"]", "X_9704.toml:19:4",
         "the code of treasure chest 2 (spawn 2), under chest_codes_swapped, must be 686: found 682"},
        {"X_9702", "kill_quota = 2", "kill_quota = 2\nexceptions = [\"chest_codes_swapped\"]", "X_9702.toml:13:15",
         "an exception must be one the burning family allows: \"chest_codes_swapped\" is not (it allows none)"},
        {"X_9702", "chests = [3, 4]", "chests = [2, 4]", "X_9702.toml:9:14", "the treasure chests must be consecutive spawns: 4 follows 2"},
        {"X_9702", "chests = [3, 4]", "chests = [2, 3]", "X_9702.toml:9:10",
         "the treasure chests must be the last spawns, at least one: the last spawn is 4, the chests end at 3"},
    };
    expectCheckCases(fixtureDir("mission"), cases);
}

// A chest index past the spawns is refused once: the chests are not judged on it again.
TEST(MissionCheck, AChestPastTheSpawnsIsOneReport) {
    StageCopies t(fixtureDir("mission"));
    // The fixture has spawns 0 to 4, so 199 is outside the allowed 1 to 4. It would also break the
    // rule that the chests are the last spawns, and that second report is the one that must not
    // appear.
    t.copy("X_9702", "X_9702", "chests = [3, 4]", "chests = [199]");
    const Problems p = t.check("X_9702");
    std::string all;
    // Collects the reports for the failure message, since a bare wrong count would not tell which
    // extra report came.
    for (const auto& d : p) all += "\n  " + d.str();
    // ASSERT and not EXPECT: with another number of reports, the check of the one report below
    // would say nothing useful.
    ASSERT_EQ(p.size(), 1u) << all;
    EXPECT_TRUE(reportsAt(p, "X_9702.toml:9:11", "chests[0] (chest index) must be between 1 and 4, not 199")) << all;
}

// The relations only one family keeps, a row each.
TEST(Mission, CheckEachFamilysOwnRelations) {
    // Some bounds count as inside. The defense zone covers x 1100 to 1200, and a wave standing at
    // 1100 already lies within it; the goal zone may reach x 500 and 2500 but not 499 or 2501.
    // Facing follows from position: the wave at x 600 has the zone 500 px to its right, so it must
    // face right (1). A stone quota of 4 is refused with three stones placed.
    const CheckCase cases[] = {
        {"X_9700", "[581, 600, 1900, 1000]", "[581, 1100, 1900, 1000]", "X_9700.toml:18:9",
         "spawn 1 (a wave) must stand beside the defense zone's x range 1100 to 1200: its x 1100 lies within it"},
        {"X_9700", "wave_facings = [1, 0]", "wave_facings = [0, 0]", "X_9700.toml:13:17",
         "spawn 1 (a wave) must face the defense zone: it faces left (0), the defense zone is 500 px to its right"},
        {"X_9700", "[581, 1800, 1900, 500]", "[581, 1800, 1900, 0]", "X_9700.toml:19:21",
         "the fourth value of spawn 2 (a wave), its walk to the zone, must be above 0: found 0"},
        {"X_9700", "wave_facings = [1, 0]", "wave_facings = [1]", "X_9700.toml:13:16", "wave_facings must give one facing for each wave, spawns 1 to 2: it gives 1"},
        {"X_9701", "[588, 1500, 2000, 150000]", "[588, 1500, 2000, 149999]", "X_9701.toml:16:21",
         "the fourth value of spawn 1 (a survivor monster) must be 150000: found 149999"},
        {"X_9701", "[588, 1500, 2000, 150000]", "[398, 1500, 2000, 150000]", "X_9701.toml:16:4",
         "spawn 1 (a survivor monster) must not carry the boss chest's code 398: found 398"},
        {"X_9701", "goal = [2000, 1800, 2100, 2000]", "goal = [499, 1800, 2100, 2000]", "X_9701.toml:11:9",
         "the goal zone must lie inside the play area's x range 500 to 2500: its left edge 499 lies left of 500"},
        {"X_9701", "goal = [2000, 1800, 2100, 2000]", "goal = [2000, 1800, 2501, 2000]", "X_9701.toml:11:21",
         "the goal zone must lie inside the play area's x range 500 to 2500: its right edge 2501 lies right of 2500"},
        {"X_9702", "[595, 1200, 2000, -1]", "[594, 1200, 2000, -1]", "X_9702.toml:17:4",
         "the code of spawn 1 (a burning monster) must be the kill code 595: found 594"},
        {"X_9702", "[595, 1400, 2000, -1]", "[595, 1400, 3001, -1]", "X_9702.toml:18:15",
         "spawn 2 (a burning monster) at [1400, 3001] must lie inside the play area [500, 1000, 2500, 3000]: its y 3001 lies below 3000"},
        {"X_9702", "kill_quota = 2", "kill_quota = 3", "X_9702.toml:12:14", "the kill quota, as many as the burning monsters, must be 2: found 3"},
        {"X_9703", "chests = [1, 2]", "chests = [2]", "X_9703.toml:17:3", "a star-stone mission must place no monsters: the treasure chests begin at spawn 2"},
        {"X_9703", "[1200, 2000]", "[499, 2000]", "X_9703.toml:12:12",
         "star stone 1 at [499, 2000] must lie inside the play area [500, 1000, 2500, 3000]: its x 499 lies left of 500"},
        {"X_9703", "[1200, 2000]", "[2600, 2000]", "X_9703.toml:12:11",
         "star stone 1 at [2600, 2000] must lie outside the reward room [2600, 1500, 3400, 2500]: it lies inside"},
        {"X_9703", "[1400, 2000]", "[1200, 2000]", "X_9703.toml:12:25", "star stone 2 must lie at a point of its own: [1200, 2000] is star stone 1's"},
        {"X_9703", "stone_quota = 2", "stone_quota = 4", "X_9703.toml:11:15", "the stone quota must be at most the star stones placed, 3: found 4"},
    };
    expectCheckCases(fixtureDir("mission"), cases);
}

// The scenes' relations, each reported at the call that holds the value, a row each.
TEST(Mission, CheckSceneRelationsAtTheirCall) {
    // Relations about order are tested by swapping two calls and those about presence by removing
    // one, with a message of its own for each. Line numbers count after the edit. For distances,
    // the boss chest stands at x 3000 and the players must be 110 to 321 px away: x 2678 gives 322
    // and x 2891 gives 109, one past each bound. A y of 2003 is 3 px off the chest's 2000, where 2
    // are allowed. The reward room rectangle must hold its edge points, so a right edge of 2999
    // loses the chest at 3000.
    const CheckCase cases[] = {
        {"X_9702", "Game.Hold(0)\n", "", "OpScene.scene:4:1", "OpScene must lift the mission hold with Game.Hold(0) after its briefing: it has no Game.Hold",
         "OpScene.scene"},
        {"X_9702", "Script.MesEnd()\nGame.Hold(0)", "Game.Hold(0)\nScript.MesEnd()", "OpScene.scene:4:1",
         "OpScene must lift the mission hold after its briefing: Game.Hold comes before Script.MesEnd() (line 5)", "OpScene.scene"},
        {"X_9700", "Script.SetObjectAction(200, 2, 0, 1)", "Script.SetObjectAction(200, 3, 0, 1)", "OpScene.scene:7:1",
         "OpScene must release the waves, spawns 1, 2, in spawn order, and nothing else: it releases spawns 1, 3", "OpScene.scene"},
        {"X_9700", "Game.Hold(0)\nScript.EnableDrawMon(0)\nScript.SetObjectAction(200, 1, 0, 1)",
         "Script.SetObjectAction(200, 1, 0, 1)\nGame.Hold(0)\nScript.EnableDrawMon(0)", "OpScene.scene:4:1",
         "OpScene must release the waves after Game.Hold(0) (line 5): it releases one before", "OpScene.scene"},
        {"X_9702", "Game.Hold(0)", "Game.Hold(0)\nScript.SetObjectAction(200, 1, 0, 1)", "OpScene.scene:6:1", "OpScene must release no spawn: it releases spawn 1",
         "OpScene.scene"},
        {"X_9702", "Script.SetObjectAction(200, 4, 0, 1)", "Script.SetObjectAction(200, 2, 0, 1)", "SceneSuccess.scene:9:1",
         "SceneSuccess must release spawn 0 and then each treasure chest, spawns 0, 3, 4, in spawn order, and nothing else: it releases spawns 0, 3, 2",
         "SceneSuccess.scene"},
        {"X_9702", "Script.FadeOut()\n", "", "SceneSuccess.scene:6:1", "SceneSuccess must release spawn 0 after Script.FadeOut(): it has no Script.FadeOut()",
         "SceneSuccess.scene"},
        {"X_9702", "Script.FadeOut()\nScript.SetObjectAction(200, 0, 0, 1)", "Script.SetObjectAction(200, 0, 0, 1)\nScript.FadeOut()", "SceneSuccess.scene:6:1",
         "SceneSuccess must release spawn 0 after Script.FadeOut() (line 7): it releases spawn 0 before it", "SceneSuccess.scene"},
        {"X_9702", "Script.SetObjectAction(0, 700, 0, -1)\n", "", "SceneSuccess.scene:11:1",
         "SceneSuccess must close gate 700 after its pause, a Script.SetDelay after its fade: it never closes the gate", "SceneSuccess.scene"},
        {"X_9702", "Script.SetDelay(80)\nScript.SetObjectAction(0, 700, 0, -1)", "Script.SetObjectAction(0, 700, 0, -1)\nScript.SetDelay(80)",
         "SceneSuccess.scene:11:1", "SceneSuccess must close gate 700 after its pause, a Script.SetDelay after its fade (line 12): it closes the gate before it",
         "SceneSuccess.scene"},
        {"X_9702", "Script.SetDelay(80)\n", "", "SceneSuccess.scene:11:1",
         "SceneSuccess must close gate 700 after its pause, a Script.SetDelay after its fade: it has no such pause", "SceneSuccess.scene"},
        {"X_9702", "Script.FadeOut()", "Script.FadeOut()\nScript.SetObjectAction(200, 3, 0, 1)", "SceneTimeOut.scene:7:1",
         "SceneTimeOut must release no spawn: it releases spawn 3", "SceneTimeOut.scene"},
        {"X_9702", "Script.FadeOut()", "Script.FadeOut()\nScript.SetObjectAction(0, 700, 1, -1)", "SceneTimeOut.scene:7:1",
         "SceneTimeOut must leave gate 700 as it is: it sets the gate's action", "SceneTimeOut.scene"},
        {"X_9700", "Script.SetObjectAction(200, 2, 1, 0)\n", "", "SceneTimeOut.scene:5:1",
         "SceneTimeOut must hold every wave, spawns 1, 2, in spawn order, and nothing else: it holds spawn 1", "SceneTimeOut.scene"},
        {"X_9702", "Script.SetFocus(-3)", "Script.SetFocus(-3)\nScript.SetObjectAction(200, 1, 1, 0)", "SceneSuccess.scene:6:1",
         "SceneSuccess must hold no spawn: it holds spawn 1", "SceneSuccess.scene"},
        {"X_9702", "Script.SetScrollRect(500, 1000, 2500, 3000)\n", "", "SceneTimeOut.scene:2:1",
         "SceneTimeOut must set the play area [500, 1000, 2500, 3000] again before it moves the players: it sets no scroll rectangle before",
         "SceneTimeOut.scene"},
        {"X_9702", "Script.SetScrollRect(500, 1000, 2500, 3000)", "Script.SetScrollRect(500, 1000, 2500, 3001)", "SceneTimeOut.scene:2:1",
         "SceneTimeOut must set the play area [500, 1000, 2500, 3000] again before it moves the players: it sets [500, 1000, 2500, 3001]",
         "SceneTimeOut.scene"},
        {"X_9703", "Script.FadeIn(10, 10, 10)", "Script.FadeIn(10, 10, 10)\nScript.SetScrollRect(500, 1000, 2500, 3000)", "SceneSuccess.scene:2:1",
         "SceneSuccess must set no play area before it moves the players: it sets [500, 1000, 2500, 3000]", "SceneSuccess.scene"},
        {"X_9703", "NPC.SetPosAllPlayer(2800, 2000, 1)", "NPC.SetPosAllPlayer(2801, 2000, 1)", "SceneTimeOut.scene:2:1",
         "SceneTimeOut must move the players to the reward room SceneSuccess does, [2800, 2000] facing right (1) in [2600, 1500, 3400, 2500]: it has "
         "[2801, 2000] facing right (1) in [2600, 1500, 3400, 2500]",
         "SceneTimeOut.scene"},
        {"X_9703", "NPC.SetPosAllPlayer(2800, 2000, 1)\nScript.SetScrollRect(2600, 1500, 3400, 2500)",
         "Script.SetScrollRect(2600, 1500, 3400, 2500)\nNPC.SetPosAllPlayer(2800, 2000, 1)", "SceneSuccess.scene:3:1",
         "SceneSuccess must move the players with NPC.SetPosAllPlayer and set the reward room rectangle right after: the next call is no Script.SetScrollRect",
         "SceneSuccess.scene"},
        {"X_9703", "NPC.SetPosAllPlayer(2800, 2000, 1)", "NPC.SetPosAllPlayer(2800, 2003, 1)", "SceneSuccess.scene:2:1",
         "the players must be placed within 2 px of the boss chest's y 2000: SceneSuccess places them at y 2003", "SceneSuccess.scene"},
        {"X_9703", "NPC.SetPosAllPlayer(2800, 2000, 1)", "NPC.SetPosAllPlayer(2678, 2000, 1)", "SceneSuccess.scene:2:1",
         "the players must stand 110 to 321 px beside the boss chest at x 3000, in x: found 322", "SceneSuccess.scene"},
        {"X_9703", "NPC.SetPosAllPlayer(2800, 2000, 1)", "NPC.SetPosAllPlayer(2891, 2000, 1)", "SceneSuccess.scene:2:1",
         "the players must stand 110 to 321 px beside the boss chest at x 3000, in x: found 109", "SceneSuccess.scene"},
        {"X_9703", "NPC.SetPosAllPlayer(2800, 2000, 1)", "NPC.SetPosAllPlayer(2800, 2000, 0)", "SceneSuccess.scene:2:1",
         "the players must face the boss chest: they face left (0), the boss chest is 200 px to their right", "SceneSuccess.scene"},
        {"X_9703", "NPC.SetPosAllPlayer(2800, 2000, 1)", "NPC.SetPosAllPlayer(2800, 2000, -1)", "SceneSuccess.scene:2:33",
         "argument 3 of NPC.SetPosAllPlayer (facing) must be 0 or 1, not -1", "SceneSuccess.scene"},
        {"X_9703", "Script.SetScrollRect(2600, 1500, 3400, 2500)", "Script.SetScrollRect(2801, 1500, 3400, 2500)", "SceneSuccess.scene:3:1",
         "the reward room point at [2800, 2000] must lie inside the reward room rectangle [2801, 1500, 3400, 2500]: its x 2800 lies left of 2801",
         "SceneSuccess.scene"},
        {"X_9703", "Script.SetScrollRect(2600, 1500, 3400, 2500)", "Script.SetScrollRect(2600, 1500, 2999, 2500)", "SceneSuccess.scene:3:1",
         "the boss chest (spawn 0) at [3000, 2000] must lie inside the reward room rectangle [2600, 1500, 2999, 2500]: its x 3000 lies right of 2999",
         "SceneSuccess.scene"},
        {"X_9704", "Script.SetScrollRect(2600, 1500, 3400, 2500)", "Script.SetScrollRect(2600, 1500, 3129, 2500)", "SceneSuccess.scene:3:1",
         "treasure chest 3 (spawn 3) at [3130, 2000] must lie inside the reward room rectangle [2600, 1500, 3129, 2500]: its x 3130 lies right of 3129",
         "SceneSuccess.scene"},
    };
    expectCheckCases(fixtureDir("mission"), cases);
}

// ---- the mission record: set up once, held, counted down

TEST(Mission, ASecondGameInitChangesNothing) {
    // As a scene would call it: in every form, during the hold, and once the mission is won.
    const std::function<void(SimHost&)> seconds[] = {
        [](SimHost& h) { h.Init(MISSION_BURNING, 0, 595, 1, 1000); },
        [](SimHost& h) { h.Init(MISSION_SCRIPTED); },
        [](SimHost& h) { h.Init(MISSION_DEFENSE, 0, 0, 10, 10, 1, 1000); },
    };
    // Each form of Game.Init gets a mission of its own, so what one call might have changed cannot
    // hide behind the next.
    for (const auto& second : seconds) {
        Mission m(kBurning);
        SimHost& h = m.session.host();
        Lines notes;
        h.setTimeline([&](const std::string& l) { notes.push_back(l); });
        // The call comes after the timeline is set, so its note is caught, and while the mission
        // is still held, as Load left it.
        second(h);
        const Lines calls = m.take();
        // Recorded as it came.
        EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& l) { return l.find("Game.Init(") != std::string::npos; }), 1);
        EXPECT_TRUE(contains(notes, "burning mission set up already: Game.Init ignored"));
        EXPECT_TRUE(m.world().mission.held);
        // The ignored forms carry 1000 ms or no time at all, so 10000 shows that the first
        // mission's time still stands.
        EXPECT_EQ(m.world().missionLeftMs, 10000);
        // The first mission's quota of two still counts; the time it gave is still all there.
        m.session.event(SC_EVENT_MON_DIE, 0, 1, 0);
        // The ignored burning form has a quota of 1 and 1000 ms. Had it been taken, the kill
        // before this tick would have won; had it lifted the hold, 5000 ms would have run its time
        // out.
        h.tick(5000, [] {});
        EXPECT_FALSE(m.world().mission.outcome);
        m.session.event(SC_EVENT_MON_DIE, 0, 2, 0);
        EXPECT_EQ(m.world().mission.outcome, MISSION_SUCCESS);
        // Once more after the win: a mission set up anew here would be open again and could report
        // a second outcome on the next tick.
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
        // Puts the extra Game.Init right before the scene's Hold(0) or End(), so it runs once the
        // mission has been set up by Load, and in the last case once it has been won.
        t.edit(kBurning, c.before, "Game.Init(1, 0, 595, 1, 1000)\n" + std::string(c.before), c.scene);
        // The catalog is built on the directory of the edited copies, after the edit, so the
        // playthrough runs the changed scene and not the fixture.
        Catalog copies(templateRegistry(), t.dir());
        PlayOptions opt;
        opt.timeOut = c.timeOut;
        // With the trace on, the callback also gets the stage's calls, which the count of
        // MissionProcess lines below relies on.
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
        // The unedited copy must pass first. After that, the one report found further down can
        // only stem from the inserted call.
        ASSERT_TRUE(t.check(c.stage).empty()) << c.stage;
        t.edit(c.stage, c.from, c.to, c.file);
        const Problems p = t.check(c.stage);
        ASSERT_EQ(p.size(), 1u) << c.stage;
        // The message names the scene without its extension, so OpScene.scene becomes OpScene.
        const std::string scene = std::filesystem::path(c.file).stem().string();
        EXPECT_EQ(p[0].message, "Game.Init sets the mission up once, in Load: scene " + scene + " may not call it") << p[0].str();
        // The copies lie in a directory that differs from the fixture's, so just the end of the
        // path, stage and file, is compared.
        EXPECT_TRUE(p[0].file.ends_with(std::string(c.stage) + "/" + c.file)) << p[0].str();
        EXPECT_EQ(p[0].line, c.line) << p[0].str();
        // The column is that of the call, not of the line's start: the call indented by two spaces
        // inside the story gate is reported at column 3, the others at 1.
        EXPECT_EQ(p[0].column, c.column) << p[0].str();
    }
}

TEST(Mission, StarStonesCountWhileHeld) {
    Mission m(kStarStone);
    for (int i = 0; i < 2; ++i) {
        m.world().players = m.world().stones[static_cast<std::size_t>(i)].pos;
        // The opening scene's briefing still shows: the hold is not lifted yet.
        m.session.tick(16);
        // Checked after the tick, so the stone was counted under the hold and not because the tick
        // had lifted it.
        EXPECT_TRUE(m.world().mission.held);
    }
    EXPECT_EQ(m.world().stonesCollected, 2);
    // The win is reported while the hold stands. The hold stops the countdown but not the judging
    // of stones.
    EXPECT_EQ(count(m.take(), "MissionProcess(1)"), 1);
}

TEST(Mission, AHeldCountdownKeepsEveryMillisecond) {
    // The host ticks on without the stage's Update, so nothing lifts the hold but the test.
    const struct {
        const char* stage;
        std::int64_t timeMs;
    } cases[] = {{kDefense, 60000}, {kSurvivor, 10000}, {kBurning, 10000}, {kStarStone, 10000}};
    for (const auto& c : cases) {
        // Lengths far beyond a 64-bit integer, so they must not be converted to one. They also
        // defeat a clock worked out from sums: near 1e22 neighbouring doubles lie 2097152 apart,
        // so 10000 ms added to such a sum would vanish.
        for (double held : {1e21, 1e22, 1e300}) {
            Mission m(c.stage);
            SimHost& h = m.session.host();
            // The hold keeps the mission's clock alone: a boss time attack runs on, and every
            // spawn released keeps still, since a defense wave walks in mission time only.
            h.SetDeathTimer(0, 1000);
            for (std::size_t i = 0; i < m.world().spawns.size(); ++i)
                h.SetObjectAction(SPAWN_RELEASE.kind, static_cast<int>(i), SPAWN_RELEASE.a, SPAWN_RELEASE.b);
            h.tick(held, [] {});
            // A second tick of the same length, since a held time that was stored and subtracted
            // later might survive one tick and not two.
            h.tick(held, [] {});
            EXPECT_FALSE(h.takeMissionOutcome()) << c.stage << " " << held;
            EXPECT_EQ(m.world().missionLeftMs, c.timeMs) << c.stage << " " << held;
            EXPECT_TRUE(m.world().deathTimerExpired) << c.stage << " " << held;
            for (const SpawnSim& sp : m.world().spawns) EXPECT_TRUE(sp.walkedMs == 0 && !sp.inZone) << c.stage << " " << held;
            h.Hold(0);
            // One tick takes all but the last millisecond, which shows that the hold has cost
            // nothing, not even by rounding. The next tick of 1 ms brings the time to 0 and the
            // time-out with it.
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
    // The mission ends on the first tick that brings the time to 0 or below. Ticks of 16 ms need
    // 625 (10000 / 16). Ticks of 3 ms need 3334, since 3333 make 9999 and leave 1 ms. A tick far
    // longer than the time ends it at once.
    for (const auto& c : cases) {
        Mission m(kBurning);
        SimHost& h = m.session.host();
        h.Hold(0);
        h.tick(0, [] {});
        // If a negative tick were added to the clock, the mission would gain time and the counts
        // below would never fit.
        h.tick(-1e22, [] {});
        int ticks = 0;
        std::optional<std::int64_t> outcome;
        // The bound ends the loop should no outcome come. It lies well above the longest case,
        // 20000 ticks of half a millisecond.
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
    // Both countdowns need 625 ticks of 16 ms. For the survivor, the tick that lifts the hold is
    // the first of them, which leaves 624. For the guild boss the countdown did not exist when its
    // tick began, so the full 625 follow.
    for (const auto& c : cases) {
        Mission m(c.stage);
        // Lets the guild boss stage reach its boss scene, which starts the countdown.
        m.session.host().answers().checkRectAll = 1;
        long long stepTick = -1, outTick = -1;
        for (long long t = 1; t <= 5000 && outTick < 0; ++t) {
            m.session.tick(16);
            const Lines lines = m.take();
            // The lines are taken after each tick, so a step found in them belongs to tick t and
            // not to an earlier one.
            if (contains(lines, c.step)) stepTick = t;
            if (contains(lines, "MissionProcess(0)")) outTick = t;
        }
        // Without this stop, a step never seen would leave stepTick at -1 and the difference below
        // would be a number without meaning.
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
             // A tick of 0 ms, because a tick with time would start the opening first and not ask
             // for the goal in the same Update.
             m.session.tick(0);
         }},
    };
    for (const auto& c : cases) {
        Mission m(c.stage);
        Lines notes;
        m.session.host().setTimeline([&](const std::string& l) { notes.push_back(l); });
        c.win(m);
        // The first tick with time registers the opening, when the success scene is already
        // waiting. runScenes then plays both in the order they were registered.
        m.session.tick(16);
        m.session.host().runScenes();
        Lines started;
        // The timeline holds other notes too, so just the starts of scenes are kept before their
        // order is compared.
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
    // Each case calls an Init form on a plain host, without a session or a stage script. Two kinds
    // of misfit are covered: a code unknown to the host, 3, and known codes given with the
    // arguments of another form.
    for (const auto& c : cases) {
        // A stage that sets up no mission of its own.
        SimHost h(fixtures("single_boss").get("X_9100"));
        Lines notes;
        h.setTimeline([&](const std::string& l) { notes.push_back(l); });
        c.init(h);
        EXPECT_TRUE(contains(notes, c.note)) << c.note;
        // A declared win has no effect on such a mission: nothing may be due after it, and the
        // time is left to decide.
        h.StorySetSuccess(1);
        EXPECT_FALSE(h.dueOutcome()) << c.note;
        // No hold is set here, so one tick uses up the 1000 ms the timed cases were given. The
        // one-argument form brings no time, and its mission stays without an outcome.
        h.tick(1000, [] {});
        EXPECT_EQ(h.takeMissionOutcome(), c.timed ? std::optional<std::int64_t>(TIME_OUT) : std::nullopt) << c.note;
    }
}

TEST(Mission, CheckFamilyKeys) {
    const CheckCase cases[] = {
        {"X_9703", "stone_quota = 2", "stone_quota = 2\ngoal = [1, 2, 3, 4]", "X_9703.toml:12:8", "goal belongs to the survivor family; a stage of the star_stone family must not give it"},
        {"X_9702", "kill_quota = 2\n", "", "X_9702.toml:3:10", "missing key 'kill_quota', which every burning mission must give"},
        {"X_9701", "goal = [2000, 1800, 2100, 2000]\n", "", "X_9701.toml:3:10", "missing key 'goal', which every survivor mission must give"},
        {"X_9700", "zone = [1100, 1900, 1200, 2000]\n", "", "X_9700.toml:3:10", "missing key 'zone', which every defense mission must give"},
    };
    expectCheckCases(fixtureDir("mission"), cases);
}

}  // namespace
}  // namespace ss::test
