#include <gtest/gtest.h>

#include "stage_copies.hpp"
#include "support.hpp"

namespace ss {
namespace {

using Lines = std::vector<std::string>;

struct SuraRun : test::Traced {
    SuraRun() : Traced("X_2000") {
        session.start(0);
        take();
    }
    Lines tick(double ms = 16) {
        session.tick(ms);
        return test::callsFrom(take(), "Update");
    }
    Lines died(int spawn) {
        session.event(SC_EVENT_MON_DIE, 0, spawn, 0);
        return test::callsFrom(take(), "EventCall");
    }
    void rects(int answer) { session.host().answers().checkRectAll = answer; }
};

const char* kRect[] = {"", "2608, 10862, 3573, 11070", "3776, 10862, 4774, 11070", "5011, 10862, 5981, 11070",
                       "6256, 10862, 7181, 11070", "7460, 10862, 8370, 11070"};

std::string asked(int n, int answer) { return std::string("Script.CheckRectAll(") + kRect[n] + ") -> " + std::to_string(answer); }
std::string started(int n) { return "Script.RegisterCore(\"SceneBoss" + std::to_string(n) + "\", -1)"; }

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

TEST(Sura, RectanglesAreAskedOnlyWhenTheFlagsBeforeThemHold) {
    SuraRun s;
    s.rects(0);
    s.tick();
    // Armed, nothing met: the whole chain is asked, in order.
    EXPECT_EQ(s.tick(), (Lines{asked(1, 0), asked(2, 0), asked(3, 0), asked(4, 0), asked(5, 0)}));
    // A half boss that died before its scene takes its trigger out of the chain for good.
    s.died(2);
    EXPECT_EQ(s.tick(), (Lines{asked(1, 0), asked(3, 0), asked(4, 0), asked(5, 0)}));
    s.rects(1);
    EXPECT_EQ(s.tick(), (Lines{asked(1, 1), started(1)}));
    EXPECT_EQ(s.tick(), (Lines{asked(3, 1), started(3)}));
}

TEST(Sura, LaterTriggersFireBeforeArmingButTheFirstDoesNot) {
    SuraRun s;
    s.rects(1);
    // With no tick time yet the phase stays 0: trigger 1 is skipped, trigger 2 is not.
    EXPECT_EQ(s.tick(0), (Lines{asked(2, 1), started(2)}));
    EXPECT_EQ(s.tick(0), (Lines{asked(3, 1), started(3)}));
    EXPECT_EQ(s.tick(16), Lines{});
    EXPECT_EQ(s.tick(16), (Lines{asked(1, 1), started(1)}));
}

TEST(Sura, DeathsOpenTheNextDoorAndHideTheirOwnSlot) {
    SuraRun s;
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(s.died(n), (Lines{"Script.Log(" + std::to_string(n) + ")",
                                    "Script.SetObjectAction(0, " + std::to_string(n + 1) + ", 1, -1)",
                                    "Script.SetBossHPBar(0, " + std::to_string(n) + ")"}))
            << "half boss " << n;
    EXPECT_EQ(s.died(0), (Lines{"Script.Log(0)", "Script.SetBossHPBar(0, 0)", "Script.SetBGM(4)"}));
    // Indexes past the bosses, door touches and unknown codes only log.
    EXPECT_EQ(s.died(5), Lines{"Script.Log(5)"});
    for (int code : {0, int{SC_EVENT_OBJECT}, 4}) {
        s.session.event(code, 0, 1, 0);
        EXPECT_EQ(test::callsFrom(s.take(), "EventCall"), Lines{"Script.Log(1)"}) << "event " << code;
    }
    s.session.event(SC_EVENT_HUNT_FLAG, 0, 7, 0);
    EXPECT_EQ(test::callsFrom(s.take(), "EventCall"), (Lines{"Script.Log(7)", "Script.SetGameFlagAll(-1, 1)"}));
}

TEST(Sura, EveryBossKeepsItsOwnHpBarSlot) {
    SuraRun s;
    s.rects(1);
    for (int i = 0; i < 6; ++i) s.tick();
    s.session.host().runScenes();
    const World& w = s.session.world();
    EXPECT_EQ(w.hpBars, (std::set<int>{0, 1, 2, 3, 4}));
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(w.spawns[static_cast<std::size_t>(i)].held) << "spawn " << i;
    s.died(3);
    EXPECT_EQ(w.hpBars, (std::set<int>{0, 1, 2, 4}));
    s.died(0);
    EXPECT_EQ(w.hpBars, (std::set<int>{1, 2, 4}));
    EXPECT_EQ(w.bgm, 4);
}

TEST(Sura, Load2OpensDoorOneAndHoldsEveryBoss) {
    test::Traced t("X_2002");
    t.session.start(0);
    EXPECT_EQ(test::callsFrom(t.take(), "Load2"),
              (Lines{"Script.SetScrollRect(6175, 16290, 13688, 18401)", "Script.SetObjectAction(200, 0, 1, 0)",
                     "Script.SetObjectAction(200, 1, 1, 0)", "Script.SetObjectAction(200, 2, 1, 0)",
                     "Script.SetObjectAction(200, 3, 1, 0)", "Script.SetObjectAction(200, 4, 1, 0)",
                     "Script.SetObjectAction(0, 1, 1, -1)", "Script.SetEnemyDirection(0, 1)", "Script.SetEnemyDirection(1, 1)",
                     "Script.SetEnemyDirection(2, 1)", "Script.SetEnemyDirection(3, 1)", "Script.SetEnemyDirection(4, 1)"}));
}

// The twins start the same scene names and find them in their own directories.
TEST(Sura, TwinStagesRunTheirOwnCopiesOfTheScenes) {
    for (auto [twin, source] : {std::pair{"X_2007", "X_2000"}, std::pair{"X_2008", "X_2001"}}) {
        StagePtr a = test::catalog().get(twin);
        StagePtr b = test::catalog().get(source);
        for (int n = 1; n <= 5; ++n) {
            const std::string name = "SceneBoss" + std::to_string(n);
            ASSERT_NE(a->scene(name), nullptr);
            EXPECT_NE(a->scene(name), b->scene(name)) << "a copy of its own";
            EXPECT_TRUE(sameCalls(*a->scene(name), *b->scene(name))) << twin << " " << name;
        }
        test::Traced t(twin);
        t.session.start(0);
        t.session.host().answers().checkRectAll = 1;
        t.session.tick(16);
        t.session.tick(16);
        t.session.host().runScenes();
        EXPECT_EQ(t.session.world().scriptDir, twin);
        EXPECT_TRUE(test::contains(t.lines, "SceneBoss1: Script.SetObjectAction(0, 1, 0, -1)"));
    }
}

TEST(SuraCheck, ScenesDeclaredEqualMustBeEqual) {
    test::StageCopies t;
    t.copy("X_2000", "X_2000");
    t.copy("X_2007", "X_2007");
    EXPECT_TRUE(t.check("X_2007").empty());
    t.copy("X_2007", "X_2007", "players = [5120, 11082, 1]", "players = [5121, 11082, 1]");
    Problems p = t.check("X_2007");
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].message,
              "scene SceneBoss3 differs from X_2000's at call 3: NPC.SetPosAllPlayer(5121, 11082, 1) here, "
              "NPC.SetPosAllPlayer(5120, 11082, 1) there");
    EXPECT_GT(p[0].line, 0) << "reported at the same_scenes_as key";
    t.copy("X_2007", "X_2007", "same_scenes_as = \"X_2000\"", "same_scenes_as = \"X_2001\"");
    EXPECT_TRUE(test::mentions(t.check("X_2007"), "cannot be loaded"));
}

TEST(SuraCheck, RelationsAndTheirNamedExceptions) {
    const test::CheckCase cases[] = {
        {"X_2002", "exceptions = [\"final_trigger_short_of_boss\"]\n", "", "stands within rectangle 5's x range"},
        {"X_2004", "exceptions = [\"final_arena_scroll\"]\n", "", "only a final boss scene declared so sets an arena scroll"},
        {"X_2000", "[290, 4203, 11082, -1]", "[291, 4203, 11082, -1]", "half boss 2 takes code 290"},
        {"X_2000", "[290, 4203, 11082, -1]", "[290, 4203, 11080, -1]", "all five bosses stand on one y"},
        {"X_2000", "boss_death_bgm = 4", "boss_death_bgm = 5", "the boss-death BGM is 4"},
        {"X_2000", "[3776, 10862, 4774, 11070]", "[3500, 10862, 4774, 11070]", "rectangle 2 follows rectangle 1 without overlapping"},
        {"X_2000", "players = [3908, 11082, 1]", "players = [3908, 11082, 0]", "the players face the boss"},
        {"X_2000", "boss_facing = 0", "boss_facing = 1", "the bosses face the start side"},
    };
    test::expectCheckCases(cases);
}

}  // namespace
}  // namespace ss
