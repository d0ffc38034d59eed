// The tower rules on the fixture floors: X_9500, the long floor X_9501 with its half bosses'
// codes swapped, and X_9502 whose scenes are declared to be X_9500's.
#include <gtest/gtest.h>

#include "sim/autopilot.hpp"
#include "stage_copies.hpp"
#include "support.hpp"

namespace ss {
namespace {

using Lines = std::vector<std::string>;

// X_9500: section 1 counts spawns 3..22 (20), section 2 23..34 (12), section 3 35..42 (8).
struct Floor : test::Started {
    // Spawns 0 to 2 are the final boss and the two half bosses, which is why the counted spawns
    // begin at 3.
    Floor() : Started("X_9500", test::fixtures("tower")) {}
    // Every death of lo..hi; the calls of the last one.
    Lines kill(int lo, int hi) {
        // Every death in the range is sent, but only the calls of the last one are returned. Tests
        // that want the call that opens a door therefore stop one death short and send the
        // deciding one by itself. An empty range, lo above hi, sends nothing and returns no lines.
        Lines last;
        for (int i = lo; i <= hi; ++i) last = died(i);
        return last;
    }
    // The same answer goes to all three rectangles until it is set again, so what differs between
    // triggers in these tests is their flags.
    void rects(int answer) { session.host().answers().checkRectAll = answer; }
};

// The three calls are kept without an answer; each test appends " -> 1", the form in which the
// trace records the result.
const std::string kRect1 = "Script.CheckRectAll(3600, 800, 4400, 1000)";
const std::string kRect2 = "Script.CheckRectAll(6100, 800, 6900, 1000)";
const std::string kRect3 = "Script.CheckRectAll(8100, 800, 8900, 1000)";

// Each section has its own counter, and its door opens inside the EventCall of the death that
// fills it, not on a later tick. The sections can be cleared in any order.
TEST(Tower, EachDoorOpensInTheCallThatReachesItsThreshold) {
    Floor f;
    // Section 2 first: its 12th death opens door 3, although section 1 has not been cleared.
    EXPECT_EQ(f.kill(23, 33).size(), 1u) << "the 11th death opens nothing";
    // Spawns 23 to 34 are 12 deaths, equal to section 2's threshold, so this one registers the
    // door scene and then opens door 3. Section n opens door 2n - 1: doors 1, 3 and 5.
    EXPECT_EQ(f.died(34), (Lines{"Script.Log(34)", "Script.RegisterCore(\"DoorScene2\", -1)", "Script.SetObjectAction(0, 3, 1, -1)"}));
    EXPECT_EQ(f.died(34), Lines{"Script.Log(34)"}) << "past its threshold a counter opens nothing more";
    // 19 of section 1's 20 deaths, and below it 7 of section 3's 8. A single line means that only
    // the log call was made.
    EXPECT_EQ(f.kill(3, 21).size(), 1u);
    EXPECT_EQ(f.kill(35, 41).size(), 1u);
    // Bosses, and indexes past the last spawn, count toward no section: with sections 1 and 3 one
    // death short, none of them opens door 1 or door 5.
    for (int i : {0, 1, 2, 43})
        for (const auto& l : f.died(i)) EXPECT_EQ(l.find("DoorScene"), std::string::npos) << "spawn " << i << ": " << l;
    // The 20th death counted for section 1, which shows that the four sent just before it added
    // nothing.
    EXPECT_EQ(f.died(22), (Lines{"Script.Log(22)", "Script.RegisterCore(\"DoorScene1\", -1)", "Script.SetObjectAction(0, 1, 1, -1)"}));
    EXPECT_EQ(f.died(42), (Lines{"Script.Log(42)", "Script.RegisterCore(\"DoorScene3\", -1)", "Script.SetObjectAction(0, 5, 1, -1)"}));
    // Doors 1, 3 and 5 were opened by the sections, doors 2 and 4 by the deaths of half bosses 1
    // and 2 in the loop above.
    EXPECT_EQ(f.session.world().doorOpen.size(), 5u);
}

TEST(Tower, ADeathCountsForTheFirstSectionWhoseRangeHoldsIt) {
    // Ranges that overlap fail the check; loaded without it, a death still counts once, for the
    // first section that holds it: section 2's 3..34 counts only 23..34.
    test::StageCopies t(test::fixtureDir("tower"));
    t.copy("X_9500", "X_9500", "counted = [23, 34]", "counted = [3, 34]");
    // Checking and loading are separate steps: the check reports the overlap, yet the catalog
    // below still loads the stage, so the counting rule can be observed.
    EXPECT_FALSE(t.check("X_9500").empty());
    // Reads the edited copies instead of the fixtures. It is declared before the session so that
    // it is destroyed after it.
    Catalog c(templateRegistry(), t.dir());
    test::Started f("X_9500", c);
    // Both ranges hold these spawns. If a death counted for each of them, section 2 would reach 12
    // at spawn 14 and door 3 would open there; one line per death shows that it does not.
    for (int i = 3; i <= 21; ++i) EXPECT_EQ(f.died(i).size(), 1u) << "spawn " << i;
    EXPECT_EQ(f.died(22), (Lines{"Script.Log(22)", "Script.RegisterCore(\"DoorScene1\", -1)", "Script.SetObjectAction(0, 1, 1, -1)"}));
    for (int i = 23; i <= 33; ++i) EXPECT_EQ(f.died(i).size(), 1u) << "spawn " << i;
    // The 12th death that only section 2 holds, counting from 23, so door 3 opens where it would
    // have without the overlap.
    EXPECT_EQ(f.died(34), (Lines{"Script.Log(34)", "Script.RegisterCore(\"DoorScene2\", -1)", "Script.SetObjectAction(0, 3, 1, -1)"}));
}

TEST(Tower, OtherEventsCountNothingTowardADoor) {
    Floor f;
    // Leaves section 1 one death short, so a single event wrongly counted below would open door 1
    // at once.
    f.kill(3, 21);
    EXPECT_EQ(f.event(SC_EVENT_HUNT_FLAG, 0), (Lines{"Script.Log(0)", "Script.SetGameFlagAll(-1, 1)"}));
    EXPECT_EQ(f.event(SC_EVENT_OBJECT, 1), (Lines{"Script.Log(1)", "Script.CommonMes(1)"}));
    // Carries the number of the very spawn that is still needed, but under another event code, so
    // it is logged and not counted.
    EXPECT_EQ(f.event(7, 22), Lines{"Script.Log(22)"});
    // Three calls: the log, the door scene and the door itself. The threshold is reached only now,
    // so the events in between added nothing.
    EXPECT_EQ(f.died(22).size(), 3u);
}

TEST(Tower, TriggerChainAsksInOrderAndStartsOneSceneATick) {
    Floor f;
    f.rects(1);
    // The first tick with time in it only moves the phase on, even though every rectangle would
    // answer 1.
    EXPECT_EQ(f.tick(), Lines{}) << "the arming tick asks nothing";
    // Doors still shut: every rectangle is met, every door flag fails, so all three are asked.
    EXPECT_EQ(f.tick(), (Lines{kRect1 + " -> 1", kRect2 + " -> 1", kRect3 + " -> 1"}));
    // Kills all 40 regular monsters, which opens doors 1, 3 and 5 and so fulfils the flag that
    // each trigger was missing.
    f.kill(3, 42);
    // The trigger that fires ends the tick, so rectangles 2 and 3 are not asked. The music changes
    // before the scene is registered: 5 for a half boss, 1 for the final boss.
    EXPECT_EQ(f.tick(), (Lines{kRect1 + " -> 1", "Script.SetBGM(5)", "Script.RegisterCore(\"SceneBoss1\", -1)"}));
    EXPECT_EQ(f.tick(), (Lines{kRect2 + " -> 1", "Script.SetBGM(5)", "Script.RegisterCore(\"SceneBoss2\", -1)"}));
    EXPECT_EQ(f.tick(), (Lines{kRect3 + " -> 1", "Script.SetBGM(1)", "Script.RegisterCore(\"SceneBoss3\", -1)"}));
    EXPECT_EQ(f.tick(), Lines{});
}

TEST(Tower, LaterSectionsNeedNoArmingTick) {
    Floor f;
    // Opens door 3 only. Trigger 2 can fire while sections 1 and 3 are still closed.
    f.kill(23, 34);
    f.rects(1);
    // No tick time yet: the phase stays 0, so trigger 1 is passed over without asking its
    // rectangle, while trigger 2 reads only its own flags.
    EXPECT_EQ(f.tick(0), (Lines{kRect2 + " -> 1", "Script.SetBGM(5)", "Script.RegisterCore(\"SceneBoss2\", -1)"}));
    // Trigger 2 is spent and is no longer asked. Rectangle 3 is met, but door 5 is shut, so no
    // scene follows.
    EXPECT_EQ(f.tick(0), Lines{kRect3 + " -> 1"});
    EXPECT_EQ(f.tick(16), Lines{}) << "the arming tick";
    // Now that the phase is set, trigger 1 takes part in the chain. A trigger whose door is shut
    // does not end the tick, so rectangle 3 is asked as well.
    EXPECT_EQ(f.tick(16), (Lines{kRect1 + " -> 1", kRect3 + " -> 1"})) << "doors 1 and 5 are still shut";
}

TEST(Tower, HalfBossDeathsOpenDoorsTwoAndFourAndRestoreTheStageMusic) {
    Floor f;
    // Opens the three section doors first, so that a trigger missing from the chain later can be
    // put down to its boss's death and not to a shut door.
    f.kill(3, 42);
    // Half boss 2 first: out of order, it still opens door 4.
    EXPECT_EQ(f.died(2), (Lines{"Script.Log(2)", "Script.SetBGM(2)", "Script.SetObjectAction(0, 4, 1, -1)", "Script.SetBossHPBar(0, 2)"}));
    // Half boss n opens door 2n, here door 2, and sets the music back to 2, the stage's own bgm,
    // before hiding its bar.
    EXPECT_EQ(f.died(1), (Lines{"Script.Log(1)", "Script.SetBGM(2)", "Script.SetObjectAction(0, 2, 1, -1)", "Script.SetBossHPBar(0, 1)"}));
    EXPECT_EQ(f.died(0), (Lines{"Script.Log(0)", "Script.SetBossHPBar(0, 0)"})) << "the final boss's death sets no music";
    // Both half bosses died before their scenes: their triggers are out of the chain for good,
    // and their doors keep showing the message.
    f.rects(1);
    // The arming tick, discarded; the chain is read on the next one.
    f.tick();
    // Rectangles 1 and 2 are not even asked, because their bosses are dead. Trigger 3 still fires
    // although the final boss died above: a dead final boss does not take its trigger out.
    EXPECT_EQ(f.tick(), (Lines{kRect3 + " -> 1", "Script.SetBGM(1)", "Script.RegisterCore(\"SceneBoss3\", -1)"}));
    EXPECT_EQ(f.tick(), Lines{});
    // Two lines are the log and the message. The message ends when the scene starts, not when the
    // boss dies, so doors 1 and 3 still show it, while door 5, whose scene has started, only logs.
    EXPECT_EQ(f.event(SC_EVENT_OBJECT, 1).size(), 2u);
    EXPECT_EQ(f.event(SC_EVENT_OBJECT, 3).size(), 2u);
    EXPECT_EQ(f.event(SC_EVENT_OBJECT, 5).size(), 1u);
}

TEST(Tower, CatchBossShowsOnDoorsOneThreeFiveUntilTheirSceneStarts) {
    Floor f;
    for (int door = 1; door <= 6; ++door) {
        // The odd doors are the ones a section opens and a boss scene follows. Doors 2, 4 and 6
        // only log.
        const bool shows = door == 1 || door == 3 || door == 5;
        EXPECT_EQ(f.event(SC_EVENT_OBJECT, door).size(), shows ? 2u : 1u) << "door " << door;
    }
    f.kill(3, 22);
    f.rects(1);
    // The first of these two ticks arms and the second starts the scene; without the first, no
    // scene would have started when door 1 is touched again.
    f.tick();
    f.tick();  // SceneBoss1
    EXPECT_EQ(f.event(SC_EVENT_OBJECT, 1), Lines{"Script.Log(1)"});
    // The message is kept per door: the start of SceneBoss1 silences door 1 and leaves door 3 as
    // it was.
    EXPECT_EQ(f.event(SC_EVENT_OBJECT, 3), (Lines{"Script.Log(3)", "Script.CommonMes(1)"}));
}

TEST(Tower, Load2ArmsTheTimeAttackLast) {
    // Traced keeps the lines of Load and Load2, which Started would have taken away.
    test::Traced t("X_9501", test::fixtures("tower"));
    t.session.start(0);
    const Lines load = test::callsFrom(t.lines, "Load");
    // A floor declared so keeps its half bosses' codes the other way round.
    EXPECT_EQ(load[7], "Script.CreateMon(16, 8500, 1000, -1)");
    // Spawn 1, half boss 1, gets 15 and spawn 2 gets 14, while on X_9500 they are 14 and 15. The
    // places stay in section order; only the codes change over.
    EXPECT_EQ(load[8], "Script.CreateMon(15, 4000, 1000, -1)");
    EXPECT_EQ(load[9], "Script.CreateMon(14, 6500, 1000, -1)");
    // The final boss is named by its code, that of spawn 0, and not by its spawn number. It comes
    // last, after the spawns have been created.
    EXPECT_EQ(load.back(), "Script.SetFinalBoss(16)");
    const Lines load2 = test::callsFrom(t.lines, "Load2");
    // Fatal, because the next lines index up to 8. The exact size also proves that no call follows
    // the timer.
    ASSERT_EQ(load2.size(), 9u);
    EXPECT_EQ(load2[7], "Script.WeatherEffect(2, 0)");
    EXPECT_EQ(load2[8], "Script.SetDeathTimer(0, 300000)");
    // The timer is empty on a stage without a time attack, so it must be known to hold a value
    // before it is dereferenced.
    ASSERT_TRUE(t.session.world().deathTimerMs);
    EXPECT_EQ(*t.session.world().deathTimerMs, 300000);
}

TEST(TowerPlay, EveryFloorIsPlayedSectionBySection) {
    // Plays the ten committed floors X_5000 to X_5009, not the fixtures, so an edit to the level
    // data that makes a floor unplayable shows here.
    for (int n = 5000; n <= 5009; ++n) {
        const std::string stage = "X_" + std::to_string(n);
        Lines timeline;
        PlayResult r = play(test::catalog().get(stage), {}, [&](const std::string& l) { timeline.push_back(l); });
        EXPECT_TRUE(r.reachedEnd) << stage << ": " << r.summary;
        // The boss scenes start in section order, each after its own door opened.
        std::vector<std::string> order;
        // A timeline line begins with its time, as in "300000 ms: boss time attack ran out", so
        // each event is matched against the end of the line. The length test keeps compare from
        // starting at a position below zero.
        for (const auto& l : timeline)
            for (const char* what : {"door 1 opened", "door 3 opened", "door 5 opened", "scene SceneBoss1 started",
                                     "door 2 opened", "scene SceneBoss2 started", "door 4 opened", "scene SceneBoss3 started"})
                if (l.size() > std::string(what).size() && l.compare(l.size() - std::string(what).size(), std::string::npos, what) == 0)
                    order.emplace_back(what);
        // The three section doors open before the first boss scene, and each half boss's death
        // then opens the way to the next scene. Comparing the whole list also catches an event
        // that is missing or happens twice.
        EXPECT_EQ(order, (Lines{"door 1 opened", "door 3 opened", "door 5 opened", "scene SceneBoss1 started", "door 2 opened",
                                "scene SceneBoss2 started", "door 4 opened", "scene SceneBoss3 started"}))
            << stage;
    }
}

TEST(TowerPlay, AFloorPlayedTooSlowlyRunsOutOfTime) {
    PlayOptions slow;
    // Each step of the autopilot now costs a full second of stage time, enough for the 300000 ms
    // to run out before the final boss is dead.
    slow.tickMs = 1000;
    Lines timeline;
    PlayResult r = play(test::fixtures("tower").get("X_9500"), slow, [&](const std::string& l) { timeline.push_back(l); });
    EXPECT_FALSE(r.reachedEnd);
    // The run ends by reporting the reason instead of going on past the limit; the timeline must
    // carry the same time as the summary.
    EXPECT_EQ(r.summary, "did not reach its end: the boss time attack ran out at 300000 ms");
    EXPECT_TRUE(test::contains(timeline, "300000 ms: boss time attack ran out"));
    // Spawn 0 is the final boss. No line may report its death, or the floor would have been
    // cleared in spite of the expired timer.
    for (const auto& l : timeline) EXPECT_EQ(l.find("spawn 0 killed"), std::string::npos) << l;

    // The same pace is fine where no time attack runs.
    EXPECT_TRUE(play(test::fixtures("sura").get("X_9200"), slow, [](const std::string&) {}).reachedEnd);
}

TEST(TowerPlay, TheExpiryIsRecordedOnceOnTheTickThatReachesIt) {
    test::Traced t("X_9501", test::fixtures("tower"));
    t.session.start(0);
    Lines notes;
    // Set after start, so notes are collected only from the ticks below.
    t.session.host().setTimeline([&](const std::string& l) { notes.push_back(l); });
    // One millisecond short of the limit. The elapsed time adds up over ticks, so the next tick of
    // 1 ms brings it to exactly 300000, and reaching the limit is enough to expire.
    t.session.tick(299999);
    EXPECT_FALSE(t.session.world().deathTimerExpired);
    t.session.tick(1);
    EXPECT_TRUE(t.session.world().deathTimerExpired);
    // A tick after the expiry must not record it again; the count below is taken over all three
    // ticks.
    t.session.tick(16);
    EXPECT_EQ(test::count(notes, "boss time attack ran out"), 1);
}

// One row per relation of the family, each one past its bound, with the report it must give.
TEST(TowerCheck, RelationsAndTheirNamedExceptions) {
    // Distances are measured from the section's own points. Section 2's rectangle starts at x
    // 6100, so a door focus at 5967 is 133 px out and one at 6043 is 57, each one pixel past the
    // bounds of 58 and 132. With the boss at x 6500, players at 6062 and 6247 stand 438 and 253 px
    // away, just past 437 and 254. One edit can break several relations: moving the players to
    // [6700, 1000, 0] fills two rows, one for the side and one for the facing.
    const test::CheckCase cases[] = {
        {"X_9500", "[[sections]]\ncounted = [3, 22]", "[[sections]]\ncounted = [3, 22]\ndoor_threshold = 20\nboss_trigger = [3600, 800, 4400, 1000]\n\n[[sections]]\ncounted = [3, 22]", "X_9500.toml:59:1", "a floor has three [[sections]], section 1 first: found 4"},
        {"X_9500", "  [13, 7700, 1000, 150000],\n", "  [13, 7700, 1000, 150000],\n  [10, 7750, 1000, 150000],\n", "X_9500.toml:13:10",
         "a floor's number of spawns must be 43 or 48: found 44"},
        {"X_9501", ", \"long_floor\"", "", "X_9501.toml:14:10", "a floor's number of spawns must be 43 or 48: found 56"},
        {"X_9500", "counted = [23, 34]", "counted = [24, 34]", "X_9500.toml:65:11",
         "section 2's counted range's first spawn, the one after section 1's, must be 23: found 24"},
        {"X_9500", "door_threshold = 12", "door_threshold = 11", "X_9500.toml:66:18",
         "section 2's door threshold, the number of its regular monsters, must be 12: found 11"},
        {"X_9500", "counted = [35, 42]", "counted = [35, 41]", "X_9500.toml:70:11", "section 3's counted range's last spawn, the floor's last, must be 42: found 41"},
        {"X_9500", "[11, 1600, 1000, 150000]", "[9, 1600, 1000, 150000]", "X_9500.toml:13:10",
         "the regular monsters must take four consecutive codes: found 9, 10, 11, 12, 13"},
        {"X_9500", "[14, 4000, 1000, -1]", "[15, 4000, 1000, -1]", "X_9500.toml:13:10",
         "half boss 1, half boss 2 and the final boss must take the three codes after the regular ones, 14, 15 and 16: found 15, 15 and 16"},
        {"X_9501", "\"half_boss_codes_swapped\", ", "", "X_9501.toml:14:10",
         "half boss 1, half boss 2 and the final boss must take the three codes after the regular ones, 14, 15 and 16: found 15, 14 and 16"},
        {"X_9500", "[13, 3000, 1000, 150000]", "[12, 3000, 1000, 150000]", "X_9500.toml:13:10",
         "the highest regular code, 13, must stand on two spawns in two different sections: found 1 spawn in 1 section"},
        {"X_9500", "[14, 4000, 1000, -1]", "[14, 4000, 1000, 0]", "X_9500.toml:15:3", "spawn 1's fourth value, as every boss's, must be -1: found 0"},
        {"X_9500", "[10, 1100, 1000, 150000]", "[10, 1100, 1000, 5]", "X_9500.toml:17:3", "the regular monsters' fourth value must be -1 or 150000: found 5"},
        {"X_9500", "[10, 1200, 1000, 150000]", "[10, 1200, 1000, -1]", "X_9500.toml:18:3",
         "spawn 4's fourth value, spawn 3's as on every floor, must be 150000: found -1"},
        {"X_9500", "time_attack = 300000\n", "", "X_9500.toml:1:1", "a floor must run a boss time attack of 300000 ms: found none"},
        {"X_9500", "time_attack = 300000", "time_attack = 180000", "X_9500.toml:3:15", "a floor must run a boss time attack of 300000 ms: found 180000 ms"},
        {"X_9500", "bgm = 2", "bgm = 4", "X_9500.toml:6:7", "a floor's stage BGM must be 2 or 6: found 4"},
        {"X_9500", "weather = 0", "weather = 3", "X_9500.toml:10:11", "a floor's weather must be element 0 to 2 (fire, water or earth): found 3"},
        {"X_9500", "boss_facing = 0", "boss_facing = 1", "X_9500.toml:9:15", "the bosses must face opposite to the start, which faces right (1): found right (1)"},
        {"X_9500", "scroll = [0, 0, 9500, 2000]", "scroll = [1001, 0, 9500, 2000]", "X_9500.toml:5:10",
         "the start at [1000, 1000] must lie inside the scroll rectangle [1001, 0, 9500, 2000]: its x 1000 lies left of 1001"},
        {"X_9500", "focus = [6000, 900]", "focus = [5967, 900]", "X_9500.toml:80:9",
         "the door focus point must lie 58 to 132 px outside section 2's rectangle, on the start side: found 133"},
        {"X_9500", "focus = [6000, 900]", "focus = [6043, 900]", "X_9500.toml:80:9",
         "the door focus point must lie 58 to 132 px outside section 2's rectangle, on the start side: found 57"},
        // A section 2 monster on the far edge of section 1's rectangle.
        {"X_9500", "[10, 4500, 1000, 150000]", "[10, 4400, 1000, 150000]", "X_9500.toml:37:3",
         "spawn 23 must stand inside section 2, from x 4400 to its door at x 6000, and inside the scroll rectangle [0, 0, 9500, 2000]: found [4400, 1000]"},
        {"X_9500", "[15, 6500, 1000, -1]", "[15, 6901, 1000, -1]", "X_9500.toml:16:3",
         "the boss must stand inside the boss-trigger rectangle's x range 6100 to 6900: its x 6901 lies right of 6900"},
        {"X_9500", "[16, 8500, 1000, -1]", "[16, 8500, 2001, -1]", "X_9500.toml:14:3",
         "section 3's boss at [8500, 2001] must lie inside the scroll rectangle [0, 0, 9500, 2000]: its y 2001 lies below 2000"},
        {"X_9500", "door = 3", "door = 4", "X_9500.toml:96:8", "SceneBoss2 must close door 3 and release spawn 2: found door 4 and spawn 2"},
        {"X_9500", "focus = [6500, 800]", "focus = [6500, 765]", "X_9500.toml:99:9",
         "the boss focus point must lie 170 to 234 px straight above the effect 2 point: found 235 px"},
        {"X_9500", "focus = [6500, 800]", "focus = [6500, 831]", "X_9500.toml:99:9",
         "the boss focus point must lie 170 to 234 px straight above the effect 2 point: found 169 px"},
        {"X_9500", "focus = [6500, 800]", "focus = [6501, 800]", "X_9500.toml:99:9",
         "the boss focus point must lie 170 to 234 px straight above the effect 2 point: its x 6501 stands off the effect 2 point's x 6500"},
        {"X_9500", "effect2 = [6500, 1000]", "effect2 = [6500, 1001]", "X_9500.toml:100:11", "the effect 2 point must be [6500, 1000]: SceneBoss2 has [6500, 1001]"},
        {"X_9500", "players = [6200, 1000, 1]", "players = [6200, 1001, 1]", "X_9500.toml:98:11",
         "the players must be placed on the boss's y 1000: SceneBoss2 places them at y 1001"},
        {"X_9500", "players = [6200, 1000, 1]", "players = [6062, 1000, 1]", "X_9500.toml:98:11",
         "the players must stand 254 to 437 px from the boss on the start's side: found 438 px"},
        {"X_9500", "players = [6200, 1000, 1]", "players = [6247, 1000, 1]", "X_9500.toml:98:11",
         "the players must stand 254 to 437 px from the boss on the start's side: found 253 px"},
        {"X_9500", "players = [6200, 1000, 1]", "players = [6700, 1000, 0]", "X_9500.toml:98:11",
         "the players must stand 254 to 437 px from the boss on the start's side: SceneBoss2 places them at x 6700, 200 px to the boss's right, on the other side"},
        {"X_9500", "players = [6200, 1000, 1]", "players = [6200, 1000, 0]", "X_9500.toml:98:11",
         "the players must face the boss: they face left (0), the boss is 300 px to their right"},
        {"X_9500", "players = [6200, 1000, 1]", "players = [6700, 1000, 0]", "X_9500.toml:98:11",
         "the players must face as the start does, right (1): SceneBoss2 turns them left (0)"},
        {"X_9500", "players = [6200, 1000, 1]", "players = [6099, 1000, 1]", "X_9500.toml:98:11",
         "the players must be placed inside the boss-trigger rectangle's x range 6100 to 6900: SceneBoss2 places them at x 6099"},
        {"X_9500", "effect2 = [6500, 1000]", "effect2 = [6500, 1000]\nweather = { element = 1, variant = 0, at = \"before\" }", "X_9500.toml:101:11",
         "the boss scene of a floor must set no weather: SceneBoss2 sets element 1 with variant 0"},
        {"X_9500", "effect2 = [6500, 1000]", "effect2 = [6500, 1000]\narena_scroll = [6000, 0, 7000, 2000]", "X_9500.toml:101:16",
         "the boss scene of a floor must set no arena scroll rectangle: SceneBoss2 sets [6000, 0, 7000, 2000]"},
        // An exception of another family is named with the ones this family allows.
        {"X_9500", "weather = 0", "weather = 0\nexceptions = [\"final_arena_scroll\"]", "X_9500.toml:11:15",
         "an exception must be one the tower family allows: \"final_arena_scroll\" is not (it allows half_boss_codes_swapped, long_floor)"},
    };
    test::expectCheckCases(test::fixtureDir("tower"), cases);
}

// X_9502 declares X_9500's scenes its own: an edit to either stage is reported at that key.
TEST(TowerCheck, ScenesDeclaredEqualMustBeEqual) {
    // Replaces the header of DoorScene2 and ends with that same header, so the old table still
    // follows the new scene intact. The cases keep pointers into this string, so it has to outlive
    // them unchanged.
    const std::string extraScene = "[scenes.DoorScene9]\nform = \"door\"\nfocus = [6000, 900]\n\n[scenes.DoorScene2]";
    // "Here" is the stage that declares the equality and "there" the one it names, so an edit to
    // X_9500 shows up on the "there" side. A scene too many is reported in both directions, with a
    // message of its own for each.
    const test::CheckCase cases[] = {
        {"X_9500", "focus = [8000, 900]", "focus = [8001, 900]", "X_9502.toml:3:18",
         "scene DoorScene3 differs from X_9500's at call 3: Script.SetFocus2(8000, 900, 1) here, Script.SetFocus2(8001, 900, 1) there"},
        {"X_9500", "[scenes.DoorScene2]", extraScene.c_str(), "X_9502.toml:3:18", "X_9500 has scene DoorScene9, which this stage lacks"},
        {"X_9502", "[scenes.DoorScene2]", extraScene.c_str(), "X_9502.toml:3:18", "scene DoorScene9 has no counterpart in X_9500"},
    };
    for (const auto& c : cases) {
        // New copies for every case, so that one edit cannot add to the problems of the next.
        test::StageCopies t(test::fixtureDir("tower"));
        t.copy("X_9500", "X_9500");
        t.copy("X_9502", "X_9502");
        // Only the stage named in the row is edited; the other copy stays as the fixture has it.
        t.edit(c.stage, c.from, c.to);
        std::string all;
        // Always checks X_9502, whichever stage was edited, because that is where the equality is
        // declared.
        const Problems p = t.check("X_9502");
        // Gathers every problem found, so that a failing case shows what was reported instead of
        // the expected line.
        for (const auto& d : p) all += "\n  " + d.str();
        EXPECT_TRUE(test::reportsAt(p, c.where, c.problem)) << c.stage << ": " << c.to << " should report at " << c.where << ": " << c.problem
                                                           << "; got:" << all;
    }
}

// Runs over whatever stages the committed catalog lists, of every family, so a new stage is
// covered without a change here.
TEST(SpecialCatalog, EveryStageKeepsItsRelations) {
    for (const auto& stage : test::catalog().stageNames()) {
        Problems p;
        test::catalog().check(stage, p);
        // A failure added this way does not stop the test, so one run lists all the problems of
        // all stages, each with its position.
        for (const auto& d : p) ADD_FAILURE() << d.str();
    }
}

}  // namespace
}  // namespace ss
