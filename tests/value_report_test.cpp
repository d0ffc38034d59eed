// A bad value is reported once, at its own line and column, naming where it stands and what the
// file gives; a fault the TOML reading itself finds is told in the command's words.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "stage_copies.hpp"

namespace ss::test {
namespace {

// One value of a fixture broken, and every problem the stage file then gets ("line:col: message").
struct ValueCase {
    const char* fixture;  // the template whose fixtures hold the stage
    const char* stage;
    std::string from;
    std::string to;
    std::vector<std::string> want;
    std::string file = "";  // the stage file unless named
    // Fixture stages copied beside it untouched, as "template/stage", for the stages it names.
    std::vector<std::string> alongside = {};
};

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

// Each problem as "line:col: message", a path under the copies' directory named from below it.
std::vector<std::string> located(const Problems& p, const std::filesystem::path& copies = {}) {
    std::vector<std::string> out;
    const std::string dir = copies.empty() ? std::string() : copies.string() + "/";
    for (const auto& d : p) {
        std::string message = d.message;
        for (auto at = dir.empty() ? std::string::npos : message.find(dir); at != std::string::npos; at = message.find(dir)) message.erase(at, dir.size());
        out.push_back(std::to_string(d.line) + ":" + std::to_string(d.column) + ": " + message);
    }
    return out;
}

void expectReports(const std::vector<ValueCase>& cases) {
    for (const auto& c : cases) {
        StageCopies t(fixtureDir(c.fixture));
        for (const std::string& other : c.alongside) {
            const std::string stage = other.substr(other.find('/') + 1);
            std::filesystem::create_directories(t.dir());
            std::filesystem::copy(fixtureDir(other.substr(0, other.find('/'))) + "/" + stage, t.dir() / stage, std::filesystem::copy_options::recursive);
        }
        t.copy(c.stage, c.stage);
        ASSERT_TRUE(t.check(c.stage).empty()) << c.stage;
        t.edit(c.stage, c.from, c.to, c.file);
        EXPECT_EQ(located(t.check(c.stage), t.dir()), c.want) << c.stage << ": " << c.from << " -> " << c.to;
    }
}

TEST(ValueReport, AValueOutOfRangeOrOfTheWrongTypeNamesItsPlaceAndTheValueFound) {
    expectReports({
        {"day_boss", "X_9601", "bgm = 4", "bgm = 12", {"14:7: variants[0].bgm must be between 0 and 8, not 12"}},
        {"day_boss", "X_9601", "rgb = [10, 20, 30]", "rgb = [10, 20, 300]",
         {"13:39: variants[0].colors[0].rgb[2] must be between 0 and 255, not 300"}},
        {"day_boss", "X_9601", "start = [100, 1000, 1]", "start = [8516.5, 1000, 1]",
         {"11:10: variants[0].start[0] must be an integer, not 8516.5"}},
        {"day_boss", "X_9601", "start = [100, 1000, 1]", "start = [100, 1000, 2]", {"11:21: variants[0].start[2] must be 0 or 1, not 2"}},
        {"day_boss", "X_9601", "boss_bgm = 5", "boss_bgm = \"5\"", {"19:12: variants[0].boss_bgm must be an integer, not \"5\""}},
        {"day_boss", "X_9601", "final_boss = \"last\"", "final_boss = \"first\"",
         {"5:14: final_boss must be \"last\" or \"after_boss\", not \"first\""}},
        {"day_boss", "X_9601", "boss_trigger_needs_door = false", "boss_trigger_needs_door = 0",
         {"6:27: boss_trigger_needs_door must be true or false, not 0"}},
        {"day_boss", "X_9601", "scroll = [0, 0, 2500, 2000]", "scroll = [2500, 0, 2500, 2000]",
         {"17:10: variants[0].scroll must have x1 < x2, not 2500 and 2500"}},
        // A value named by its meaning keeps that name beside its place.
        {"day_boss", "X_9601", "[[95, 1000, 1000, -1]]", "[[-95, 1000, 1000, -1]]",
         {"26:12: variants[0].chests[0][0] (monster code) must be between 0 and 1000000, not -95"}},
        {"town", "X_9800", "[30002, 1200, 1000, 0]", "[0, 1200, 1000, 0]", {"13:4: npcs[1][0] (id) must be between 1 and 1000000, not 0"}},
        {"town", "X_9800", "[30002, 1200, 1000, 0]", "[30002, 1200, 1000, 3]", {"13:23: npcs[1][3] (facing) must be 0 or 1, not 3"}},
        {"town", "X_9800", "[30002, 1200, 1000, 0]", "[30009, 1200, 1000, 0]", {"13:4: NPC 30009 is given twice"}},
        {"town", "X_9800", "[30002, 1200, 1000, 0]", "[30002, 1200, 1000]", {"13:3: npcs[1] (town NPC) must be [id, x, y, facing], not 3 values"}},
        {"town", "X_9800", "[30002, 1200, 1000, 0]", "[30002, 1200, 1000, 0, 1]", {"13:3: npcs[1] (town NPC) must be [id, x, y, facing], not 5 values"}},
        // Bytes a terminal would act on are shown escaped.
        {"town", "X_9800", "map = \"Town.map\"", "map = \"Town\\u001b.map\"",
         {"3:7: map holds a character a host string cannot carry: \"Town\\x1B.map\""}},
    });
}

TEST(ValueReport, FaultsTheTomlReadingFindsAreToldInOurWordsWithTheFirstDefinition) {
    expectReports({
        {"day_boss", "X_9601", "regular_fourth = 150000", "regular_fourth = 99999999999999999999",
         {"7:38: the integer 99999999999999999999 is out of range: no value here can pass 9223372036854775807 either way"}},
        {"day_boss", "X_9601", "regular_fourth = 150000", "regular_fourth = 150000\nregular_fourth = 1",
         {"8:18: key 'regular_fourth' is defined twice; first on line 7"}},
        // Within an array of tables, the key's first line is looked up in the table it stands in.
        {"day_boss", "X_9601", "boss_facing = 0", "boss_facing = 0\nboss_facing = 1", {"17:15: key 'boss_facing' is defined twice; first on line 16"}},
        {"day_boss", "X_9601", "[[days]]", "[variants.x]\n[variants.x]\n[[days]]", {"29:1: table 'variants.x' is defined twice; first on line 28"}},
        // A dotted key redefining a value names the value's line.
        {"day_boss", "X_9601", "bgm = 4", "bgm = 4\nbgm.x = 1", {"15:1: key 'bgm.x' is defined twice; first on line 14"}},
    });
}

// A variant whose rows place nothing is reported at its rows alone: its slots and the monster
// sets' spawn indexes are not judged against spawns that do not stand (and never index them).
TEST(ValueReport, OneFaultGivesOneReport) {
    expectReports({
        {"day_boss", "X_9600", "rows = [{ spawns = [1, 6], y = 1000, x = 300, step = 100 }]", "rows = []",
         {"26:8: a map variant places at least one regular monster"}},
        {"day_boss", "X_9600", "rows = [{ spawns = [1, 6], y = 1000, x = 300, step = 100 }]", "", {"10:1: missing key 'rows'"}},
        {"day_boss", "X_9600", "second_special = [2, 6]", "second_special = [2, 9]",
         {"34:22: days[0].second_special[1] must be between 1 and 6, not 9"}},
        {"day_boss", "X_9600", "rare_spawns = [3]", "rare_spawns = [3, 3]", {"69:19: rare_spawns: spawn 3 given twice"}},
        // Without spawns the chests name nothing, and are not judged.
        {"single_boss", "X_9100", block("single_boss", "X_9100", "spawns = ["), "spawns = []", {"18:10: spawn 0, the boss, is missing"}},
        {"mission", "X_9700", block("mission", "X_9700", "spawns = ["), "spawns = []", {"16:10: a mission must place spawn 0, the boss chest: spawns is empty"}},
        // A chest out of range is not also a repeat of the one its stand-in would be.
        {"single_boss", "X_9100", "chests = [1, 16]", "chests = [1, 17]", {"13:14: chests[1] (chest index) must be between 1 and 16, not 17"}},
        {"single_boss", "X_9100", "chests = [1, 16]", "chests = [1, 1]", {"13:14: chests: spawn 1 given twice"}},
        // Nor are the waves counted against the monsters a refused chest would leave.
        {"mission", "X_9700", "chests = [3, 4]", "chests = [199]", {"9:11: chests[0] (chest index) must be between 1 and 4, not 199"}},
        // A misspelt layer number is no layer out of order.
        {"single_boss", "X_9100", "layers = [{ layer = 0, image = \"a.png\", x = 0, y = 0, factor = -0.1 }]",
         "layers = [{ layer = 0, image = \"a.png\", x = 0, y = 0, factor = -0.1 }, { layr = 1, image = \"b.png\", x = 0, y = 0, factor = -0.2 }]",
         {"15:74: unknown key 'layr' (did you mean layer?)"}},
        // A misspelt 'end' closes its block: the block is not also reported as left open.
        {"single_boss", "X_9111", "\nend\n", "\nendif\n", {"11:1: a block closes with 'end', not 'endif'"}, "DoorScene1.scene"},
        // Keys of a scene table without a form are judged against every form's.
        {"single_boss", "X_9100", "form = \"door\"", "frm = \"door\"", {"39:1: unknown key 'frm' (did you mean form?)"}},
        // A bound refused is no range to judge; a refused text id leaves no order to judge, and is
        // quoted by its first bytes.
        {"single_boss", "X_9100", "counted = [2, 15]", "counted = [2, 310]", {"11:15: counted[1] must be between 1 and 200, not 310"}},
        {"day_boss", "X_9601", "counted = [1, 3]", "counted = [3, 0]", {"21:15: variants[0].counted[1] must be between 1 and 200, not 0"}},
        {"day_boss", "X_9601", "counted = [1, 3]", "counted = [3, 1]", {"21:11: counted must be lo..hi within spawn indexes 1 to 200: found [3, 1]"}},
        {"single_boss", "X_9110", "Script.Mes(\"2\")", "Script.Mes(\"" + std::string(900000, 'm') + "\")",
         {"8:1: ZScene1: a text id must be a number from \"1\" up: found \"" + std::string(48, 'm') + "... (900000 bytes)\""}, "ZScene1.scene"},
        // An entry of the wrong shape holds no id to judge.
        {"single_boss", "X_9110", "[30008, 1400, 1000]", "[30008, 1400, 1000, 1]", {"39:30: story.npcs[1] (story NPC [id, x, y]) must hold 3 integers, not 4"}},
        // Every list a stage needs filled is told in one wording.
        {"single_boss", "X_9100", "layers = [{ layer = 0, image = \"a.png\", x = 0, y = 0, factor = -0.1 }]", "layers = []",
         {"15:10: layers must hold at least one entry: it is empty"}},
    });
}

// What a stage says of another stage, and of its scenes, as the catalog judges it.
TEST(ValueReport, WhatAStageSaysOfAnotherIsJudgedAtItsKey) {
    expectReports({
        {"single_boss", "X_9117", "same_scenes_as = \"X_9114\"", "same_scenes_as = \"X_9117\"",
         {"3:18: same_scenes_as must name another stage, not X_9117 itself"}, "", {"single_boss/X_9114"}},
        // like belongs to the daily class dungeons: X_9160 is one.
        {"single_boss", "X_9160", "template = \"single_boss\"", "template = \"single_boss\"\nlike = \"X_9160\"",
         {"4:8: like must name another stage, not X_9160 itself"}},
        {"single_boss", "X_9160", "template = \"single_boss\"", "template = \"single_boss\"\nlike = \"X_9200\"",
         {"4:8: like names X_9200, a stage of another template"}, "", {"sura/X_9200"}},
        {"single_boss", "X_9160", "template = \"single_boss\"", "template = \"single_boss\"\nlike = \"X_09200\"",
         {"4:8: like must name another stage: 'X_09200' is not a stage name: a stage number has no leading zeros (a stage name is Vuzuz, or X_ "
          "and 1 to 8 digits without leading zeros)"}},
        // A scene is declared once: as a table or as a file beside the stage file.
        {"single_boss", "X_9110", "[scenes.DoorScene1]", "[scenes.ZScene1]\nform = \"door\"\nfocus = [4400, 950]\n\n[scenes.DoorScene1]",
         {"42:1: scene ZScene1 is declared both here and in X_9110/ZScene1.scene"}},
    });
}

// Relations are judged beside replaced values, except those that read one: a relation that reads
// a replaced value would judge the stand-in, not the file.
TEST(ValueReport, RelationsAreHeldBackOnlyWhereTheyReadAReplacedValue) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> edits;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {{{"bgm = 4", "bgm = 12"}, {"boss_bgm = 5", "boss_bgm = 99"}, {"[9, 1500, 1000, -1]", "[9, 6500, 1000, -1]"}},
         {"5:7: bgm must be between 0 and 8, not 12", "6:12: boss_bgm must be between 0 and 8, not 99",
          "21:7: spawn 2 at [6500, 1000] must lie inside the scroll rectangle [0, 0, 6000, 2000]: its x 6500 lies right of 6000"}},
        // The boss-death BGM is related to the stage BGM, which was replaced: not judged.
        {{{"bgm = 4", "bgm = 12"}, {"boss_death_bgm = 4", "boss_death_bgm = 5"}}, {"5:7: bgm must be between 0 and 8, not 12"}},
        {{{"boss_death_bgm = 4", "boss_death_bgm = 5"}}, {"7:18: the boss-death BGM must equal the stage BGM: the stage BGM is 4, the boss-death BGM 5"}},
        // A value of the wrong shape leaves the definition without its shape: no relation is judged.
        {{{"scroll = [0, 0, 6000, 2000]", "scroll = [0, 0, 6000]"}, {"[9, 1500, 1000, -1]", "[9, 6500, 1000, -1]"}},
         {"9:10: scroll must hold 4 integers, not 3"}},
    };
    for (const auto& c : cases) {
        StageCopies t(fixtureDir("single_boss"));
        t.copy("X_9100", "X_9100");
        ASSERT_TRUE(t.check("X_9100").empty());
        for (const auto& [from, to] : c.edits) t.edit("X_9100", from, to);
        EXPECT_EQ(located(t.check("X_9100")), c.want) << c.edits.front().second;
    }
}

}  // namespace
}  // namespace ss::test
