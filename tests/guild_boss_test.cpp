// The guild boss battle's relations on its fixture stage X_9710: one broken copy per relation.
#include <gtest/gtest.h>

#include "stage_copies.hpp"

namespace ss::test {
namespace {

// Each row one past its bound, with the report it must give at the value that breaks it.
TEST(GuildBossCheck, ABrokenCopyPerRelation) {
    const CheckCase cases[] = {
        {"X_9710", "spawns = [[436, 2200, 2100, -1]]", "spawns = [[436, 2200, 2100, 0]]", "X_9710.toml:11:11", "the boss's fourth value must be -1: found 0"},
        {"X_9710", "scroll = [500, 1000, 3000, 2500]", "scroll = [1001, 1000, 3000, 2500]", "X_9710.toml:4:10",
         "the start at [1000, 2000] must lie inside the scroll rectangle [1001, 1000, 3000, 2500]: its x 1000 lies left of 1001"},
        {"X_9710", "spawns = [[436, 2200, 2100, -1]]", "spawns = [[436, 2200, 2501, -1]]", "X_9710.toml:11:23",
         "the boss at [2200, 2501] must lie inside the scroll rectangle [500, 1000, 3000, 2500]: its y 2501 lies below 2500"},
        {"X_9710", "boss_trigger = [1800, 1800, 2600, 2100]", "boss_trigger = [1800, 1800, 2199, 2100]", "X_9710.toml:7:16",
         "the boss must stand inside the boss-trigger rectangle's x range 1800 to 2199: its x 2200 lies right of 2199"},
        {"X_9710", "door = 1", "door = 2", "X_9710.toml:15:8", "SceneBoss1 must close door 1 and release spawn 0: found door 2 and spawn 0"},
        {"X_9710", "\ncountdown = 10000", "", "X_9710.toml:13:1", "SceneBoss1 must start the mission countdown (countdown = ms): it starts none"},
        {"X_9710", "effect2 = [2200, 2100]", "effect2 = [2200, 2101]", "X_9710.toml:19:11", "the effect 2 point must be [2200, 2100]: SceneBoss1 has [2200, 2101]"},
        {"X_9710", "focus = [2200, 1900]", "focus = [2200, 1799]", "X_9710.toml:18:9",
         "the boss focus point must lie 133 to 300 px straight above the effect 2 point: found 301 px"},
        {"X_9710", "focus = [2200, 1900]", "focus = [2200, 1968]", "X_9710.toml:18:9",
         "the boss focus point must lie 133 to 300 px straight above the effect 2 point: found 132 px"},
        {"X_9710", "focus = [2200, 1900]", "focus = [2201, 1900]", "X_9710.toml:18:9",
         "the boss focus point must lie 133 to 300 px straight above the effect 2 point: its x 2201 stands off the effect 2 point's x 2200"},
        // The family's tolerance lets the players stand 1 px off the boss's y, not 2.
        {"X_9710", "players = [1900, 2100, 1]", "players = [1900, 2102, 1]", "X_9710.toml:17:11",
         "the players must be placed within 1 px of the boss's y 2100: SceneBoss1 places them at y 2102"},
        {"X_9710", "players = [1900, 2100, 1]", "players = [1900, 2100, 0]", "X_9710.toml:17:11",
         "the players must face the boss: they face left (0), the boss is 300 px to their right"},
        {"X_9710", "players = [1900, 2100, 1]", "players = [1799, 2100, 1]", "X_9710.toml:17:11",
         "the players must be placed inside the boss-trigger rectangle's x range 1800 to 2600: SceneBoss1 places them at x 1799"},
        {"X_9710", "countdown = 10000", "countdown = 10000\nweather = { element = 1, variant = 0, at = \"before\" }", "X_9710.toml:21:11",
         "the boss scene of the guild boss must set no weather: SceneBoss1 sets element 1 with variant 0"},
        {"X_9710", "countdown = 10000", "countdown = 10000\narena_scroll = [1000, 1000, 3000, 2500]", "X_9710.toml:21:16",
         "the boss scene of the guild boss must set no arena scroll rectangle: SceneBoss1 sets [1000, 1000, 3000, 2500]"},
    };
    expectCheckCases(fixtureDir("guild_boss"), cases);
}

// The accepting side of the row above that puts the players at y 2102: a check that demanded the
// exact y would pass that row and fail here.
TEST(GuildBossCheck, PlayersOneOffTheBossYAreWithinTheTolerance) {
    // One y on either side of the boss's 2100, since the distance counts in both directions.
    for (const char* y : {"players = [1900, 2101, 1]", "players = [1900, 2099, 1]"}) {
        // Built anew for each y, so the second edit starts from the fixture's own text and not
        // from the first edit.
        StageCopies t(fixtureDir("guild_boss"));
        t.copy("X_9710", "X_9710", "players = [1900, 2100, 1]", y);
        // No problem at all may be reported, so the edit leaves x 1900, inside the trigger's 1800
        // to 2600, and the facing 1 towards the boss at x 2200 as they were.
        EXPECT_TRUE(t.check("X_9710").empty()) << y;
    }
}

}  // namespace
}  // namespace ss::test
