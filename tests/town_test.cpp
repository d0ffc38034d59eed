// The town: it builds itself in Load and Load2, logs every event and only sums its ticks.
#include <gtest/gtest.h>

#include "sim/autopilot.hpp"
#include "stage_copies.hpp"
#include "support.hpp"

namespace ss::test {
namespace {

// The golden trace pins the calls that start makes; the checks after it pin the world those calls
// leave behind. A change that alters one and not the other still fails here.
TEST(Town, LoadAndLoad2) {
    Traced t("Vuzuz");
    t.session.start(0);
    expectGolden("Vuzuz_load", t.lines);
    const World& w = t.session.world();
    // A wrong count stops the test here, before the lookups by id below, where at() throws for an
    // id that is absent.
    ASSERT_EQ(w.npcs.size(), 8u);
    for (const auto& [id, n] : w.npcs) EXPECT_TRUE(n.visible) << id;
    EXPECT_EQ(w.npcs.at(30001).facing, DIR_LEFT);
    EXPECT_EQ(w.npcs.at(30004).facing, DIR_RIGHT);
    EXPECT_TRUE(w.spawns.empty());
}

TEST(Town, EveryEventOnlyLogs) {
    Traced t("Vuzuz");
    t.session.start(0);
    // Empties the trace of what start wrote, so that each comparison in the loop sees the lines of
    // one event alone.
    t.take();
    // The code varies while the arguments stay fixed: whatever the code, the second argument, 400,
    // is logged and the result is 0.
    for (int code : {0, 1, 2, 3, 4, -1}) {
        t.session.event(code, 7, 400, 9);
        const std::vector<std::string> want = {"EventCall(" + std::to_string(code) + ", 7, 400, 9)", "EventCall: Script.Log(400)",
                                               "EventCall = 0"};
        EXPECT_EQ(t.take(), want) << code;
    }
}

TEST(Town, TicksCallNothing) {
    Traced t("Vuzuz");
    t.session.start(0);
    t.take();
    // An event that makes one call leaves three lines above: the entry, the call and the result.
    // Two lines therefore leave no room for a call. The last step is near the top of a double's
    // range, yet the sum, 18.5 + 1e308, is still finite.
    for (double ms : {0.0, 16.0, 2.5, 1e308}) {
        t.session.tick(ms);
        EXPECT_EQ(t.take().size(), 2u) << ms;
    }
}

TEST(Town, ReachesItsEndOnceLoadedAndTicked) {
    PlayOptions opt;
    // The end must be reached with story at 1 and at 0. The callback drops every string it gets,
    // so a failure shows only the summary.
    for (int story : {1, 0}) {
        opt.story = story;
        PlayResult r = play(catalog().get("Vuzuz"), opt, [](const std::string&) {});
        EXPECT_TRUE(r.reachedEnd) << r.summary;
    }
}

// One broken copy of the fixture town per relation, with the report it must give.
TEST(TownCheck, ABrokenCopyPerRelation) {
    // A row gives the stage, the text to replace, its replacement, the file:line:column of the
    // report and its wording. Numeric edits go just past the bound: with the start at x 500, a
    // left edge of 501 is the first to shut it out.
    const CheckCase cases[] = {
        {"X_9800", "bgm = 0", "bgm = 1", "X_9800.toml:5:7", "the town's BGM must be 0: found 1"},
        {"X_9800", "scroll = [0, 0, 3000, 2000]", "scroll = [501, 0, 3000, 2000]", "X_9800.toml:4:10",
         "the start at [500, 1000] must lie inside the scroll rectangle [501, 0, 3000, 2000]: its x 500 lies left of 501"},
        {"X_9800", "out_pos = [500, 1000]", "out_pos = [501, 1000]", "X_9800.toml:7:11", "the out position must be the start point [500, 1000]: found [501, 1000]"},
        {"X_9800", "out_scroll = [0, 0, 3000, 2000]", "out_scroll = [0, 0, 3001, 2000]", "X_9800.toml:8:14",
         "the out scroll rectangle must be the scroll rectangle [0, 0, 3000, 2000]: found [0, 0, 3001, 2000]"},
        {"X_9800", "npcs = [\n  [30009, 800, 1000, 1],\n  [30002, 1200, 1000, 0],\n  [30004, 1600, 1000, 1],\n]", "npcs = []", "X_9800.toml:11:8",
         "the town must have its NPCs: found none"},
        {"X_9800", "[30002, 1200, 1000, 0]", "[30002, 1200, 2001, 0]", "X_9800.toml:13:3",
         "NPC 30002 at [1200, 2001] must lie inside the scroll rectangle [0, 0, 3000, 2000]: its y 2001 lies below 2000"},
        // The town has no boss whose time a time attack could limit.
        {"X_9800", "bgm = 0", "bgm = 0\ntime_attack = 60000", "X_9800.toml:6:1", "unknown key 'time_attack'"},
    };
    expectCheckCases(fixtureDir("town"), cases);
}

}  // namespace
}  // namespace ss::test
