// A bad value is reported once, at its own line and column, naming where it stands and what the
// file gives; a fault the TOML reading itself finds is told in the command's words.
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "stage_copies.hpp"

namespace ss::test {
namespace {

// The text of a fixture file from `start` to the first line after it that is "]": an array
// written over several lines, to be replaced whole.
std::string block(const char* fixture, const char* stage, const std::string& start) {
    std::ifstream in(fixtureDir(fixture) + "/" + stage + "/" + stage + ".toml");
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    const auto at = text.find(start);
    const auto end = text.find("\n]", at);
    EXPECT_NE(end, std::string::npos) << stage << " has no " << start << " block";
    return text.substr(at, end + 2 - at);
}

TEST(ValueReport, AValueOutOfRangeOrOfTheWrongTypeNamesItsPlaceAndTheValueFound) {
    const CheckCase dayBossCases[] = {
        {"X_9601", "bgm = 4", "bgm = 12", "X_9601.toml:14:7", "variants[0].bgm must be between 0 and 8, not 12", "", {}, 1},
        {"X_9601", "rgb = [10, 20, 30]", "rgb = [10, 20, 300]", "X_9601.toml:13:39", "variants[0].colors[0].rgb[2] must be between 0 and 255, not 300", "", {}, 1},
        {"X_9601", "start = [100, 1000, 1]", "start = [8516.5, 1000, 1]", "X_9601.toml:11:10", "variants[0].start[0] must be an integer, not 8516.5", "", {}, 1},
        {"X_9601", "start = [100, 1000, 1]", "start = [100, 1000, 2]", "X_9601.toml:11:21", "variants[0].start[2] must be 0 or 1, not 2", "", {}, 1},
        {"X_9601", "boss_bgm = 5", "boss_bgm = \"5\"", "X_9601.toml:19:12", "variants[0].boss_bgm must be an integer, not \"5\"", "", {}, 1},
        {"X_9601", "final_boss = \"last\"", "final_boss = \"first\"", "X_9601.toml:5:14", "final_boss must be \"last\" or \"after_boss\", not \"first\"", "", {}, 1},
        {"X_9601", "boss_trigger_needs_door = false", "boss_trigger_needs_door = 0", "X_9601.toml:6:27", "boss_trigger_needs_door must be true or false, not 0", "", {}, 1},
        {"X_9601", "scroll = [0, 0, 2500, 2000]", "scroll = [2500, 0, 2500, 2000]", "X_9601.toml:17:10", "variants[0].scroll must have x1 < x2, not 2500 and 2500", "", {}, 1},
        // A value named by its meaning keeps that name beside its place.
        {"X_9601", "[[95, 1000, 1000, -1]]", "[[-95, 1000, 1000, -1]]", "X_9601.toml:26:12", "variants[0].chests[0][0] (monster code) must be between 0 and 1000000, not -95", "", {}, 1},
    };
    const CheckCase townCases[] = {
        {"X_9800", "[30002, 1200, 1000, 0]", "[0, 1200, 1000, 0]", "X_9800.toml:13:4", "npcs[1][0] (id) must be between 1 and 1000000, not 0", "", {}, 1},
        {"X_9800", "[30002, 1200, 1000, 0]", "[30002, 1200, 1000, 3]", "X_9800.toml:13:23", "npcs[1][3] (facing) must be 0 or 1, not 3", "", {}, 1},
        {"X_9800", "[30002, 1200, 1000, 0]", "[30009, 1200, 1000, 0]", "X_9800.toml:13:4", "NPC 30009 is given twice", "", {}, 1},
        {"X_9800", "[30002, 1200, 1000, 0]", "[30002, 1200, 1000]", "X_9800.toml:13:3", "npcs[1] (town NPC) must be [id, x, y, facing], not 3 values", "", {}, 1},
        {"X_9800", "[30002, 1200, 1000, 0]", "[30002, 1200, 1000, 0, 1]", "X_9800.toml:13:3", "npcs[1] (town NPC) must be [id, x, y, facing], not 5 values", "", {}, 1},
        // Bytes a terminal would act on are shown escaped.
        {"X_9800", "map = \"Town.map\"", "map = \"Town\\u001b.map\"", "X_9800.toml:3:7", "map holds a character a host string cannot carry: \"Town\\x1B.map\"", "", {}, 1},
    };
    expectCheckCases(fixtureDir("day_boss"), dayBossCases);
    expectCheckCases(fixtureDir("town"), townCases);
}

TEST(ValueReport, FaultsTheTomlReadingFindsAreToldInOurWordsWithTheFirstDefinition) {
    const CheckCase dayBossCases[] = {
        {"X_9601", "regular_fourth = 150000", "regular_fourth = 99999999999999999999", "X_9601.toml:7:38", "the integer 99999999999999999999 is out of range: no value here can pass 9223372036854775807 either way", "", {}, 1},
        {"X_9601", "regular_fourth = 150000", "regular_fourth = 150000\nregular_fourth = 1", "X_9601.toml:8:18", "key 'regular_fourth' is defined twice; first on line 7", "", {}, 1},
        // Within an array of tables, the key's first line is looked up in the table it stands in.
        {"X_9601", "boss_facing = 0", "boss_facing = 0\nboss_facing = 1", "X_9601.toml:17:15", "key 'boss_facing' is defined twice; first on line 16", "", {}, 1},
        {"X_9601", "[[days]]", "[variants.x]\n[variants.x]\n[[days]]", "X_9601.toml:29:1", "table 'variants.x' is defined twice; first on line 28", "", {}, 1},
        // A dotted key redefining a value names the value's line.
        {"X_9601", "bgm = 4", "bgm = 4\nbgm.x = 1", "X_9601.toml:15:1", "key 'bgm.x' is defined twice; first on line 14", "", {}, 1},
    };
    expectCheckCases(fixtureDir("day_boss"), dayBossCases);
}

// A variant whose rows place nothing is reported at its rows alone: its slots and the monster
// sets' spawn indexes are not judged against spawns that do not stand (and never index them).
TEST(ValueReport, OneFaultGivesOneReport) {
    const std::string text1 = block("single_boss", "X_9100", "spawns = [");
    const std::string text2 = block("mission", "X_9700", "spawns = [");
    const std::string text3 = "Script.Mes(\"" + std::string(900000, 'm') + "\")";
    const std::string text4 = "ZScene1: a text id must be a number from \"1\" up: found \"" + std::string(48, 'm') + "... (900000 bytes)\"";
    const CheckCase dayBossCases[] = {
        {"X_9600", "rows = [{ spawns = [1, 6], y = 1000, x = 300, step = 100 }]", "rows = []", "X_9600.toml:26:8", "a map variant places at least one regular monster", "", {}, 1},
        {"X_9600", "rows = [{ spawns = [1, 6], y = 1000, x = 300, step = 100 }]", "", "X_9600.toml:10:1", "missing key 'rows'", "", {}, 1},
        {"X_9600", "second_special = [2, 6]", "second_special = [2, 9]", "X_9600.toml:34:22", "days[0].second_special[1] must be between 1 and 6, not 9", "", {}, 1},
        {"X_9600", "rare_spawns = [3]", "rare_spawns = [3, 3]", "X_9600.toml:69:19", "rare_spawns: spawn 3 given twice", "", {}, 1},
        {"X_9601", "counted = [1, 3]", "counted = [3, 0]", "X_9601.toml:21:15", "variants[0].counted[1] must be between 1 and 200, not 0", "", {}, 1},
        {"X_9601", "counted = [1, 3]", "counted = [3, 1]", "X_9601.toml:21:11", "counted must be lo..hi within spawn indexes 1 to 200: found [3, 1]", "", {}, 1},
    };
    const CheckCase singleBossCases[] = {
        // Without spawns the chests name nothing, and are not judged.
        {"X_9100", text1.c_str(), "spawns = []", "X_9100.toml:18:10", "spawn 0, the boss, is missing", "", {}, 1},
        // A chest out of range is not also a repeat of the one its stand-in would be.
        {"X_9100", "chests = [1, 16]", "chests = [1, 17]", "X_9100.toml:13:14", "chests[1] (chest index) must be between 1 and 16, not 17", "", {}, 1},
        {"X_9100", "chests = [1, 16]", "chests = [1, 1]", "X_9100.toml:13:14", "chests: spawn 1 given twice", "", {}, 1},
        // A misspelt layer number is no layer out of order.
        {"X_9100", "layers = [{ layer = 0, image = \"a.png\", x = 0, y = 0, factor = -0.1 }]", "layers = [{ layer = 0, image = \"a.png\", x = 0, y = 0, factor = -0.1 }, { layr = 1, image = \"b.png\", x = 0, y = 0, factor = -0.2 }]", "X_9100.toml:15:74", "unknown key 'layr' (did you mean layer?)", "", {}, 1},
        // A misspelt 'end' closes its block: the block is not also reported as left open.
        {"X_9111", "\nend\n", "\nendif\n", "DoorScene1.scene:11:1", "a block closes with 'end', not 'endif'", "DoorScene1.scene", {}, 1},
        // Keys of a scene table without a form are judged against every form's.
        {"X_9100", "form = \"door\"", "frm = \"door\"", "X_9100.toml:39:1", "unknown key 'frm' (did you mean form?)", "", {}, 1},
        // A bound refused is no range to judge; a refused text id leaves no order to judge, and is
        // quoted by its first bytes.
        {"X_9100", "counted = [2, 15]", "counted = [2, 310]", "X_9100.toml:11:15", "counted[1] must be between 1 and 200, not 310", "", {}, 1},
        {"X_9110", "Script.Mes(\"2\")", text3.c_str(), "ZScene1.scene:8:1", text4.c_str(), "ZScene1.scene", {}, 1},
        // An entry of the wrong shape holds no id to judge.
        {"X_9110", "[30008, 1400, 1000]", "[30008, 1400, 1000, 1]", "X_9110.toml:39:30", "story.npcs[1] (story NPC [id, x, y]) must hold 3 integers, not 4", "", {}, 1},
        // Every list a stage needs filled is told in one wording.
        {"X_9100", "layers = [{ layer = 0, image = \"a.png\", x = 0, y = 0, factor = -0.1 }]", "layers = []", "X_9100.toml:15:10", "layers must hold at least one entry: it is empty", "", {}, 1},
    };
    const CheckCase missionCases[] = {
        {"X_9700", text2.c_str(), "spawns = []", "X_9700.toml:16:10", "a mission must place spawn 0, the boss chest: spawns is empty", "", {}, 1},
        // Nor are the waves counted against the monsters a refused chest would leave.
        {"X_9700", "chests = [3, 4]", "chests = [199]", "X_9700.toml:9:11", "chests[0] (chest index) must be between 1 and 4, not 199", "", {}, 1},
    };
    expectCheckCases(fixtureDir("day_boss"), dayBossCases);
    expectCheckCases(fixtureDir("single_boss"), singleBossCases);
    expectCheckCases(fixtureDir("mission"), missionCases);
}

// What a stage says of another stage, and of its scenes, as the catalog judges it.
TEST(ValueReport, WhatAStageSaysOfAnotherIsJudgedAtItsKey) {
    const CheckCase singleBossCases[] = {
        {"X_9117", "same_scenes_as = \"X_9114\"", "same_scenes_as = \"X_9117\"", "X_9117.toml:3:18", "same_scenes_as must name another stage, not X_9117 itself", "", {}, 1},
        // like belongs to the daily class dungeons: X_9160 is one.
        {"X_9160", "template = \"single_boss\"", "template = \"single_boss\"\nlike = \"X_9160\"", "X_9160.toml:4:8", "like must name another stage, not X_9160 itself", "", {}, 1},
        {"X_9160", "template = \"single_boss\"", "template = \"single_boss\"\nlike = \"X_9200\"", "X_9160.toml:4:8", "like names X_9200, a stage of another template", "", {}, 1},
        {"X_9160", "template = \"single_boss\"", "template = \"single_boss\"\nlike = \"X_09200\"", "X_9160.toml:4:8", "like must name another stage: 'X_09200' is not a stage name: a stage number has no leading zeros (a stage name is Vuzuz, or X_ "
          "and 1 to 8 digits without leading zeros)", "", {}, 1},
        // A scene is declared once: as a table or as a file beside the stage file.
        {"X_9110", "[scenes.DoorScene1]", "[scenes.ZScene1]\nform = \"door\"\nfocus = [4400, 950]\n\n[scenes.DoorScene1]", "X_9110.toml:42:1", "scene ZScene1 is declared both here and in X_9110/ZScene1.scene", "", {}, 1},
    };
    expectCheckCases(fixtureDir("single_boss"), singleBossCases, {"single_boss/X_9114", "sura/X_9200"});
}

// Relations are judged beside replaced values, except those that read one: a relation that reads
// a replaced value would judge the stand-in, not the file.
TEST(ValueReport, RelationsAreHeldBackOnlyWhereTheyReadAReplacedValue) {
    // Three values broken at once, and the stage's three reports, one row each.
    const Edit alsoBroken[2] = {{"boss_bgm = 5", "boss_bgm = 99"}, {"[9, 1500, 1000, -1]", "[9, 6500, 1000, -1]"}};
    const CheckCase cases[] = {
        {"X_9100", "bgm = 4", "bgm = 12", "X_9100.toml:5:7", "bgm must be between 0 and 8, not 12", "", {alsoBroken[0], alsoBroken[1]}, 3},
        {"X_9100", "bgm = 4", "bgm = 12", "X_9100.toml:6:12", "boss_bgm must be between 0 and 8, not 99", "", {alsoBroken[0], alsoBroken[1]}, 3},
        {"X_9100", "bgm = 4", "bgm = 12", "X_9100.toml:21:7",
         "spawn 2 at [6500, 1000] must lie inside the scroll rectangle [0, 0, 6000, 2000]: its x 6500 lies right of 6000", "", {alsoBroken[0], alsoBroken[1]}, 3},
        // The boss-death BGM is related to the stage BGM, which was replaced: not judged.
        {"X_9100", "bgm = 4", "bgm = 12", "X_9100.toml:5:7", "bgm must be between 0 and 8, not 12", "", {{"boss_death_bgm = 4", "boss_death_bgm = 5"}}, 1},
        {"X_9100", "boss_death_bgm = 4", "boss_death_bgm = 5", "X_9100.toml:7:18",
         "the boss-death BGM must equal the stage BGM: the stage BGM is 4, the boss-death BGM 5", "", {}, 1},
        // A value of the wrong shape leaves the definition without its shape: no relation is judged.
        {"X_9100", "scroll = [0, 0, 6000, 2000]", "scroll = [0, 0, 6000]", "X_9100.toml:9:10", "scroll must hold 4 integers, not 3", "",
         {{"[9, 1500, 1000, -1]", "[9, 6500, 1000, -1]"}}, 1},
    };
    expectCheckCases(fixtureDir("single_boss"), cases);
}

}  // namespace
}  // namespace ss::test
