// Every relation of the single-boss story families, one broken copy each: the report stands at
// the value that breaks it and names the values and the bound. A bounded relation's copy sits one
// past its bound, so a bound loosened by mistake fails here.
#include <string>

#include <gtest/gtest.h>

#include "stage_copies.hpp"
#include "support.hpp"

namespace ss::test {
namespace {

// The row is matched as exact text, so its two leading spaces, the comment and the line break all
// belong to it. It serves twice: as the text the first X_9100 row replaces, and as the tail of
// kManyMore. If the fixture's chest row is reworded, this constant must change with it.
constexpr const char* kLastChest = "  [601, 1200, 1000, -1],  # chest\n";
// 22 regular monsters before X_9100's last chest make 39 spawns, one past the family's 38.
const std::string kManyMore = [] {
    // The replacement starts with the added monsters and ends with the chest row it took away, so
    // the chest stays the last spawn. X_9100 has 17 spawns: the boss as spawn 0, chest 1, monsters
    // 2 to 15 and chest 16. 17 + 22 makes 39, and the chest row moves from spawn 16 to spawn 38.
    // The string is kept at namespace scope because the table below holds only its c_str()
    // pointer, which is valid only as long as the string lives.
    std::string s;
    for (int i = 0; i < 22; ++i) s += "  [9, 2800, 1000, -1],\n";
    return s + kLastChest;
}();

// X_9100: the first story chapters' family, chests 1 and 16, regular monsters 2..15.
TEST(StoryFamily, EveryRelationReportsAtItsValueWithTheValues) {
    const CheckCase cases[] = {
        {"X_9100", kLastChest, kManyMore.c_str(), "X_9100.toml:18:10", "a stage of this family must have 17 to 38 spawns: found 39"},
        {"X_9100", "chests = [1, 16]", "chests = [1, 2, 3, 16]", "X_9100.toml:13:10", "at most two chests must stand before the regular monsters: found 3, spawns 1 to 3"},
        {"X_9100", "chests = [1, 16]", "chests = [1, 5, 16]", "X_9100.toml:13:10", "chests must stand right after the boss or as the last spawn: 3 given, 2 of them stand there"},
        {"X_9100", "[50, 5000, 1000, -1],", "[50, 5000, 1000, 150000],", "X_9100.toml:19:3", "the boss must take the fourth value -1: found 150000"},
        {"X_9100", "[600, 1200, 1000, -1],", "[600, 1200, 1000, 150000],", "X_9100.toml:20:3", "chest 1 must take the fourth value -1: found 150000"},
        {"X_9100", "[9, 1500, 1000, -1],", "[9, 1500, 1000, 150001],", "X_9100.toml:21:3", "spawn 2, a regular monster, must take the fourth value -1 or 150000: found 150001"},
        {"X_9100", "bgm = 4\n", "bgm = 5\n", "X_9100.toml:5:7", "a story stage's BGM must be 2, 4, 7 or 8: found 5"},
        {"X_9100", "boss_bgm = 5", "boss_bgm = 4", "X_9100.toml:6:12", "a boss BGM must be 1, 5 or 6: found 4"},
        {"X_9100", "boss_trigger = [4500, 800, 5500, 1000]", "boss_trigger = [5001, 800, 5500, 1000]", "X_9100.toml:19:3", "the boss must stand inside the boss-trigger rectangle's x range 5001 to 5500: its x 5000 lies left of 5001"},
        {"X_9100", "boss_trigger = [4500, 800, 5500, 1000]", "boss_trigger = [4500, 800, 5500, 1002]", "X_9100.toml:19:3", "the boss must stand -1 to 22 px below the boss-trigger rectangle's bottom edge y 1002 (negative: above it): found -2"},
        {"X_9100", "chests = [1, 16]", "chests = [1, 16]\nexceptions = [\"start_faces_away\"]", "X_9100.toml:4:9", "the start must face away from the boss: it faces right (1), the boss is 4000 px to its right"},
        {"X_9100", "start = [1000, 1000, 1]", "start = [5800, 1000, 0]", "X_9100.toml:4:9", "the start must lie on the door's side of the boss: the start at x 5800, the boss at x 5000, the door focus at x 4400"},
        {"X_9100", "focus = [4400, 950]", "focus = [4412, 950]", "X_9100.toml:40:9", "the door focus point must lie 89 to 218 px outside the boss-trigger rectangle in x, on the door's side: found 88"},
        {"X_9100", "focus = [5000, 800]", "focus = [5000, 699]", "X_9100.toml:47:9", "the boss focus point must lie 133 to 300 px straight above the effect 2 point: found 301 px"},
        {"X_9100", "focus = [5000, 800]", "focus = [5000, 868]", "X_9100.toml:47:9", "the boss focus point must lie 133 to 300 px straight above the effect 2 point: found 132 px"},
        {"X_9100", "focus = [5000, 800]", "focus = [5001, 800]", "X_9100.toml:47:9", "the boss focus point must lie 133 to 300 px straight above the effect 2 point: its x 5001 stands off the effect 2 point's x 5000"},
        {"X_9100", "players = [4700, 1000, 1]", "players = [4700, 1002, 1]", "X_9100.toml:46:11", "the players must be placed within 1 px of the boss's y 1000: SceneBoss1 places them at y 1002"},
        {"X_9100", "players = [4700, 1000, 1]", "players = [4831, 1000, 1]", "X_9100.toml:46:11", "the players must stand 170 to 575 px from the boss on the door's side: found 169 px"},
        {"X_9100", "players = [4700, 1000, 1]", "players = [5300, 1000, 0]", "X_9100.toml:46:11", "the players must stand 170 to 575 px from the boss on the door's side: SceneBoss1 places them at x 5300, 300 px to the boss's right, on the other side"},
        {"X_9100", "players = [4700, 1000, 1]", "players = [4499, 1000, 1]", "X_9100.toml:46:11", "the players must be placed inside the boss-trigger rectangle's x range 4500 to 5500: SceneBoss1 places them at x 4499"},
        {"X_9100", "effect2 = [5000, 1000]", "effect2 = [5000, 1000]\nweather = { element = 3, variant = 0, at = \"before\" }", "X_9100.toml:49:11", "boss-scene weather must be element 0 to 2 with variant 0: found element 3 with variant 0"},
        {"X_9100", "effect2 = [5000, 1000]", "effect2 = [5000, 1000]\narena_scroll = [4300, 500, 5600, 1100]", "X_9100.toml:49:16", "the boss scene of a stage of the story family must set no arena scroll rectangle: SceneBoss1 sets [4300, 500, 5600, 1100]"},
        {"X_9100", "door = 1", "door = 2", "X_9100.toml:44:8", "SceneBoss1 must close door 1 and release spawn 0: found door 2 and spawn 0"},
        {"X_9100", "chests = [1, 16]", "chests = [1, 16]\nexceptions = [\"story_npc_turns_away\"]", "X_9100.toml:14:14", "story_npc_turns_away must go with a [story] table: the stage has none"},
    };
    // Every row quotes the fixture's unbroken text, not the result of an earlier row: several
    // replace the same "chests = [1, 16]" or "focus = [5000, 800]". Rows can therefore be added or
    // reordered freely, but changing a value in the fixture means updating each row that quotes
    // it, along with the distances in its message.
    expectCheckCases(fixtureDir("single_boss"), cases);
}

// X_9140: the middle span, whose stages place the players up to 8 px above the boss by exception.
TEST(MiddleFamily, EveryBoundHeldOnePastIt) {
    const CheckCase cases[] = {
        {"X_9140", "players = [4700, 992, 1]", "players = [4778, 992, 1]", "X_9140.toml:49:11", "the players must stand 223 to 454 px from the boss on the door's side: found 222 px"},
        {"X_9140", "players = [4700, 992, 1]", "players = [4545, 992, 1]", "X_9140.toml:49:11", "the players must stand 223 to 454 px from the boss on the door's side: found 455 px"},
        {"X_9140", "focus = [5000, 800]", "focus = [5000, 871]", "X_9140.toml:50:9", "the boss focus point must lie 130 to 200 px straight above the effect 2 point: found 129 px"},
        {"X_9140", "focus = [4425, 950]", "focus = [4346, 950]", "X_9140.toml:43:9", "the door focus point must lie 72 to 153 px outside the boss-trigger rectangle in x, on the door's side: found 154"},
        {"X_9140", "exceptions = [\"players_above_boss\"]", "exceptions = []", "X_9140.toml:49:11", "the players must be placed within 1 px of the boss's y 1000: SceneBoss1 places them at y 992"},
        {"X_9140", "players = [4700, 992, 1]", "players = [4700, 1000, 1]", "X_9140.toml:49:11", "the players must be placed 1 to 8 px above the boss's y 1000, as declared (players_above_boss): SceneBoss1 places them at y 1000"},
    };
    expectCheckCases(fixtureDir("single_boss"), cases);
}

// X_9150: the late span, which holds the whole boss scene in the scroll rectangle.
TEST(LateFamily, EveryBoundHeldOnePastIt) {
    const CheckCase cases[] = {
        {"X_9150", "players = [4700, 1000, 1]", "players = [4777, 1000, 1]", "X_9150.toml:47:11", "the players must stand 224 to 483 px from the boss on the door's side: found 223 px"},
        {"X_9150", "focus = [5000, 800]", "focus = [5000, 907]", "X_9150.toml:48:9", "the boss focus point must lie 94 to 300 px straight above the boss: found 93 px"},
        {"X_9150", "focus = [4400, 950]", "focus = [4438, 950]", "X_9150.toml:41:9", "the door focus point must lie 63 to 244 px outside the boss-trigger rectangle in x, on the door's side: found 62"},
        {"X_9150", "[557, 1200, 1000, -1],  # chest", "[600, 1200, 1000, -1],  # chest", "X_9150.toml:21:3", "chest 1's code must be 557, 558, 644 or 1697: found 600"},
        {"X_9150", "scroll = [0, 0, 6000, 2000]", "scroll = [0, 951, 6000, 2000]", "X_9150.toml:41:9", "the door focus point at [4400, 950] must lie inside the scroll rectangle [0, 951, 6000, 2000]: its y 950 lies above 951"},
        {"X_9150", "scroll = [0, 0, 6000, 2000]", "scroll = [0, 0, 4699, 2000]", "X_9150.toml:47:11", "the placed players at [4700, 1000] must lie inside the scroll rectangle [0, 0, 4699, 2000]: its x 4700 lies right of 4699"},
        {"X_9150", "chests = [1, 16]", "chests = [1, 16]\nexceptions = [\"boss_death_bgm_apart\"]", "X_9150.toml:8:18", "the boss-death BGM must differ from the stage BGM, as declared (boss_death_bgm_apart): the stage BGM is 4, the boss-death BGM 4"},
        {"X_9150", "boss_trigger = [4500, 800, 5500, 1000]", "boss_trigger = [4500, 800, 5500, 1000]\nexceptions = [\"trigger_reaches_below_boss\"]", "X_9150.toml:21:3", "the boss-trigger rectangle must reach more than 1 px below the boss and still hold the boss's y, as declared (trigger_reaches_below_boss): its edges stand at y 800 and 1000, the boss at y 1000"},
        {"X_9150", "players = [4700, 1000, 1]", "players = [4350, 1000, 1]", "X_9150.toml:47:11", "the players must stand short of the door: they stand 650 px from the boss, the door focus 600 px"},
        {"X_9150", "scroll = [0, 0, 6000, 2000]", "scroll = [0, 801, 6000, 2000]", "X_9150.toml:10:10", "the scroll rectangle [0, 801, 6000, 2000] must hold the boss-trigger rectangle: the trigger is [4500, 800, 5500, 1000]"},
        {"X_9150", "players = [4700, 1000, 1]", "players = [4700, 1004, 1]", "X_9150.toml:47:11", "the players must be placed within 3 px of the boss's y 1000: SceneBoss1 places them at y 1004"},
        {"X_9150", "focus = [5000, 800]", "focus = [5000, 699]", "X_9150.toml:48:9", "the boss focus point must lie 94 to 300 px straight above the boss: found 301 px"},
        {"X_9150", "focus = [4400, 950]", "focus = [4400, 1001]", "X_9150.toml:41:9", "the door focus point must lie 0 to 231 px above the boss: found -1"},
    };
    expectCheckCases(fixtureDir("single_boss"), cases);
}

// An exception is a value of the family's own list: one another family allows is reported, with
// the list the stage's family does allow.
TEST(Families, AnExceptionOfAnotherFamilyIsReportedWithTheFamilysList) {
    // The column points at the offending entry, not at the list. The first entry starts at column
    // 15, after "exceptions = [", and the second at 37, after the 20 characters of
    // "players_above_boss" with its quotes, a comma and a space. A suggestion is expected only for
    // a close name: boss_face_away yields boss_faces_away, while players_off_by_one yields none
    // even though effect2_off_by_one ends the same way. A family with an empty list must say
    // "allows none". In the last row both names are allowed, so the repeat alone is the fault,
    // reported at the second one.
    const CheckCase cases[] = {
        {"X_9140", "exceptions = [\"players_above_boss\"]", "exceptions = [\"players_above_boss\", \"scene_points_off_boss\"]", "X_9140.toml:16:37",
         "an exception must be one the middle family allows: \"scene_points_off_boss\" is not (it allows start_faces_away, players_above_boss, boss_faces_away)"},
        {"X_9120", "door_threshold = 35", "door_threshold = 35\nexceptions = [\"start_faces_away\"]", "X_9120.toml:13:15",
         "an exception must be one the daily_attribute family allows: \"start_faces_away\" is not (it allows none)"},
        {"X_9100", "door_threshold = 14", "door_threshold = 14\nexceptions = [\"players_off_by_one\"]", "X_9100.toml:13:15",
         "an exception must be one the story family allows: \"players_off_by_one\" is not (it allows start_faces_away, effect2_off_by_one, story_npc_turns_away)"},
        {"X_9100", "door_threshold = 14", "door_threshold = 14\nexceptions = [\"boss_faces_away\"]", "X_9100.toml:13:15",
         "an exception must be one the story family allows: \"boss_faces_away\" is not (did you mean start_faces_away? it allows start_faces_away, effect2_off_by_one, story_npc_turns_away)"},
        {"X_9140", "exceptions = [\"players_above_boss\"]", "exceptions = [\"players_above_boss\", \"boss_face_away\"]", "X_9140.toml:16:37",
         "an exception must be one the middle family allows: \"boss_face_away\" is not (did you mean boss_faces_away? it allows start_faces_away, players_above_boss, boss_faces_away)"},
        {"X_9140", "exceptions = [\"players_above_boss\"]", "exceptions = [\"players_above_boss\", \"players_above_boss\"]", "X_9140.toml:16:37",
         "an exception must be named once: \"players_above_boss\" is named twice"},
    };
    expectCheckCases(fixtureDir("single_boss"), cases);
}

// Rows that pin relations no other row reaches: a planted fault in any of them fails here.
TEST(Families, PinnedRelations) {
    // Some of these rows complete a pair with an earlier one: x 5501 tests the trigger's right
    // edge where 4499 tested the left, and spawn 15 tests the end of the regular monsters where
    // spawn 2 tested the start. In the middle family, spawn 2's fourth value sets what the others
    // must take, so the mismatch is reported at spawn 15. The arena row needs a second edit.
    // Players at y 1003 are still within the late family's 3 px of the boss, and the original
    // bottom edge 1100 would hold them; lowering it to 1002 leaves out the players but keeps the
    // boss at y 1000.
    const CheckCase cases[] = {
        // Effect 2 one pixel past the late family's bound.
        {"X_9151", "effect2 = [5000, 1000]", "effect2 = [5004, 1000]", "X_9151.toml:49:11",
         "the effect 2 point must lie within 3 px of [5000, 1000]: SceneBoss1 has [5004, 1000]"},
        // The placed players one pixel right of the trigger.
        {"X_9100", "players = [4700, 1000, 1]", "players = [5501, 1000, 1]", "X_9100.toml:46:11",
         "the players must be placed inside the boss-trigger rectangle's x range 4500 to 5500: SceneBoss1 places them at x 5501"},
        // The last regular monster's fourth value.
        {"X_9100", "[9, 2800, 1000, -1],", "[9, 2800, 1000, 5],", "X_9100.toml:34:3",
         "spawn 15, a regular monster, must take the fourth value -1 or 150000: found 5"},
        // A middle-family stage whose fourth values are mixed.
        {"X_9140", "[9, 2800, 1000, 150000],", "[9, 2800, 1000, -1],", "X_9140.toml:37:3",
         "every regular monster must take one fourth value, spawn 2's 150000: spawn 15 takes -1"},
        // The late family's arena scroll rectangle leaving out the players alone.
        {"X_9151", "players = [4700, 1000, 1]", "players = [4700, 1003, 1]", "X_9151.toml:50:16",
         "the arena scroll rectangle [4300, 500, 5600, 1002] must hold the boss-trigger rectangle, the boss, the players and the door focus point: "
         "it leaves out the players at [4700, 1003]",
         "", {{"arena_scroll = [4300, 500, 5600, 1100]", "arena_scroll = [4300, 500, 5600, 1002]"}}},
    };
    // The extra edits at the end of the arena row belong to that row's copy alone. Both texts must
    // be found in X_9151, so a change to its players or its arena_scroll line affects this table
    // too.
    expectCheckCases(fixtureDir("single_boss"), cases);
}

// A door scene the family cannot read as the door form is one fault: the relations that measure
// from its focus keep quiet rather than report the players on the wrong side of a door it lacks.
TEST(StoryFamily, AnUnreadDoorSceneIsOneReport) {
    // This case works on the copies directly because it must count the reports as well as read
    // one. The edit, made in DoorScene1.scene, swaps two lines so that Script.SetFocus(-1) falls
    // inside the block that "end" closes; after the block, Script.End() then stands where that
    // call was expected. The count is an ASSERT because p[0] must not be read from an empty list.
    // The report begins with the path of the copy, so the directory and one separator are cut off
    // before comparing, which keeps the expected text independent of where the copies are placed.
    StageCopies t(fixtureDir("single_boss"));
    t.copy("X_9114", "X_9114");
    t.edit("X_9114", "end\nScript.SetFocus(-1)\n", "Script.SetFocus(-1)\nend\n", "DoorScene1.scene");
    const Problems p = t.check("X_9114");
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].str().substr(t.dir().string().size() + 1),
              "X_9114/DoorScene1.scene:14:1: DoorScene1 must be declared with form \"door\", or be a scene file of the door form with a story block: "
              "Script.End() stands where the door form has Script.SetFocus(-1)");
}

}  // namespace
}  // namespace ss::test
