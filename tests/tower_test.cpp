#include <gtest/gtest.h>

#include "sim/autopilot.hpp"
#include "stage_copies.hpp"
#include "support.hpp"

namespace ss {
namespace {

using Lines = std::vector<std::string>;

// X_5000: section 1 counts spawns 3..26 (24), section 2 27..35 (9), section 3 36..42 (7).
struct Floor : test::Traced {
    explicit Floor(const std::string& stage = "X_5000") : Traced(stage) {
        session.start(0);
        take();
    }
    Lines tick(double ms = 16) {
        session.tick(ms);
        return test::callsFrom(take(), "Update");
    }
    Lines event(int code, int parm1) {
        session.event(code, 0, parm1, 0);
        return test::callsFrom(take(), "EventCall");
    }
    Lines died(int spawn) { return event(SC_EVENT_MON_DIE, spawn); }
    // Every death of lo..hi; the calls of the last one.
    Lines kill(int lo, int hi) {
        Lines last;
        for (int i = lo; i <= hi; ++i) last = died(i);
        return last;
    }
    void rects(int answer) { session.host().answers().checkRectAll = answer; }
};

const std::string kRect1 = "Script.CheckRectAll(9832, 17212, 10895, 17411)";
const std::string kRect2 = "Script.CheckRectAll(5265, 17248, 6412, 17541)";
const std::string kRect3 = "Script.CheckRectAll(1956, 16997, 2952, 17272)";

TEST(Tower, EachDoorOpensInTheCallThatReachesItsThreshold) {
    Floor f;
    // Section 2 first: its 9th death opens door 3, although section 1 has not been cleared.
    EXPECT_EQ(f.kill(27, 34).size(), 1u) << "the 8th death opens nothing";
    EXPECT_EQ(f.died(35), (Lines{"Script.Log(35)", "Script.RegisterCore(\"DoorScene2\", -1)", "Script.SetObjectAction(0, 3, 1, -1)"}));
    EXPECT_EQ(f.died(35), Lines{"Script.Log(35)"}) << "past its threshold a counter opens nothing more";
    EXPECT_EQ(f.kill(3, 25).size(), 1u);
    EXPECT_EQ(f.died(26), (Lines{"Script.Log(26)", "Script.RegisterCore(\"DoorScene1\", -1)", "Script.SetObjectAction(0, 1, 1, -1)"}));
    EXPECT_EQ(f.kill(36, 42), (Lines{"Script.Log(42)", "Script.RegisterCore(\"DoorScene3\", -1)", "Script.SetObjectAction(0, 5, 1, -1)"}));
    // Bosses, and indexes past the last spawn, count toward no section.
    for (int i : {0, 1, 2, 43}) f.died(i);
    EXPECT_EQ(f.session.world().doorOpen.size(), 5u);
    for (const auto& l : f.lines) EXPECT_EQ(l.find("DoorScene"), std::string::npos) << l;
}

TEST(Tower, OtherEventsCountNothingTowardADoor) {
    Floor f;
    f.kill(3, 25);
    EXPECT_EQ(f.event(SC_EVENT_HUNT_FLAG, 0), (Lines{"Script.Log(0)", "Script.SetGameFlagAll(-1, 1)"}));
    EXPECT_EQ(f.event(SC_EVENT_OBJECT, 1), (Lines{"Script.Log(1)", "Script.CommonMes(1)"}));
    EXPECT_EQ(f.event(7, 26), Lines{"Script.Log(26)"});
    EXPECT_EQ(f.died(26).size(), 3u);
}

TEST(Tower, TriggerChainAsksInOrderAndStartsOneSceneATick) {
    Floor f;
    f.rects(1);
    EXPECT_EQ(f.tick(), Lines{}) << "the arming tick asks nothing";
    // Doors still shut: every rectangle is met, every door flag fails, so all three are asked.
    EXPECT_EQ(f.tick(), (Lines{kRect1 + " -> 1", kRect2 + " -> 1", kRect3 + " -> 1"}));
    f.kill(3, 42);
    EXPECT_EQ(f.tick(), (Lines{kRect1 + " -> 1", "Script.SetBGM(5)", "Script.RegisterCore(\"SceneBoss1\", -1)"}));
    EXPECT_EQ(f.tick(), (Lines{kRect2 + " -> 1", "Script.SetBGM(5)", "Script.RegisterCore(\"SceneBoss2\", -1)"}));
    EXPECT_EQ(f.tick(), (Lines{kRect3 + " -> 1", "Script.SetBGM(1)", "Script.RegisterCore(\"SceneBoss3\", -1)"}));
    EXPECT_EQ(f.tick(), Lines{});
}

TEST(Tower, LaterSectionsNeedNoArmingTick) {
    Floor f;
    f.kill(27, 35);
    f.rects(1);
    // No tick time yet: the phase stays 0, so trigger 1 is passed over without asking its
    // rectangle, while trigger 2 reads only its own flags.
    EXPECT_EQ(f.tick(0), (Lines{kRect2 + " -> 1", "Script.SetBGM(5)", "Script.RegisterCore(\"SceneBoss2\", -1)"}));
    EXPECT_EQ(f.tick(0), Lines{kRect3 + " -> 1"});
    EXPECT_EQ(f.tick(16), Lines{}) << "the arming tick";
    EXPECT_EQ(f.tick(16), (Lines{kRect1 + " -> 1", kRect3 + " -> 1"})) << "doors 1 and 5 are still shut";
}

TEST(Tower, HalfBossDeathsOpenDoorsTwoAndFourAndRestoreTheStageMusic) {
    Floor f;
    f.kill(3, 42);
    // Half boss 2 first: out of order, it still opens door 4.
    EXPECT_EQ(f.died(2), (Lines{"Script.Log(2)", "Script.SetBGM(2)", "Script.SetObjectAction(0, 4, 1, -1)", "Script.SetBossHPBar(0, 2)"}));
    EXPECT_EQ(f.died(1), (Lines{"Script.Log(1)", "Script.SetBGM(2)", "Script.SetObjectAction(0, 2, 1, -1)", "Script.SetBossHPBar(0, 1)"}));
    EXPECT_EQ(f.died(0), (Lines{"Script.Log(0)", "Script.SetBossHPBar(0, 0)"})) << "the final boss's death sets no music";
    // Both half bosses died before their scenes: their triggers are out of the chain for good,
    // and their doors keep showing the message.
    f.rects(1);
    f.tick();
    EXPECT_EQ(f.tick(), (Lines{kRect3 + " -> 1", "Script.SetBGM(1)", "Script.RegisterCore(\"SceneBoss3\", -1)"}));
    EXPECT_EQ(f.tick(), Lines{});
    EXPECT_EQ(f.event(SC_EVENT_OBJECT, 1).size(), 2u);
    EXPECT_EQ(f.event(SC_EVENT_OBJECT, 3).size(), 2u);
    EXPECT_EQ(f.event(SC_EVENT_OBJECT, 5).size(), 1u);
}

TEST(Tower, CatchBossShowsOnDoorsOneThreeFiveUntilTheirSceneStarts) {
    Floor f;
    for (int door = 1; door <= 6; ++door) {
        const bool shows = door == 1 || door == 3 || door == 5;
        EXPECT_EQ(f.event(SC_EVENT_OBJECT, door).size(), shows ? 2u : 1u) << "door " << door;
    }
    f.kill(3, 26);
    f.rects(1);
    f.tick();
    f.tick();  // SceneBoss1
    EXPECT_EQ(f.event(SC_EVENT_OBJECT, 1), Lines{"Script.Log(1)"});
    EXPECT_EQ(f.event(SC_EVENT_OBJECT, 3), (Lines{"Script.Log(3)", "Script.CommonMes(1)"}));
}

TEST(Tower, Load2ArmsTheTimeAttackLast) {
    test::Traced t("X_5007");
    t.session.start(0);
    const Lines load = test::callsFrom(t.lines, "Load");
    // Floor 8 keeps its half bosses' codes the other way round.
    EXPECT_EQ(load[11], "Script.CreateMon(267, 1407, 17676, -1)");
    EXPECT_EQ(load[12], "Script.CreateMon(266, 11203, 17226, -1)");
    EXPECT_EQ(load[13], "Script.CreateMon(265, 4929, 17289, -1)");
    EXPECT_EQ(load.back(), "Script.SetFinalBoss(267)");
    const Lines load2 = test::callsFrom(t.lines, "Load2");
    ASSERT_EQ(load2.size(), 9u);
    EXPECT_EQ(load2[7], "Script.WeatherEffect(2, 0)");
    EXPECT_EQ(load2[8], "Script.SetDeathTimer(0, 300000)");
    ASSERT_TRUE(t.session.world().deathTimerMs);
    EXPECT_EQ(*t.session.world().deathTimerMs, 300000);
}

TEST(TowerPlay, EveryFloorIsPlayedSectionBySection) {
    for (int n = 5000; n <= 5009; ++n) {
        const std::string stage = "X_" + std::to_string(n);
        Lines timeline;
        PlayResult r = play(test::catalog().get(stage), {}, [&](const std::string& l) { timeline.push_back(l); });
        EXPECT_TRUE(r.reachedEnd) << stage << ": " << r.summary;
        // The boss scenes start in section order, each after its own door opened.
        std::vector<std::string> order;
        for (const auto& l : timeline)
            for (const char* what : {"door 1 opened", "door 3 opened", "door 5 opened", "scene SceneBoss1 started",
                                     "door 2 opened", "scene SceneBoss2 started", "door 4 opened", "scene SceneBoss3 started"})
                if (l.size() > std::string(what).size() && l.compare(l.size() - std::string(what).size(), std::string::npos, what) == 0)
                    order.emplace_back(what);
        EXPECT_EQ(order, (Lines{"door 1 opened", "door 3 opened", "door 5 opened", "scene SceneBoss1 started", "door 2 opened",
                                "scene SceneBoss2 started", "door 4 opened", "scene SceneBoss3 started"}))
            << stage;
    }
}

TEST(TowerPlay, AFloorPlayedTooSlowlyRunsOutOfTime) {
    PlayOptions slow;
    slow.tickMs = 1000;
    Lines timeline;
    PlayResult r = play(test::catalog().get("X_5000"), slow, [&](const std::string& l) { timeline.push_back(l); });
    EXPECT_FALSE(r.reachedEnd);
    EXPECT_EQ(r.summary, "did not reach its end: the boss time attack ran out at 300000 ms");
    EXPECT_TRUE(test::contains(timeline, "300000 ms: boss time attack ran out"));
    for (const auto& l : timeline) EXPECT_EQ(l.find("spawn 0 killed"), std::string::npos) << l;

    // The same pace is fine where no time attack runs.
    EXPECT_TRUE(play(test::catalog().get("X_2000"), slow, [](const std::string&) {}).reachedEnd);
}

TEST(TowerPlay, TheExpiryIsRecordedOnceOnTheTickThatReachesIt) {
    test::Traced t("X_5009");
    t.session.start(0);
    Lines notes;
    t.session.host().setTimeline([&](const std::string& l) { notes.push_back(l); });
    t.session.tick(299999);
    EXPECT_FALSE(t.session.world().deathTimerExpired);
    t.session.tick(1);
    EXPECT_TRUE(t.session.world().deathTimerExpired);
    t.session.tick(16);
    EXPECT_EQ(test::count(notes, "boss time attack ran out"), 1);
}

TEST(TowerCheck, RelationsAndTheirNamedExceptions) {
    const test::CheckCase cases[] = {
        {"X_5007", "exceptions = [\"half_boss_codes_swapped\"]\n", "", "take the three codes after the regular ones"},
        {"X_5009", "exceptions = [\"long_floor\"]\n", "", "a floor has 43 or 48 spawns"},
        {"X_5000", "door_threshold = 9", "door_threshold = 8", "section 2's door threshold equals"},
        {"X_5000", "counted = [27, 35]", "counted = [28, 35]", "section 2's counted range starts at spawn 27"},
        // A section 2 monster moved in front of door 1.
        {"X_5000", "[698, 9582, 17417, 150000],", "[698, 12000, 17417, 150000],", "spawn 27 stands outside section 2"},
        {"X_5000", "[697, 17069, 17672, 150000],", "[697, 17069, 17672, -1],", "the same fourth value"},
        {"X_5000", "focus = [6497, 17345]", "focus = [6597, 17345]", "58 to 132 px outside section 2's rectangle"},
        {"X_5000", "players = [6212, 17545, 0]", "players = [6012, 17545, 0]", "254 to 437 px from the boss"},
        {"X_5000", "boss_facing = 1", "boss_facing = 0", "face opposite to the start"},
        {"X_5000", "weather = 0", "weather = 3", "element 0 to 2"},
    };
    test::expectCheckCases(cases);
}

TEST(TowerCheck, TheFifthFloorsScenesAreTheFirstFloors) {
    test::StageCopies t;
    t.copy("X_5000", "X_5000", "focus = [3040, 17098]", "focus = [3041, 17098]");
    t.copy("X_5004", "X_5004");
    EXPECT_TRUE(test::mentions(t.check("X_5004"), "scene DoorScene3 differs from X_5000's"));
}

TEST(SpecialCatalog, EveryStageKeepsItsRelations) {
    for (const auto& stage : test::catalog().stageNames()) {
        Problems p;
        test::catalog().check(stage, p);
        for (const auto& d : p) ADD_FAILURE() << d.str();
    }
}

}  // namespace
}  // namespace ss
