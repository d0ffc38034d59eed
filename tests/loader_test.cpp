// Stage files, scene files and scenarios: what loads, and the error each malformed input gets.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "fuzz_inputs.hpp"
#include "scene/parser.hpp"
#include "sim/scenario.hpp"
#include "stage_copies.hpp"
#include "support.hpp"

namespace ss::test {
namespace {

const std::string kStage = R"(template = "single_boss"
map = "Forest_1.map"
start = [100, 500, 1]
bgm = 4
boss_bgm = 5
boss_death_bgm = 4
boss_facing = 0
scroll = [0, 0, 3000, 1000]
boss_trigger = [2000, 300, 2900, 510]
counted = [1, 2]
door_threshold = 2
chests = []
layers = [{ layer = 0, image = "a.png", x = 1, y = 2, factor = -0.01 }]
colors = [{ layer = 0, rgb = [1, 2, 3] }]
spawns = [[7, 2500, 500, -1], [9, 600, 500, -1], [9, 700, 500, -1]]

[scenes.DoorScene1]
form = "door"
focus = [1850, 450]

[scenes.SceneBoss1]
form = "boss"
door = 1
spawn = 0
players = [2300, 500, 1]
focus = [2500, 300]
effect2 = [2500, 500]
)";

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

std::string loadError(const std::string& text) {
    try {
        stageFromText(text);
    } catch (const DataError& e) {
        return e.what();
    }
    return "<loaded>";
}

TEST(Loader, TheFixtureLoads) { EXPECT_EQ(loadError(kStage), "<loaded>"); }

TEST(Loader, MalformedStageFilesNameFileLineColumnAndProblem) {
    struct Case {
        const char* from;
        const char* to;
        const char* error;
    };
    const Case cases[] = {
        {"bgm = 4\n", "bgm = \n", "X_9999.toml:4:7: "},
        {"bgm = 4\n", "bgm = \"4\"\n", "X_9999.toml:4:7: bgm must be an integer, not a string"},
        {"boss_bgm = 5\n", "", "X_9999.toml:1:1: missing key 'boss_bgm'"},
        {"bgm = 4\n", "bgm = 3\n", "X_9999.toml:4:7: BGM 3 is not a piece of music"},
        {"bgm = 4\n", "bgmm = 4\n", "X_9999.toml:4:1: unknown key 'bgmm' (did you mean bgm?)"},
        {"bgm = 4\n", "boss_facin = 4\n", "X_9999.toml:4:1: unknown key 'boss_facin' (did you mean boss_facing?)"},
        {"\"single_boss\"", "\"multi_boss\"", "X_9999.toml:1:12: unknown template \"multi_boss\""},
        {"form = \"door\"", "form = \"gate\"", "X_9999.toml:18:8: unknown scene form \"gate\" (known: door, boss)"},
        {"boss_facing = 0", "boss_facing = 2", "X_9999.toml:7:15: boss_facing facing must be 0 or 1"},
        {"start = [100, 500, 1]", "start = [100, 500, -1]", "X_9999.toml:3:20: start facing must be 0 or 1"},
        {"players = [2300, 500, 1]", "players = [2300, 500, 1.5]", "X_9999.toml:25:23: players facing must be 0 or 1"},
        {"scroll = [0, 0, 3000, 1000]", "scroll = [3000, 0, 3000, 1000]", "X_9999.toml:8:10: scroll must have x1 < x2"},
        {"boss_trigger = [2000, 300, 2900, 510]", "boss_trigger = [2000, 600, 2900, 510]",
         "X_9999.toml:9:16: boss_trigger must have y1 < y2"},
        {"scroll = [0, 0, 3000, 1000]", "scroll = [0, 0, 3000]", "X_9999.toml:8:10: scroll must hold 4 integers, not 3"},
        {"factor = -0.01", "factor = -0.6", "X_9999.toml:13:64: factor must be between -0.5 and -0.01"},
        {"\"Forest_1.map\"", "\"Forest\\\"1.map\"", "X_9999.toml:2:7: map holds a character a host string cannot carry"},
        {"counted = [1, 2]", "counted = [1, 3]", "X_9999.toml:10:11: counted must be lo..hi within spawn indexes 1 to 2"},
        {"chests = []", "chests = [0]", "X_9999.toml:12:11: chest index must be between 1 and 2"},
        {"[9, 700, 500, -1]]", "[9, 700, 500]]", "X_9999.toml:15:50: a spawn is [code, x, y, fourth]"},
        {"[scenes.SceneBoss1]", "[scenes.SceneBoss2]", "X_9999.toml: the stage starts scene SceneBoss1"},
        {"[scenes.DoorScene1]", "[scenes.\"Door/Scene\"]", "X_9999.toml:17:1: scene name 'Door/Scene' must be letters, digits and '_'"},
        {"door = 1\n", "door = 9\n", "X_9999.toml:23:8: door must be between 1 and 5"},
        {"[scenes.DoorScene1]", "[=", "X_9999.toml:17:1: a table header must start with a key"},
        {"\"a.png\"", "\"\xC3\xA9.png\"", "X_9999.toml:13:33: non-ASCII characters may stand only in comments"},
        {"\"a.png\"", "\"\xC3.png\"", "X_9999.toml:13:33: is not valid UTF-8: byte 0xC3 starts no character here"},
    };
    for (const auto& c : cases) {
        const std::string got = loadError(replaced(kStage, c.from, c.to));
        EXPECT_EQ(got.substr(0, std::string(c.error).size()), c.error) << c.from << " -> " << c.to;
    }
}

TEST(Loader, AByteOrderMarkAndCommentsInUtf8AreFine) {
    EXPECT_EQ(loadError("\xEF\xBB\xBF# Grüße\n" + kStage), "<loaded>");
}

TEST(SceneFiles, ParseCallsAndTheStoryGate) {
    const Scene s = parseScene("ZScene1.scene", "ZScene1",
                               "# opening\n"
                               "Script.GetMajor()\n"
                               "if Script.CanDoStory() == 1\n"
                               "  Script.Name(30010, 0, 1)\n"
                               "  Script.Mes(\"2\")\n"
                               "end\n"
                               "Script.SetMapBGLayer(0, \"a.png\", 1, 2, -0.15)\n"
                               "Script.End()\n");
    ASSERT_EQ(s.steps.size(), 6u);
    EXPECT_EQ(s.steps[1].gateLength, 2);
    // A comment may follow a call; a '#' inside a string is text.
    const Scene t = parseScene("S.scene", "S", "Script.Mes(\"#1\")  # the first line\nScript.End() # done\n");
    ASSERT_EQ(t.steps.size(), 2u);
    EXPECT_EQ(std::get<std::string>(t.steps[0].call.args[0]), "#1");
    EXPECT_EQ(std::get<double>(s.steps[4].call.args[4]), -0.15);
}

TEST(SceneFiles, MalformedLinesAreRefusedWithTheirPlace) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"Script.Nope()\nScript.End()\n", "S.scene:1:1: unknown host operation Script.Nope"},
        {"Script.SetBgm(1)\nScript.End()\n", "S.scene:1:1: unknown host operation Script.SetBgm (did you mean Script.SetBGM?)"},
        {"NPC.SetPosAllPlayers(1, 2, 0)\nScript.End()\n", "S.scene:1:1: unknown host operation NPC.SetPosAllPlayers (did you mean NPC.SetPosAllPlayer?)"},
        {"Script.Mes(2)\nScript.End()\n", "S.scene:1:12: argument 1 of Script.Mes must be a string"},
        {"Script.SetDelay(60, 1)\nScript.End()\n", "S.scene:1:8: Script.SetDelay takes 1 argument, not 2"},
        {"Script.SetFocus2(1, 2)\nScript.End()\n", "S.scene:1:8: Script.SetFocus2 takes 3 arguments, not 2"},
        {"Script.FadeOut(1)\nScript.End()\n", "S.scene:1:8: Script.FadeOut takes 0 arguments, not 1"},
        {"Script.SetDelay(\nScript.End()\n", "S.scene:1:17: argument expected"},
        {"Script.SetDelay(6000000000)\nScript.End()\n", "S.scene:1:17: argument 1 of Script.SetDelay is out of range"},
        {"Script.SetDelay(99999999999999999999)\nScript.End()\n", "S.scene:1:17: argument 1 of Script.SetDelay is out of range"},
        {"Script.SetDelay(1.5)\nScript.End()\n", "S.scene:1:17: argument 1 of Script.SetDelay must be an integer"},
        {"Script.Mes(\"1)\nScript.End()\n", "S.scene:1:15: unterminated string"},
        {"Script.GetMajor()\nScript.Mes(\"\xFF\")\nScript.End()\n", "S.scene:2:13: is not valid UTF-8: byte 0xFF starts no character here"},
        {"Script.GetMajor()\n", "S.scene:2:1: a scene must end with Script.End()"},
        {"Script.End()\nScript.GetMajor()\n", "S.scene:2:1: nothing may follow Script.End()"},
        {"if Script.CanDoStory() == 0\nend\nScript.End()\n", "S.scene:1:4: the only block is 'if Script.CanDoStory() == 1'"},
        {"if Script.CanDoStory() == 1\nScript.End()\n", "S.scene:2:1: Script.End() cannot stand inside a block"},
        {"Script.GetMajor()\nif Script.CanDoStory() == 1\nScript.MesEnd()\n", "S.scene:2:1: the 'if Script.CanDoStory() == 1' on line 2 is not closed with 'end'"},
        {"end\nScript.End()\n", "S.scene:1:1: 'end' without 'if'"},
        {"Script.End() x\n", "S.scene:1:14: unexpected text after the call"},
    };
    for (const auto& c : cases) {
        std::string got = "<parsed>";
        try {
            parseScene("S.scene", "S", c.text);
        } catch (const DataError& e) {
            got = e.what();
        }
        EXPECT_EQ(got.substr(0, std::string(c.error).size()), c.error) << c.text;
    }
}

TEST(Scenario, ReadsEveryCommand) {
    const auto lines = parseScenario("s", "tick 16\ntick 2.5 # comment\nevent 2 5\nevent 1 1 7 9\nmission 1\nanswer CanDoStory 0\nplayers -3 40\nscenes\n");
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(std::get<TickCmd>(lines[1].cmd).ms, 2.5);
    const auto& e = std::get<EventCmd>(lines[3].cmd);
    EXPECT_EQ(e.code, 1);
    EXPECT_EQ(e.parm1, 1);
    EXPECT_EQ(e.who, 7);
    EXPECT_EQ(e.parm2, 9);
}

TEST(Scenario, EventCodesByName) {
    const auto lines = parseScenario("s", "event SC_EVENT_OBJECT 1\nevent SC_EVENT_MON_DIE 3\nevent SC_EVENT_HUNT_FLAG 0\n");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(std::get<EventCmd>(lines[0].cmd).code, SC_EVENT_OBJECT);
    EXPECT_EQ(std::get<EventCmd>(lines[1].cmd).code, SC_EVENT_MON_DIE);
    EXPECT_EQ(std::get<EventCmd>(lines[1].cmd).parm1, 3);
    EXPECT_EQ(std::get<EventCmd>(lines[2].cmd).code, SC_EVENT_HUNT_FLAG);
}

TEST(Scenario, BadLinesNameTheirPlace) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"tick\n", "s:1:5: usage: tick MS"},
        {"tick 16 17\n", "s:1:9: usage: tick MS"},
        {"tick fast\n", "s:1:6: 'fast' is not a number"},
        {"tick nan\n", "s:1:6: 'nan' is not a number"},
        {"tick 16\nevent 2\n", "s:2:8: usage: event CODE PARM1 [WHO PARM2]"},
        {"event 2 1.5\n", "s:1:9: '1.5' is not an integer"},
        {"event 2 99999999999999999999\n", "s:1:9: '99999999999999999999' is out of range (-2147483648 to 2147483647)"},
        {"event 2147483648 1\n", "s:1:7: '2147483648' is out of range (-2147483648 to 2147483647)"},
        {"event 2 1 0 -2147483649\n", "s:1:13: '-2147483649' is out of range"},
        {"mission 4294967297\n", "s:1:9: '4294967297' is out of range"},
        {"event SC_EVENT_DIE 1\n", "s:1:7: 'SC_EVENT_DIE' is not an event code (a number, SC_EVENT_OBJECT, SC_EVENT_MON_DIE or SC_EVENT_HUNT_FLAG)"},
        {"answer Rand 1\n", "s:1:8: answer takes CheckRectAll, CheckRect, CanDoStory, GetRand or GetMajor, not 'Rand'"},
        {"answer CanDoStory 4294967296\n", "s:1:19: '4294967296' is out of range"},
        {"players 1\n", "s:1:10: usage: players X Y"},
        {"scenes now\n", "s:1:8: usage: scenes"},
        {"warp 1\n", "s:1:1: unknown command 'warp'"},
    };
    for (const auto& c : cases) {
        std::string got = "<parsed>";
        try {
            parseScenario("s", c.text);
        } catch (const DataError& e) {
            got = e.what();
        }
        EXPECT_EQ(got.substr(0, std::string(c.error).size()), c.error) << c.text;
    }
}

TEST(Catalog, NamesNeverReachAPathUnchecked) {
    for (const char* bad : {"../X_1015", "X_1015/..", "X_1015/X_1015", "", "x"}) EXPECT_THROW(catalog().get(bad), UsageError) << bad;
    EXPECT_THROW(catalog().get("X_99999"), UsageError);
}

TEST(Catalog, EveryCommittedStageLoadsAndKeepsItsRelations) {
    Problems problems;
    for (const auto& name : catalog().stageNames()) catalog().check(name, problems);
    for (const auto& p : problems) ADD_FAILURE() << p.str();
}

TEST(Fuzz, KeptCrashInputsAreRefusedCleanly) {
    for (const auto& f : fuzzInputs("stage_file_fuzz")) {
        Problems problems;
        try {
            parseStageText(templateRegistry(), "fuzz.toml", f, "X_9999", nullptr, &problems);
        } catch (const DataError&) {
        }
    }
    for (const auto& f : fuzzInputs("scenario_fuzz")) {
        try {
            parseScenario("fuzz.scenario", f);
        } catch (const DataError&) {
        }
    }
}

}  // namespace
}  // namespace ss::test

namespace ss::test {
namespace {

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

Problems relations(const std::string& text) {
    Problems p;
    parseStageText(templateRegistry(), "X_1015.toml", text, "X_1015", nullptr, &p);
    return p;
}

TEST(Check, ARowThatBreaksARelationIsReportedAtItsValue) {
    const std::string base = readText(std::string(STAGESCRIPT_SOURCE_SCRIPTS) + "/X_1015/X_1015.toml");
    ASSERT_TRUE(relations(base).empty());
    struct Case {
        const char* from;
        const char* to;
        const char* message;
    };
    const Case cases[] = {
        {"boss_facing = 0", "boss_facing = 1", "the boss faces the door"},
        {"boss_death_bgm = 4", "boss_death_bgm = 2", "the boss-death BGM equals the stage BGM"},
        {"door_threshold = 30", "door_threshold = 29", "the door threshold must equal the number of regular monsters (30)"},
        {"counted = [2, 31]", "counted = [1, 31]", "the counted range must cover exactly the regular monsters (2..31)"},
        {"start = [8516, 18185, 1]", "start = [8516, 18185, 0]", "the start faces the boss"},
        {"boss_trigger = [16875, 17421, 17815, 17987]", "boss_trigger = [16875, 17421, 17815, 17960]",
         "the boss-trigger rectangle's bottom edge lies between 22 px above and 1 px below the boss"},
        {"focus = [16766, 17848]", "focus = [16566, 17848]", "the door focus point lies 89 to 218 px outside the boss-trigger rectangle"},
        {"players = [17174, 17994, 1]", "players = [17174, 17994, 0]", "the players face the boss"},
        {"effect2 = [17365, 17994]", "effect2 = [17365, 17995]", "the effect 2 point is the boss position"},
        {"[689, 12641, 18185, -1]", "[689, 12642, 18185, -1]", "the last chest stands on the spot of chest 1"},
    };
    for (const auto& c : cases) {
        const Problems p = relations(replaced(base, c.from, c.to));
        bool found = false;
        for (const auto& d : p) found = found || d.message.find(c.message) == 0;
        EXPECT_TRUE(found) << c.to << " should report: " << c.message;
        if (!p.empty()) {
            EXPECT_GT(p.front().line, 0) << p.front().str();
        }
    }
}

TEST(Check, EachStorySpanKeepsItsOwnRelations) {
    auto committed = [](const std::string& stage) { return readText(std::string(STAGESCRIPT_SOURCE_SCRIPTS) + "/" + stage + "/" + stage + ".toml"); };
    struct Case {
        const char* stage;
        const char* from;
        const char* to;
        // Empty where the edited stage still keeps its relations.
        const char* message;
    };
    const Case cases[] = {
        // What one span allows is a fault in another.
        {"X_1060", "relations = \"middle\"", "relations = \"early\"", "the door focus point lies 89 to 218 px"},
        {"X_1045", "focus = [14364, 15380]", "focus = [14385, 15380]", "the door focus point lies 72 to 153 px"},
        {"X_1052", "focus = [6311, 17927]", "focus = [6311, 17928]", "the boss focus point lies 130 to 200 px"},
        {"X_1047", "exceptions = [\"boss_faces_away\"]", "", "the boss faces the door"},
        {"X_1058", "players = [12416, 15234, 1]", "players = [12416, 15233, 1]", "the players are placed on the boss's y"},
        {"X_1060", "variant = 0", "variant = 1", "boss-scene weather is element 0 to 2 with variant 0"},
        {"X_1060", "weather = { element = 1, variant = 0, at = \"before\" }", "arena_scroll = [10500, 16000, 11900, 17000]",
         "no single-boss stage of these relations sets an arena scroll rectangle"},
        {"X_1073", "element = 1, variant = 0", "element = 3, variant = 1", ""},
        {"X_1073", "element = 1, variant = 0", "element = 1, variant = 1", "boss-scene weather takes variant 0, or 1 with wind"},
        {"X_1073", "[191, 11295, 17739, 150000]", "[557, 11295, 17739, 150000]", "a regular monster bears a chest code"},
        {"X_1073", "[191, 11295, 17739, 150000]", "[191, 11295, 17739, -1]", "every regular monster takes one fourth value"},
        {"X_1073", "boss_death_bgm = 8", "boss_death_bgm = 2", "the boss-death BGM equals the stage BGM"},
        {"X_1073", "boss_death_bgm = 8", "boss_death_bgm = 2\nexceptions = [\"boss_death_bgm_apart\"]", ""},
        {"X_1073", "boss_trigger = [407, 17766, 1417, 18050]", "boss_trigger = [407, 17900, 1417, 18050]",
         "the boss-trigger rectangle is 186 to 647 px high"},
        {"X_1073", "focus = [1507, 17871]", "focus = [1507, 17824]", "the door focus point lies 0 to 231 px above the boss"},
        {"X_1074", "arena_scroll = [679, 17082, 2154, 18178]", "arena_scroll = [679, 17082, 1600, 18178]",
         "the arena scroll rectangle holds the boss-trigger rectangle"},
        {"X_1074", "arena_scroll_at = \"fade\"", "arena_scroll_at = \"before_release\"", "an arena scroll rectangle is set under the fade"},
    };
    for (const auto& c : cases) {
        const std::string base = committed(c.stage);
        ASSERT_TRUE(relations(base).empty()) << c.stage;
        const Problems p = relations(replaced(base, c.from, c.to));
        if (*c.message == 0) {
            for (const auto& d : p) ADD_FAILURE() << c.stage << " with " << c.to << ": " << d.str();
            continue;
        }
        bool found = false;
        for (const auto& d : p) found = found || d.message.find(c.message) != std::string::npos;
        EXPECT_TRUE(found) << c.stage << " with " << c.to << " should report: " << c.message;
    }
    EXPECT_THROW(relations(replaced(committed("X_1045"), "relations = \"middle\"", "relations = \"chapter\"")), DataError);
}

TEST(Check, ProblemsComeOutInFileOrder) {
    StageCopies t;
    t.copy("X_1015", "X_1015", "effect2 = [17365, 17994]", "effect2 = [17365, 17995]");
    t.edit("X_1015", "[689, 12641, 18185, -1]", "[689, 12642, 18185, -1]");
    t.edit("X_1015", "start = [8516, 18185, 1]", "start = [8516, 18185, 0]");
    const Problems p = t.check("X_1015");
    ASSERT_GE(p.size(), 3u);
    for (std::size_t i = 1; i < p.size(); ++i)
        EXPECT_LE(std::make_pair(p[i - 1].line, p[i - 1].column), std::make_pair(p[i].line, p[i].column)) << p[i].str();
}

TEST(Check, ScenesNothingStartsAreReported) {
    StageCopies t;
    // A door scene under a misspelt name: declared, but the stage starts DoorScene1.
    t.copy("X_1015", "X_1015", "[scenes.DoorScene1]", "[scenes.DoorScene1]\nform = \"door\"\nfocus = [16766, 17848]\n\n[scenes.DoorScene01]");
    t.addFile("X_1015", "ZScene9.scene", "Script.GetMajor()\nScript.End()\n");
    const Problems p = t.check("X_1015");
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].message, "scene DoorScene01 is never started by this stage");
    EXPECT_EQ(p[0].line, 66);
    EXPECT_EQ(p[1].message, "scene ZScene9 is never started by this stage");
    EXPECT_NE(p[1].file.find("ZScene9.scene"), std::string::npos);
}

}  // namespace
}  // namespace ss::test
