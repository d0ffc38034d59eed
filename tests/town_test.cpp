// The town: it builds itself in Load and Load2, logs every event and only sums its ticks.
#include <gtest/gtest.h>

#include "sim/autopilot.hpp"
#include "support.hpp"

namespace ss::test {
namespace {

TEST(Town, LoadAndLoad2) {
    Traced t("Vuzuz");
    t.session.start(0);
    expectGolden("Vuzuz_load", t.lines);
    const World& w = t.session.world();
    ASSERT_EQ(w.npcs.size(), 8u);
    for (const auto& [id, n] : w.npcs) EXPECT_TRUE(n.visible) << id;
    EXPECT_EQ(w.npcs.at(30001).facing, DIR_LEFT);
    EXPECT_EQ(w.npcs.at(30004).facing, DIR_RIGHT);
    EXPECT_TRUE(w.spawns.empty());
}

TEST(Town, EveryEventOnlyLogs) {
    Traced t("Vuzuz");
    t.session.start(0);
    t.take();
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
    for (double ms : {0.0, 16.0, 2.5, 1e308}) {
        t.session.tick(ms);
        EXPECT_EQ(t.take().size(), 2u) << ms;
    }
}

TEST(Town, ReachesItsEndOnceLoadedAndTicked) {
    PlayOptions opt;
    for (int story : {1, 0}) {
        opt.story = story;
        PlayResult r = play(catalog().get("Vuzuz"), opt, [](const std::string&) {});
        EXPECT_TRUE(r.reachedEnd) << r.summary;
    }
}

}  // namespace
}  // namespace ss::test
