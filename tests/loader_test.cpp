// Stage files, scene files and scenarios: what loads, and the error each malformed input gets.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "datafile/reader.hpp"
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

// Turns a load into one comparable string: the message of the DataError, or the marker "<loaded>"
// when nothing is thrown. An exception of another type is not caught here, so it fails the test
// instead of passing for a report.
std::string loadError(const std::string& text) {
    try {
        // The result is dropped, since the question is just whether reading throws. No problem
        // list is handed over here, so a text with several faults shows a single message; the
        // tests that want them all pass a Problems list to the parser.
        stageFromText(text);
    } catch (const DataError& e) {
        return e.what();
    }
    return "<loaded>";
}

// The baseline for the table below: with the unedited fixture loading, an error seen there comes
// from the edit of its row and not from the fixture.
TEST(Loader, TheFixtureLoads) { EXPECT_EQ(loadError(kStage), "<loaded>"); }

TEST(Loader, MalformedStageFilesNameFileLineColumnAndProblem) {
    struct Case {
        std::string from;
        std::string to;
        std::string error;
    };
    // Exactly the longest map name accepted. A row below loads it as it stands, and the next adds
    // one more 'm' to get the refusal at 201, so the two rows pin the limit from both sides.
    const std::string map200(200, 'm');
    const Case cases[] = {
        {"bgm = 4\n", "bgm = \n", "X_9999.toml:4:7: a key must be given a value after '=': found the end of the line"},
        {"bgm = 4\n", "bgm = \"4\"\n", "X_9999.toml:4:7: bgm must be an integer, not \"4\""},
        {"boss_bgm = 5\n", "", "X_9999.toml:1:1: missing key 'boss_bgm'"},
        {"bgm = 4\n", "bgm = 3\n", "X_9999.toml:4:7: BGM 3 is not a piece of music"},
        {"bgm = 4\n", "bgmm = 4\n", "X_9999.toml:4:1: unknown key 'bgmm' (did you mean bgm?)"},
        {"bgm = 4\n", "boss_facin = 4\n", "X_9999.toml:4:1: unknown key 'boss_facin' (did you mean boss_facing?)"},
        {"\"single_boss\"", "\"multi_boss\"", "X_9999.toml:1:12: unknown template \"multi_boss\""},
        {"form = \"door\"", "form = \"gate\"", "X_9999.toml:18:8: unknown scene form \"gate\" (known: door, boss)"},
        {"boss_facing = 0", "boss_facing = 2", "X_9999.toml:7:15: boss_facing must be 0 or 1, not 2"},
        {"start = [100, 500, 1]", "start = [100, 500, -1]", "X_9999.toml:3:20: start[2] must be 0 or 1, not -1"},
        {"players = [2300, 500, 1]", "players = [2300, 500, 1.5]", "X_9999.toml:25:23: scenes.SceneBoss1.players[2] must be 0 or 1, not 1.5"},
        {"scroll = [0, 0, 3000, 1000]", "scroll = [3000, 0, 3000, 1000]", "X_9999.toml:8:10: scroll must have x1 < x2, not 3000 and 3000"},
        {"boss_trigger = [2000, 300, 2900, 510]", "boss_trigger = [2000, 600, 2900, 510]",
         "X_9999.toml:9:16: boss_trigger must have y1 < y2, not 600 and 510"},
        {"scroll = [0, 0, 3000, 1000]", "scroll = [0, 0, 3000]", "X_9999.toml:8:10: scroll must hold 4 integers, not 3"},
        {"factor = -0.01", "factor = -0.6", "X_9999.toml:13:64: layers[0].factor must be between -0.5 and -0.01, not -0.6"},
        {"\"Forest_1.map\"", "\"Forest\\\"1.map\"", "X_9999.toml:2:7: map holds a character a host string cannot carry: \"Forest\\x221.map\""},
        {"counted = [1, 2]", "counted = [2, 1]", "X_9999.toml:10:11: counted must be lo..hi within spawn indexes 1 to 200: found [2, 1]"},
        {"chests = []", "chests = [0]", "X_9999.toml:12:11: chests[0] (chest index) must be between 1 and 2, not 0"},
        {"chests = []", "chests = []\nrelations = \"daily_class\"", "X_9999.toml:13:13: relations = \"daily_class\" goes with a daily_class table: the stage has none"},
        {"[9, 700, 500, -1]]", "[9, 700, 500]]", "X_9999.toml:15:50: a spawn is [code, x, y, fourth]: found 3 values"},
        {"[scenes.SceneBoss1]", "[scenes.SceneBoss2]", "X_9999.toml:1:12: the stage starts scene SceneBoss1, which is neither a [scenes.SceneBoss1] table nor a SceneBoss1.scene file (is its scene SceneBoss2 meant?)"},
        {"[scenes.DoorScene1]", "[scenes.\"Door/Scene\"]", "X_9999.toml:17:1: 'Door/Scene' is not a scene name: it holds '/' (a scene name is a letter, then letters, digits and '_', at most 64 characters)"},
        {"door = 1\n", "door = 9\n", "X_9999.toml:23:8: scenes.SceneBoss1.door must be between 1 and 5, not 9"},
        {"[scenes.DoorScene1]", "[=", "X_9999.toml:17:1: a table header must start with a key"},
        {"\"a.png\"", "\"\xC3\xA9.png\"", "X_9999.toml:13:33: non-ASCII characters may stand only in comments"},
        {"\"a.png\"", "\"\xC3.png\"", "X_9999.toml:13:33: is not valid UTF-8: byte 0xC3 starts no character here"},
        {"bgm = 4\n", "bgm = 4\ntime_attack = 999\n", "X_9999.toml:5:15: time_attack must be between 1000 and 3600000, not 999"},
        {"bgm = 4\n", "bgm = 4\nrelations = \"guild\"\n", "X_9999.toml:5:13: relations must be \"story\", \"daily_class\", \"daily_attribute\", \"middle\" or \"late\", not \"guild\""},
        {"bgm = 4\n", "bgm = 4\ntime_attack = 1.5\n", "X_9999.toml:5:15: time_attack must be an integer, not 1.5"},
        // A list every stage needs filled.
        {"colors = [{ layer = 0, rgb = [1, 2, 3] }]", "colors = []", "X_9999.toml:14:10: colors must hold at least one entry: it is empty"},
        {"\"single_boss\"", "\"singleboss\"", "X_9999.toml:1:12: unknown template \"singleboss\" (did you mean single_boss?)"},
        // A number quoted as the file spells it; nan refused though no range bound compares with it.
        {"bgm = 4\n", "bgm = -1e-400\n", "X_9999.toml:4:7: bgm must be an integer, not -1e-400"},
        {"factor = -0.01", "factor = -1e-400", "X_9999.toml:13:64: layers[0].factor must be between -0.5 and -0.01, not -1e-400"},
        {"factor = -0.01", "factor = nan", "X_9999.toml:13:64: layers[0].factor must be between -0.5 and -0.01, not nan"},
        {"bgm = 4\n", "bgm = 1e400\n", "X_9999.toml:4:12: the number 1e400 is out of range: no number here can pass 1.8e308 either way"},
        // A string's limit and its end.
        {"\"Forest_1.map\"", "\"" + map200 + "\"", "<loaded>"},
        {"\"Forest_1.map\"", "\"" + map200 + "m\"", "X_9999.toml:2:7: map must hold 1 to 200 characters, not 201"},
        {"\"Forest_1.map\"", "\"Forest_1.map", "X_9999.toml:2:20: unterminated string: a string must close on the line it starts"},
        {"effect2 = [2500, 500]\n", "effect2 = [2500, 500]\nnote = \"a", "X_9999.toml:28:10: unterminated string: the file ends before it closes"},
        {"\"Forest_1.map\"", "\"Forest\x01_1.map\"", "X_9999.toml:2:14: a string may not hold the control character \\x01"},
        {"\"Forest_1.map\"", "'Forest_1.map", "X_9999.toml:2:20: unterminated string: a string must close on the line it starts"},
        // The slips of TOML a person makes most, in our words, with what was found.
        {"\"single_boss\"", "single_boss", "X_9999.toml:1:12: a value must be a number, a string in double quotes, true or false, an array [...] or an inline table {...}: found single_boss"},
        {"[scenes.DoorScene1]", "[scenes.DoorScene1", "X_9999.toml:17:19: a table header must close with ']' on its line: found the end of the line"},
        {"bgm = 4\n", "bgm = \n", "X_9999.toml:4:7: a key must be given a value after '=': found the end of the line"},
        {"bgm = 4\n", "bgm = 4 5\n", "X_9999.toml:4:9: only a comment may follow on the line: found '5'"},
        {"scroll = [0, 0, 3000, 1000]", "scroll = [0, 0,, 3000, 1000]", "X_9999.toml:8:16: an array holds values separated by single commas, and closes with ']': found ','"},
        {"bgm = 4\n", "bgm = 04\n", "X_9999.toml:4:9: an integer may not start with 0, unless it is 0"},
        {"bgm = 4\n", "bgm = 0x\n", "X_9999.toml:4:9: this cannot be read (hexadecimal integer): expected digit, saw '\\n'"},
        // A rectangle of one integer too many.
        {"scroll = [0, 0, 3000, 1000]", "scroll = [0, 0, 3000, 1000, 5]", "X_9999.toml:8:10: scroll must hold 4 integers, not 5"},
        // What a message quotes of a long value: its first bytes and its length.
        {"bgm = 4\n", "bgm = 4\n" + std::string(1000, 'k') + " = 1\n", "X_9999.toml:5:1: unknown key '" + std::string(48, 'k') + "... (1000 bytes)'"},
        {"\"Forest_1.map\"", "\"\\u001b" + map200.substr(1) + "\"",
         "X_9999.toml:2:7: map holds a character a host string cannot carry: \"\\x1B" + std::string(47, 'm') + "...\" (200 bytes)"},
    };
    for (const auto& c : cases) {
        // Each row starts again from the untouched fixture, so rows do not affect one another and
        // can be added or reordered freely.
        const std::string got = loadError(replaced(kStage, c.from, c.to));
        // The replacement text is cut to 80 characters in the failure output, because some rows
        // put in a key of 1000 bytes or a map name of 200.
        EXPECT_EQ(got, c.error) << c.from << " -> " << c.to.substr(0, 80);
    }
}

// A check reads on past a bad value: every problem of the file comes out, in file order, and
// the problems a bad value would cause further on do not.
TEST(Loader, ACheckReportsEveryProblemOfTheFile) {
    // The edits of a row are applied together to one text, and want lists the complete reports
    // expected from it, in order.
    struct Case {
        std::vector<std::pair<std::string, std::string>> edits;
        std::vector<std::string> want;
    };
    const std::string missing = ", which is neither a [scenes.SceneBoss1] table nor a SceneBoss1.scene file";
    const Case cases[] = {
        {{{"door = 1\n", "door = 9\n"}, {"scroll = [0, 0, 3000, 1000]", "scroll = [0, 0, 3000]"}, {"bgm = 4\n", "bgm = \"4\"\n"},
          {"boss_facing = 0", "boss_facing = 2"}},
         {"X_9999.toml:4:7: bgm must be an integer, not \"4\"", "X_9999.toml:7:15: boss_facing must be 0 or 1, not 2",
          "X_9999.toml:8:10: scroll must hold 4 integers, not 3", "X_9999.toml:23:8: scenes.SceneBoss1.door must be between 1 and 5, not 9"}},
        // A misspelt key is one report, not also a missing one; a malformed spawn keeps its index,
        // so the counted range after it is not misjudged.
        {{{"boss_bgm = 5", "boss_bmg = 5"}, {"[9, 700, 500, -1]]", "[9, 700, 500]]"}},
         {"X_9999.toml:5:1: unknown key 'boss_bmg' (did you mean boss_bgm?)", "X_9999.toml:15:50: a spawn is [code, x, y, fourth]: found 3 values"}},
        // A scene the template starts is named by the template line.
        {{{"[scenes.SceneBoss1]", "[scenes.SceneBoss2]"}, {"factor = -0.01", "factor = 0"}},
         {"X_9999.toml:1:12: the stage starts scene SceneBoss1" + missing + " (is its scene SceneBoss2 meant?)", "X_9999.toml:13:64: layers[0].factor must be between -0.5 and -0.01, not 0"}},
    };
    for (const auto& c : cases) {
        std::string text = kStage;
        // Each edit works on the result of the one before, so a later from must still be present
        // after the earlier replacements. None of these edits adds or removes a line, which keeps
        // the fixture's line numbers valid in the expected reports.
        for (const auto& [from, to] : c.edits) text = replaced(text, from, to);
        Problems got;
        // With a Problems list to fill, the parser collects reports instead of throwing at the
        // first, and returns null because a text with problems yields no stage. The list is fresh
        // for each row, so reports cannot carry over to the next.
        EXPECT_EQ(parseStageText(templateRegistry(), "X_9999.toml", text, "X_9999", nullptr, &got), nullptr);
        std::vector<std::string> lines;
        for (const auto& d : got) lines.push_back(d.str());
        // The whole lists are compared, so an extra follow-on report fails the test just as an
        // absent one or a wrong order does.
        EXPECT_EQ(lines, c.want);
    }
}

// Any stage may carry a time attack; it is armed as the very last call of Load2, after what the
// template itself does there, and a stage without one arms none.
TEST(Loader, ATimeAttackIsArmedLastInLoad2) {
    struct Case {
        const char* line;
        // The limit in milliseconds that the trace must show, or nullopt when the stage must arm
        // no timer.
        std::optional<int> ms;
    };
    const Case cases[] = {{"", std::nullopt}, {"time_attack = 180000\n", 180000}, {"time_attack = 60000\n", 60000}};
    for (const auto& c : cases) {
        // The line goes in directly after the bgm line, ahead of the first table header, so it is
        // a key of the stage itself and not of a scene. The empty line of the first row leaves the
        // fixture as it was.
        Session s(stageFromText(replaced(kStage, "bgm = 4\n", std::string("bgm = 4\n") + c.line)));
        std::vector<std::string> lines;
        // The trace has to be in place before start(0), since the Load2 calls examined below are
        // made during the start and would otherwise go unrecorded.
        s.host().setTrace([&](const std::string& l) { lines.push_back(l); });
        s.start(0);
        const auto load2 = callsFrom(lines, "Load2");
        // Stops the test when nothing was recorded for Load2: back() on an empty vector is
        // undefined, and an empty list would also let the row without a timer pass without showing
        // anything.
        ASSERT_FALSE(load2.empty());
        // Looks for a timer anywhere in Load2, so the row without a time attack fails on one armed
        // at any point. That it comes last is checked separately below.
        const bool armed = std::any_of(load2.begin(), load2.end(), [](const std::string& l) { return l.starts_with("Script.SetDeathTimer"); });
        EXPECT_EQ(armed, c.ms.has_value()) << c.line;
        // Guards the dereference, as reading an empty optional is undefined. The comparison covers
        // the arguments too: 180000 must give exactly "Script.SetDeathTimer(0, 180000)" as the
        // final call.
        if (c.ms) {
            EXPECT_EQ(load2.back(), "Script.SetDeathTimer(0, " + std::to_string(*c.ms) + ")") << c.line;
        }
    }
}

TEST(Loader, AByteOrderMarkAndCommentsInUtf8AreFine) {
    // The bytes EF BB BF are the UTF-8 byte order mark, accepted at the very start of the text.
    // The two non-ASCII letters stand in a comment, the one place they are allowed; the same kind
    // of character inside a string is refused in the table above.
    EXPECT_EQ(loadError("\xEF\xBB\xBF# Grüße\n" + kStage), "<loaded>");
}

TEST(SceneFiles, ParseCallsAndTheStoryGate) {
    // The comment line and 'end' make no step of their own, while the 'if' makes one. The steps
    // are therefore GetMajor, the gate, Name, Mes, SetMapBGLayer and End, numbered 0 to 5.
    const Scene s = parseScene("ZScene1.scene", "ZScene1",
                               "# opening\n"
                               "Script.GetMajor()\n"
                               "if Script.CanDoStory() == 1\n"
                               "  Script.Name(30010, 0, 1)\n"
                               "  Script.Mes(\"2\")\n"
                               "end\n"
                               "Script.SetMapBGLayer(0, \"a.png\", 1, 2, -0.15)\n"
                               "Script.End()\n");
    // An assertion that ends the test, because the lines below index into the steps and a shorter
    // list would be read past its end.
    ASSERT_EQ(s.steps.size(), 6u);
    // The gate carries the number of steps it governs instead of holding them itself: Name and Mes
    // follow it in the same flat list, so the length is 2 and step 4 is the first one outside the
    // block.
    EXPECT_EQ(s.steps[1].gateLength, 2);
    // A comment may follow a call; a '#' inside a string is text.
    const Scene t = parseScene("S.scene", "S", "Script.Mes(\"#1\")  # the first line\nScript.End() # done\n");
    ASSERT_EQ(t.steps.size(), 2u);
    // The arguments are held in a variant, and std::get throws if the argument was read as another
    // type, so these lines check the type as well as the value. The '#' stays part of the text
    // since it stands between quotes.
    EXPECT_EQ(std::get<std::string>(t.steps[0].call.args[0]), "#1");
    EXPECT_EQ(std::get<double>(s.steps[4].call.args[4]), -0.15);
}

TEST(SceneFiles, MalformedLinesAreRefusedWithTheirPlace) {
    struct Case {
        // A view and not a plain C string, because some rows hold a NUL byte in the middle. Those
        // rows need the sv suffix: it takes the length from the literal, where a conversion from
        // const char* would stop at the first NUL and test a shorter text.
        std::string_view text;
        const char* error;
    };
    using namespace std::string_view_literals;
    // Has to be a named string that outlives the table, since its row stores a view of it. The
    // name is 7 characters of "Script." and 100 letters, which gives the 107 bytes in the message.
    const std::string longName = "Script." + std::string(100, 'a') + "()\nScript.End()\n";
    // Columns tell which part is at fault. "Script.SetDelay(" is 16 characters, so a bad first
    // argument is at 17. An unknown operation is reported at column 1, where its interface name
    // starts, but a wrong argument count at the operation's own name, column 8 after "Script.". A
    // scene that stops without Script.End() is reported on the line after its last, 2:1 for a text
    // of one line. If a block is open as well, the unclosed 'if' is the error told, at the place
    // of the 'if'.
    const Case cases[] = {
        // A name far longer than any known one is quoted by its start and its length.
        {longName, "S.scene:1:1: unknown host operation Script.aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa... (107 bytes)"},
        // Arguments are judged by what they mean: the operation list's ranges.
        {"Script.SetDelay(-5)\nScript.End()\n", "S.scene:1:17: argument 1 of Script.SetDelay (steps) must be 0 or more, not -5"},
        {"Script.SetMapBGLayer(0, \"a.png\", 1, 2, 1e308)\nScript.End()\n",
         "S.scene:1:40: argument 5 of Script.SetMapBGLayer (factor) must be from -0.5 to -0.01, not 1e308"},
        {"Script.SetMapBGLayer(4, \"a.png\", 1, 2, -0.1)\nScript.End()\n",
         "S.scene:1:22: argument 1 of Script.SetMapBGLayer (layer) must be from 0 to 3, not 4"},
        {"NPC.SetVisible(30000, 2)\nScript.End()\n", "S.scene:1:23: argument 2 of NPC.SetVisible (flag) must be 0 or 1, not 2"},
        {"Game.StorySetSuccess(0)\nScript.End()\n", "S.scene:1:22: argument 1 of Game.StorySetSuccess (flag) must be 1, not 0"},
        {"Script.SetMapBGLayer(0, \"a.png\", 1, 2, nan)\nScript.End()\n",
         "S.scene:1:40: 'nan' is not a number an argument may be: arguments are finite numbers, in decimal"},
        {"Script.SetDelay(-inf)\nScript.End()\n", "S.scene:1:17: '-inf' is not a number an argument may be: arguments are finite numbers, in decimal"},
        {"Script.SetFocus2(1, 2, -1e-400)\nScript.End()\n", "S.scene:1:24: number -1e-400 is too near 0 for the host's numbers to tell it from 0: write 0"},
        {"Script.SetDelay(1e999)\nScript.End()\n", "S.scene:1:17: number 1e999 is too large for the host's numbers"},
        {"Script.SetDelay(1.2.3)\nScript.End()\n", "S.scene:1:17: bad number '1.2.3'"},
        {"Script.SetDelay(sixty)\nScript.End()\n", "S.scene:1:17: argument must be a number or a string in double quotes, not sixty"},
        // Each character that does not belong is named where it stands.
        {"Script.SetFocus2(1, 2, )\nScript.End()\n", "S.scene:1:22: a trailing ',' with no argument after it"},
        {"Script.Mes(\"a\tb\")\nScript.End()\n", "S.scene:1:14: string holds a TAB, which a host string cannot carry"},
        {"Script.Mes(\"a\0b\")\nScript.End()\n"sv, "S.scene:1:14: string holds a NUL byte, which a host string cannot carry"},
        {"\0Script.End()\n"sv, "S.scene:1:1: expected Interface.Operation(...), not a NUL byte"},
        {"Script.SetDelay(;)\nScript.End()\n", "S.scene:1:17: argument must be a number or a string in double quotes, not ';'"},
        {"Script.SetDelay(60 1)\nScript.End()\n", "S.scene:1:20: ',' or ')' expected, not '1'"},
        {"Script SetDelay(60)\nScript.End()\n", "S.scene:1:7: expected Interface.Operation(...): 'Script' is followed by ' ', not '.'"},
        {"Game.Init(1, 2)\nScript.End()\n",
         "S.scene:1:6: Game.Init takes 1 (code), 5 (code, zero, a, b, ms) or 7 (code, x1, y1, x2, y2, count, ms) arguments, not 2"},
        {"Script.Nope()\nScript.End()\n", "S.scene:1:1: unknown host operation Script.Nope"},
        {"Script.SetBgm(1)\nScript.End()\n", "S.scene:1:1: unknown host operation Script.SetBgm (did you mean Script.SetBGM?)"},
        {"NPC.SetPosAllPlayers(1, 2, 0)\nScript.End()\n", "S.scene:1:1: unknown host operation NPC.SetPosAllPlayers (did you mean NPC.SetPosAllPlayer?)"},
        {"Script.Mes(2)\nScript.End()\n", "S.scene:1:12: argument 1 of Script.Mes (textId) must be a string in double quotes, not 2"},
        {"Script.SetDelay(60, 1)\nScript.End()\n", "S.scene:1:8: Script.SetDelay takes 1 argument (steps), not 2"},
        {"Script.SetFocus2(1, 2)\nScript.End()\n", "S.scene:1:8: Script.SetFocus2 takes 3 arguments (x, y, mode), not 2"},
        {"Script.FadeOut(1)\nScript.End()\n", "S.scene:1:8: Script.FadeOut takes 0 arguments, not 1"},
        {"Script.SetDelay(\nScript.End()\n", "S.scene:1:17: argument expected"},
        {"Script.SetDelay(6000000000)\nScript.End()\n", "S.scene:1:17: argument 1 of Script.SetDelay (steps) is out of range: the host's integers run from -2147483648 to 2147483647, not 6000000000"},
        {"Script.SetDelay(99999999999999999999)\nScript.End()\n", "S.scene:1:17: argument 1 of Script.SetDelay (steps) is out of range: the host's integers run from -2147483648 to 2147483647, not 99999999999999999999"},
        {"Script.SetDelay(1.5)\nScript.End()\n", "S.scene:1:17: argument 1 of Script.SetDelay (steps) must be an integer, not 1.5"},
        {"Script.Mes(\"1)\nScript.End()\n", "S.scene:1:15: unterminated string: the line ends before its closing '\"'"},
        {"Script.GetMajor()\nScript.Mes(\"\xFF\")\nScript.End()\n", "S.scene:2:13: is not valid UTF-8: byte 0xFF starts no character here"},
        {"Script.GetMajor()\n", "S.scene:2:1: a scene must end with Script.End()"},
        {"Script.End()\nScript.GetMajor()\n", "S.scene:2:1: nothing may follow Script.End()"},
        {"if Script.CanDoStory() == 0\nend\nScript.End()\n", "S.scene:1:4: the only block is 'if Script.CanDoStory() == 1', not 'if Script.CanDoStory() == 0'"},
        {"if Script.CanDoStory() == 1\nScript.End()\n", "S.scene:2:1: Script.End() cannot stand inside a block"},
        {"Script.GetMajor()\nif Script.CanDoStory() == 1\nScript.MesEnd()\n", "S.scene:2:1: the 'if Script.CanDoStory() == 1' on line 2 is not closed with 'end'"},
        {"end\nScript.End()\n", "S.scene:1:1: 'end' without 'if'"},
        {"if Script.CanDoStory() == 1\nif Script.CanDoStory() == 1\nScript.Mes(\"1\")\nend\nend\nScript.End()\n", "S.scene:2:1: an 'if' inside the block of line 1: blocks do not nest"},
        // A host string carries no backslash, nor what is no character: surrogates, overlong forms.
        {"Script.Mes(\"a\\\\b\")\nScript.End()\n", "S.scene:1:14: string holds a backslash, which a host string cannot carry (it takes no escapes)"},
        {"Script.Mes(\"\xED\xA0\x80\")\nScript.End()\n", "S.scene:1:13: is not valid UTF-8: byte 0xED starts no character here"},
        {"Script.Mes(\"\xC0\xAF\")\nScript.End()\n", "S.scene:1:13: is not valid UTF-8: byte 0xC0 starts no character here"},
        {"Script.Mes(\"\xE0\x80\xAF\")\nScript.End()\n", "S.scene:1:13: is not valid UTF-8: byte 0xE0 starts no character here"},
        {"# \xED\xBF\xBF\nScript.End()\n", "S.scene:1:3: is not valid UTF-8: byte 0xED starts no character here"},
        {"Script.End() x\n", "S.scene:1:14: unexpected text after the call: x"},
    };
    for (const auto& c : cases) {
        // A value no message equals, so a malformed text that parses without complaint fails its
        // row instead of leaving an empty string or the last row's message to compare.
        std::string got = "<parsed>";
        try {
            // Called without a problem list, so the first problem is thrown as a DataError. Each
            // row therefore needs just one message, even where its text has more than one thing
            // wrong.
            parseScene("S.scene", "S", c.text);
        } catch (const DataError& e) {
            got = e.what();
        }
        EXPECT_EQ(got, c.error) << c.text;
    }
}

TEST(SceneFiles, ACheckReportsEveryBadLine) {
    struct Case {
        // Owns its text, unlike the table of the test before, because one row is built by joining
        // strings and a view of that temporary would dangle.
        std::string text;
        std::vector<std::string> want;
    };
    std::string deep;
    for (int i = 0; i < 10000; ++i) deep += "if Script.CanDoStory() == 1\n";
    for (int i = 0; i < 10000; ++i) deep += "end\n";
    const Case cases[] = {
        {"Script.GetMajor()\n"
         "Script.Nope()\n"
         "Script.SetDelay(60, 1)\n"
         "end\n"
         "Script.Mes(2)\n"
         "Script.End()\n"
         "Script.GetMajor()\n"
         "Script.GetMajor()\n",
         {"S.scene:2:1: unknown host operation Script.Nope", "S.scene:3:8: Script.SetDelay takes 1 argument (steps), not 2",
          "S.scene:4:1: 'end' without 'if'", "S.scene:5:12: argument 1 of Script.Mes (textId) must be a string in double quotes, not 2",
          "S.scene:7:1: nothing may follow Script.End()"}},
        // Blocks nested however deep are one report, and their 'end's close them.
        {deep + "Script.End()\n", {"S.scene:2:1: an 'if' inside the block of line 1: blocks do not nest"}},
        // A Script.End() inside the block does not end the scene: the block's 'end' still closes it.
        {"if Script.CanDoStory() == 1\nScript.End()\nend\nScript.End()\n", {"S.scene:2:1: Script.End() cannot stand inside a block"}},
        // A block of another condition is told once; its 'end' is no second report.
        {"if Script.CanDoStory() == 0\nScript.Mes(\"1\")\nend\nScript.End()\n",
         {"S.scene:1:4: the only block is 'if Script.CanDoStory() == 1', not 'if Script.CanDoStory() == 0'"}},
    };
    for (const auto& c : cases) {
        Problems got;
        // Given a list, the parser records the problems and reads on instead of throwing. The
        // returned scene is ignored, as the reports are what is tested.
        parseScene("S.scene", "S", c.text, &got);
        std::vector<std::string> lines;
        for (const auto& d : got) lines.push_back(d.str());
        EXPECT_EQ(lines, c.want) << c.text.substr(0, 80);
    }
}

TEST(Scenario, ReadsEveryCommand) {
    // Eight lines, one for each result, indexed from 0. The trailing comment on the second must be
    // dropped before its number is read, and that number may have a fraction, unlike the integers
    // the event command takes.
    const auto lines = parseScenario("s", "tick 16\ntick 2.5 # comment\nevent 2 5\nevent 1 1 7 9\nmission 1\nanswer CanDoStory 0\nplayers -3 40\nscenes\n");
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(std::get<TickCmd>(lines[1].cmd).ms, 2.5);
    // The line "event 1 1 7 9" gives code, first parameter, who, then second parameter. who stands
    // between the two parameters, so the distinct values 7 and 9 show that they are not swapped.
    const auto& e = std::get<EventCmd>(lines[3].cmd);
    EXPECT_EQ(e.code, 1);
    EXPECT_EQ(e.parm1, 1);
    EXPECT_EQ(e.who, 7);
    EXPECT_EQ(e.parm2, 9);
}

TEST(Scenario, EventCodesByName) {
    // A name may stand where the number would. The results are compared with the named constants,
    // so the test holds whatever their values are, and the 3 after SC_EVENT_MON_DIE shows that the
    // parameters are still read in their usual places.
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
    // Too few arguments are reported just past the end of the line, so "tick" gives 1:5, and one
    // too many at the extra word, so "tick 16 17" gives 1:9. The large numbers show why the range
    // must be checked before narrowing to 32 bits: 4294967297 would wrap to 1 and 4294967296 to 0,
    // both of which look like ordinary arguments.
    const Case cases[] = {
        {"tick\n", "s:1:5: usage: tick MS"},
        {"tick 16 17\n", "s:1:9: usage: tick MS"},
        {"tick fast\n", "s:1:6: 'fast' is not a number"},
        {"tick nan\n", "s:1:6: 'nan' is not a number"},
        {"tick 16\nevent 2\n", "s:2:8: usage: event CODE PARM1 [WHO PARM2]"},
        {"event 2 1.5\n", "s:1:9: '1.5' is not an integer"},
        {"event 2 99999999999999999999\n", "s:1:9: '99999999999999999999' is out of range (-2147483648 to 2147483647)"},
        {"event 2147483648 1\n", "s:1:7: '2147483648' is out of range (-2147483648 to 2147483647)"},
        {"event 2 1 0 -2147483649\n", "s:1:13: '-2147483649' is out of range (-2147483648 to 2147483647)"},
        {"mission 4294967297\n", "s:1:9: '4294967297' is out of range (-2147483648 to 2147483647)"},
        {"event SC_EVENT_DIE 1\n", "s:1:7: 'SC_EVENT_DIE' is not an event code (did you mean SC_EVENT_MON_DIE?)"},
        {"event DEATH 1\n", "s:1:7: 'DEATH' is not an event code (a number, SC_EVENT_OBJECT, SC_EVENT_MON_DIE or SC_EVENT_HUNT_FLAG)"},
        {"answer Rand 1\n", "s:1:8: answer takes CheckRectAll, CheckRect, CanDoStory, GetRand or GetMajor, not 'Rand'"},
        {"answer CanDoStory 4294967296\n", "s:1:19: '4294967296' is out of range (-2147483648 to 2147483647)"},
        {"players 1\n", "s:1:10: usage: players X Y"},
        {"scenes now\n", "s:1:8: usage: scenes"},
        {"warp 1\n", "s:1:1: unknown command 'warp' (tick, event, mission, answer, players, scenes)"},
    };
    for (const auto& c : cases) {
        std::string got = "<parsed>";
        try {
            parseScenario("s", c.text);
        } catch (const DataError& e) {
            got = e.what();
        }
        EXPECT_EQ(got, c.error) << c.text;
    }
}

TEST(Catalog, NamesNeverReachAPathUnchecked) {
    // Names with path parts, an empty one and one of the wrong shape must all give UsageError, the
    // error for a bad request, and not DataError, which tells of a fault inside a file.
    for (const char* bad : {"../X_1015", "X_1015/..", "X_1015/X_1015", "", "x"}) EXPECT_THROW(catalog().get(bad), UsageError) << bad;
    // Well formed, with five digits and no leading zero, so the refusal has to come from finding
    // no such stage and not from the rule on names.
    EXPECT_THROW(catalog().get("X_99999"), UsageError);
    // A name past any rule is quoted by its first characters and its length.
    try {
        // The name is 2 + 10000 = 10002 bytes long. The message quotes the first 48 of them, "X_"
        // and 46 ones, but counts all 10000 digits when it says which rule is broken.
        catalog().get("X_" + std::string(10000, '1'));
        // Reached only when the call returns, so accepting the name fails the test instead of
        // passing silently past the catch.
        ADD_FAILURE() << "loaded";
    } catch (const UsageError& e) {
        EXPECT_EQ(std::string(e.what()), "'X_" + std::string(46, '1') + "... (10002 bytes)' is not a stage name: a stage number has at most 8 digits, not "
                                          "10000 (a stage name is Vuzuz, or X_ and 1 to 8 digits without leading zeros)");
    }
}

// Scenes declared the same are compared call for call, both ways: where they first part, a scene
// that is the other's first calls included, or nowhere.
TEST(Catalog, ScenesDeclaredTheSamePartAtTheirFirstDifferentCall) {
    // Five steps: GetMajor at 0, SetDelay at 1, the gate at 2, Mes at 3 and End at 4. The expected
    // positions in the table count these steps, not lines of text, so 'end' has no number.
    const std::string base = "Script.GetMajor()\nScript.SetDelay(60)\nif Script.CanDoStory() == 1\n  Script.Mes(\"1\")\nend\nScript.End()\n";
    struct Case {
        const char* name;
        std::string other;
        std::size_t cut;  // calls taken off the other scene's end
        // The step at which the two scenes first differ, or nullopt when they do not.
        std::optional<std::size_t> at;
    };
    // A longer block already differs at step 2, since the gate's length is 2 and not 1, even
    // though Mes("1") after it is the same. When one scene is the beginning of the other, the
    // difference lies at the shorter one's length: taking one of five calls off leaves four and
    // gives 4, taking off four leaves one and gives 1.
    const Case cases[] = {
        {"the same calls", base, 0, std::nullopt},
        {"another value", replaced(base, "60", "61"), 0, 1},
        {"a longer block", replaced(base, "  Script.Mes(\"1\")\n", "  Script.Mes(\"1\")\n  Script.Mes(\"2\")\n"), 0, 2},
        {"the other's first calls", base, 1, 4},
        {"the other's first call alone", base, 4, 1},
    };
    const Scene a = parseScene("A.scene", "A", base);
    ASSERT_EQ(a.steps.size(), 5u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene b = parseScene("B.scene", "B", c.other);
        // The calls are removed after parsing because a text without its final Script.End() would
        // be refused by the parser. Each cut is less than the number of steps, so the subtraction
        // cannot wrap below zero.
        b.steps.resize(b.steps.size() - c.cut);
        EXPECT_EQ(firstDifference(a, b), c.at);
        // The same position is wanted with the scenes swapped. Walking only the first scene's
        // steps would miss the difference when it is the shorter one.
        EXPECT_EQ(firstDifference(b, a), c.at);
        EXPECT_EQ(sameCalls(a, b), !c.at.has_value());
    }
}

TEST(Catalog, EveryCommittedStageLoadsAndKeepsItsRelations) {
    Problems problems;
    // One list gathers the problems of all the stages, so a single run shows each of them and does
    // not stop at the first stage with a fault.
    for (const auto& name : catalog().stageNames()) catalog().check(name, problems);
    for (const auto& p : problems) ADD_FAILURE() << p.str();
}

// A rules test shows a rule on a stage its family could hold, so every fixture stays clean too.
TEST(Catalog, EveryFixtureLoadsAndKeepsItsRelations) {
    int stages = 0;
    // Each entry under fixtures is opened as a catalog under its own folder name, so a family
    // added there is covered without a change to this test.
    for (const auto& e : std::filesystem::directory_iterator(std::string(STAGESCRIPT_TEST_DIR) + "/fixtures")) {
        Catalog& c = fixtures(e.path().filename().string());
        Problems problems;
        // The comma operator counts each check as it is made. The count is used at the end, where
        // it keeps the test from passing when no stage was found at all.
        for (const auto& name : c.stageNames()) c.check(name, problems), ++stages;
        for (const auto& p : problems) ADD_FAILURE() << p.str();
    }
    EXPECT_GT(stages, 0);
}

// Each input a fuzzer once crashed on gets its own report, at its place; a kept input with no row
// here fails, so none is kept without the report it must get.
TEST(Fuzz, KeptCrashInputsGetTheirReport) {
    // A row is found by target and file together, since inputs of different targets are kept in
    // separate folders. reports must hold the full list, in order.
    struct Case {
        const char* target;
        const char* file;
        std::vector<std::string> reports;
    };
    const Case cases[] = {
        // A fault inside the TOML library: the file is refused, though at no place.
        {"stage_file_fuzz", "array_value_terminator.toml", {"fuzz.toml: is not well-formed TOML"}},
        {"stage_file_fuzz", "bom_only.toml", {"fuzz.toml:1:1: missing key 'template'"}},
        {"stage_file_fuzz", "day_boss_variant_without_rows.toml", {"fuzz.toml:10:1: missing key 'rows'"}},
        {"stage_file_fuzz", "bracket_equals.toml", {"fuzz.toml:1:1: a table header must start with a key"}},
        {"stage_file_fuzz", "header_newline.toml", {"fuzz.toml:1:1: a table header must start with a key"}},
        {"stage_file_fuzz", "non_ascii_whitespace.toml", {"fuzz.toml:1:1: non-ASCII characters may stand only in comments"}},
    };
    // Each input read as its fuzz target reads it.
    auto reportsOf = [](const std::string& target, const std::string& text) {
        // Stage and scene problems are gathered in the list, while the scenario parser throws its
        // first. The catch turns a thrown error into an entry of the same list, after anything
        // already gathered, so the rows can state their reports in one form whichever way they
        // came out.
        Problems problems;
        try {
            if (target == "stage_file_fuzz") parseStageText(templateRegistry(), "fuzz.toml", text, "X_9999", nullptr, &problems);
            else if (target == "scene_file_fuzz") parseScene("fuzz.scene", "fuzz", checkedText("fuzz.scene", text), &problems);
            else if (target == "scenario_fuzz") parseScenario("fuzz.scenario", text);
            else ADD_FAILURE() << "inputs kept for " << target << ", which this test cannot read";
        } catch (const DataError& e) {
            problems.push_back(e.where());
        }
        std::vector<std::string> out;
        for (const auto& d : problems) out.push_back(d.str());
        return out;
    };
    for (const auto& dir : std::filesystem::directory_iterator(std::string(STAGESCRIPT_TEST_DIR) + "/fuzz_inputs")) {
        const std::string target = dir.path().filename().string();
        for (const auto& [file, text] : fuzzInputs(target)) {
            // The target is wrapped in a std::string so that the characters are compared; two
            // plain C strings would be compared by address.
            const auto row = std::find_if(std::begin(cases), std::end(cases), [&](const Case& c) { return c.target == std::string(target) && c.file == file; });
            if (row == std::end(cases)) {
                ADD_FAILURE() << target << "/" << file << " is kept with no report to get";
                // Leaves before row is used, since it equals the end of the table here and must
                // not be dereferenced. The failure is already recorded, and the other inputs are
                // still read.
                continue;
            }
            EXPECT_EQ(reportsOf(target, text), row->reports) << target << "/" << file;
        }
    }
    // The check in the other direction: a row whose input file has been removed or renamed fails
    // here, where the loop over the folders would simply never come to it.
    for (const auto& c : cases) EXPECT_EQ(fuzzInputs(c.target).count(c.file), 1u) << c.target << "/" << c.file << " is not kept";
}

}  // namespace
}  // namespace ss::test

namespace ss::test {
namespace {

// Reads in binary mode so that line endings reach the parser unchanged. A file that cannot be
// opened gives an empty string and no error here, so the fault shows later, when the caller's edit
// finds nothing to replace or its clean-base check fails.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Reads a text under the name X_9100 and returns all its problems, an empty list meaning none. The
// name is fixed because the expected reports start with X_9100.toml.
Problems relations(const std::string& text) {
    Problems p;
    parseStageText(templateRegistry(), "X_9100.toml", text, "X_9100", nullptr, &p);
    return p;
}

TEST(Check, ARowThatBreaksARelationIsReportedAtItsValue) {
    const std::string base = readText(fixtureDir("single_boss") + "/X_9100/X_9100.toml");
    // The base must have no problems of its own, or a report found after an edit could not be put
    // down to that edit. The test ends here if it has.
    ASSERT_TRUE(relations(base).empty());
    struct Case {
        const char* from;
        const char* to;
        const char* where;
        const char* message;
    };
    // The numbers follow from the boss at [5000, 1000]. The start at x 1000 is 4000 px away and
    // the players at 4700 are 300. A trigger bottom of 977 leaves the boss 1000 - 977 = 23 below
    // it, one past the limit of 22, and a door focus at 4281 lies 4500 - 4281 = 219 outside the
    // trigger, one past 218. The counted range 2..15 holds 14 monsters, which is why the threshold
    // must be 14.
    const Case cases[] = {
        {"boss_facing = 0", "boss_facing = 1", "8:15", "the boss must face the door focus: it faces right (1), the door focus is 600 px to its left"},
        {"boss_death_bgm = 4", "boss_death_bgm = 2", "7:18", "the boss-death BGM must equal the stage BGM: the stage BGM is 4, the boss-death BGM 2"},
        {"door_threshold = 14", "door_threshold = 13", "12:18", "the door threshold must equal the number of regular monsters, 14: found 13"},
        {"counted = [2, 15]", "counted = [1, 15]", "11:11", "the counted range must cover exactly the regular monsters, 2..15: found 1..15"},
        // Past the last spawn the range loads, and check reports it.
        {"counted = [2, 15]", "counted = [2, 40]", "11:11", "the counted range must cover exactly the regular monsters, 2..15: found 2..40"},
        {"start = [1000, 1000, 1]", "start = [1000, 1000, 0]", "4:9", "the start must face the boss: it faces left (0), the boss is 4000 px to its right"},
        {"boss_trigger = [4500, 800, 5500, 1000]", "boss_trigger = [4500, 800, 5500, 977]", "19:3",
         "the boss must stand -1 to 22 px below the boss-trigger rectangle's bottom edge y 977 (negative: above it): found 23"},
        {"focus = [4400, 950]", "focus = [4281, 950]", "40:9", "the door focus point must lie 89 to 218 px outside the boss-trigger rectangle in x, on the door's side: found 219"},
        {"players = [4700, 1000, 1]", "players = [4700, 1000, 0]", "46:11", "the players must face the boss: they face left (0), the boss is 300 px to their right"},
        // The boss spawn anchors every point of its scene, so the scene's point is the value that breaks it.
        {"effect2 = [5000, 1000]", "effect2 = [5000, 1001]", "48:11", "the effect 2 point must be [5000, 1000]: SceneBoss1 has [5000, 1001]"},
        {"[601, 1200, 1000, -1]", "[601, 1201, 1000, -1]", "35:3", "the last chest must stand on the spot of chest 1, [1200, 1000]: found [1201, 1000]"},
        {"door_threshold = 14", "door_threshold = 14\nexceptions = [\"own_background\"]", "13:15",
         "an exception must be one the story family allows: \"own_background\" is not (it allows start_faces_away, effect2_off_by_one, story_npc_turns_away)"},
    };
    for (const auto& c : cases) {
        const Problems p = relations(replaced(base, c.from, c.to));
        EXPECT_TRUE(reportsAt(p, std::string("X_9100.toml:") + c.where, c.message)) << c.to << " should report at " << c.where << ": " << c.message;
    }
}

// The stage file first, then its scene files, each top to bottom: a scene file whose name comes
// before the stage file's in the alphabet still comes after it.
TEST(Check, ProblemsComeOutInFileOrder) {
    struct Edit {
        const char* file;  // "" for the stage file
        const char* from;
        const char* to;
    };
    struct Case {
        const char* stage;
        std::vector<Edit> edits;
        std::size_t inStageFile;  // how many of the problems are the stage file's
    };
    // Both rows give their edits against the wanted order. The first changes the scene's effect
    // point, then a chest, then the start, which stands near the top of the file. The second
    // changes a scene file before the stage file, and DoorScene1.scene also sorts ahead of
    // X_9114.toml, so neither edit order nor name order gives the right answer.
    const Case cases[] = {
        {"X_9100",
         {{"", "effect2 = [5000, 1000]", "effect2 = [5000, 1001]"},
          {"", "[601, 1200, 1000, -1]", "[601, 1201, 1000, -1]"},
          {"", "start = [1000, 1000, 1]", "start = [1000, 1000, 0]"}},
         3},
        {"X_9114",
         {{"DoorScene1.scene", "Script.Mes(\"3\")", "Script.Mes(\"2\")"},
          {"DoorScene1.scene", "  Script.Mes(\"4\")\n", "  Script.Mes(\"4\")\n  Script.MesEnd()\n"},
          {"", "door_threshold = 13", "door_threshold = 17"}},
         1},
    };
    for (const auto& c : cases) {
        // Made anew for each row, so the edits go to copies and one row's changes cannot reach the
        // next or the committed fixtures.
        StageCopies t(fixtureDir("single_boss"));
        t.copy(c.stage, c.stage);
        for (const auto& e : c.edits) t.edit(c.stage, e.from, e.to, e.file);
        const Problems p = t.check(c.stage);
        std::string all;
        for (const auto& d : p) all += "\n  " + d.str();
        // Each edit must cause at least one problem. More are allowed, since one change can break
        // several relations. The test ends here on fewer, as the order of too short a list proves
        // little.
        ASSERT_GE(p.size(), c.edits.size()) << c.stage << all;
        const std::string stageFile = (t.dir() / c.stage / (std::string(c.stage) + ".toml")).string();
        // Two truth values are compared: the first inStageFile problems must be in the stage file
        // and all later ones must not. A scene problem placed too early fails as surely as a stage
        // problem placed too late.
        for (std::size_t i = 0; i < p.size(); ++i) EXPECT_EQ(p[i].file == stageFile, i < c.inStageFile) << c.stage << all;
        for (std::size_t i = 1; i < p.size(); ++i) {
            if (p[i - 1].file == p[i].file) {
                // Pairs compare by line first and by column when the lines are equal. Neighbours
                // are compared only within one file, as positions in different files have no
                // order, and equality is allowed because two reports may share a place.
                EXPECT_LE(std::make_pair(p[i - 1].line, p[i - 1].column), std::make_pair(p[i].line, p[i].column)) << c.stage << all;
            }
        }
    }
}

// Stages checked ahead on several threads report what each reports alone, stage by stage, and a
// stage that cannot be found fails at its own turn.
TEST(Check, StagesCheckedAheadReportAsCheckedOneByOne) {
    // Works on copies of real stages. Two are left as they are; the others get a broken relation,
    // a misspelt template, a doubled '=' and a template without quotes, so the comparison covers
    // faults found at different stages of reading.
    StageCopies t(STAGESCRIPT_SOURCE_SCRIPTS);
    t.copy("X_1000", "X_1000");
    t.copy("X_1001", "X_1001", "door_threshold = 27", "door_threshold = 99");
    t.copy("X_1002", "X_1002", "template = \"single_boss\"", "template = \"single_bos\"");
    t.copy("X_1003", "X_1003", "door_threshold = 27", "door_threshold = = 27");
    t.copy("X_2000", "X_2000", "template = \"sura\"", "template = sura");
    t.copy("X_2007", "X_2007");
    // X_1 is never copied and "bad name" breaks the rule on names, so both fail at the lookup.
    // X_1001 is listed twice, which shows that a result prepared ahead can be asked for again and
    // still reports the same.
    const std::vector<std::string> stages = {"X_2007", "X_1000", "X_1001", "X_1", "X_1002", "X_1003", "X_2000", "X_1001", "bad name"};
    auto checkAll = [&](bool ahead) {
        // A new catalog for each run, so the second cannot reuse what the first has loaded and the
        // two ways of checking stay independent.
        Catalog c(templateRegistry(), t.dir());
        // Must come before the checks below. It is given the names that cannot be found as well
        // and must not throw for them, since nothing here would catch it and their errors belong
        // to their own turn in the loop.
        if (ahead) c.checkAhead(stages);
        std::vector<std::string> lines;
        for (const std::string& s : stages) {
            Problems out;
            try {
                c.check(s, out);
            } catch (const DataError& e) {
                out.push_back(e.where());
            } catch (const UsageError& e) {
                // A usage error has no place in a file, so it is written as a line with the
                // stage's name in front. A DataError does have one and joins the stage's other
                // problems, which are written out below.
                lines.push_back(s + ": " + e.what());
            }
            for (const Diagnostic& d : out) lines.push_back(d.str());
        }
        return lines;
    };
    const std::vector<std::string> alone = checkAll(false);
    EXPECT_EQ(checkAll(true), alone);
    // Keeps the comparison above from passing on two empty or shortened lists.
    EXPECT_EQ(alone.size(), 8u);
}

TEST(Check, PointsOutsideTheScrollRectangleAreReportedAtTheirCoordinate) {
    const std::string base = readText(fixtureDir("single_boss") + "/X_9100/X_9100.toml");
    struct Case {
        const char* from;
        const char* to;
        const char* where;  // line:column of the coordinate outside
        const char* message;
    };
    // A point outside is reported at the coordinate at fault, not at its row: the spawn's row
    // opens at column 3, and its y, after "[9, 1500, ", stands at 13. In the last row the
    // rectangle itself is too small, its right edge 5200 falling short of the trigger's 5500, so
    // the report goes to the opening bracket of scroll at 9:10.
    const Case cases[] = {
        {"[9, 1500, 1000, -1]", "[9, 1500, 2100, -1]", "21:13",
         "spawn 2 at [1500, 2100] must lie inside the scroll rectangle [0, 0, 6000, 2000]: its y 2100 lies below 2000"},
        {"start = [1000, 1000, 1]", "start = [-10, 1000, 1]", "4:10",
         "the start at [-10, 1000] must lie inside the scroll rectangle [0, 0, 6000, 2000]: its x -10 lies left of 0"},
        {"scroll = [0, 0, 6000, 2000]", "scroll = [0, 0, 5200, 2000]", "9:10",
         "the scroll rectangle [0, 0, 5200, 2000] must hold the boss-trigger rectangle's x range: the trigger is [4500, 800, 5500, 1000]"},
    };
    for (const auto& c : cases) {
        bool found = false;
        for (const auto& d : relations(replaced(base, c.from, c.to)))
            found = found || (d.message == c.message && std::to_string(d.line) + ":" + std::to_string(d.column) == c.where);
        // One matching report is enough, so other problems that the same edit sets off do not fail
        // the row. Message and place must match on the same problem.
        EXPECT_TRUE(found) << c.to << " should report at " << c.where << ": " << c.message;
    }
}

TEST(Check, ScenesNothingStartsAreReported) {
    StageCopies t(fixtureDir("single_boss"));
    // A door scene under a misspelt name: declared, but the stage starts DoorScene1.
    t.copy("X_9100", "X_9100", "[scenes.DoorScene1]", "[scenes.DoorScene1]\nform = \"door\"\nfocus = [4400, 950]\n\n[scenes.DoorScene01]");
    // A well-formed scene, so the only thing to report about it is that nothing starts it.
    t.addFile("X_9100", "ZScene9.scene", "Script.GetMajor()\nScript.End()\n");
    const Problems p = t.check("X_9100");
    // Ends the test unless there are exactly two problems, which also keeps the indexing below in
    // range. The table in the stage file comes first and the scene file second, in the order the
    // test above requires.
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].message, "scene DoorScene01 is never started by this stage");
    EXPECT_EQ(p[0].line, 42);
    EXPECT_EQ(p[1].message, "scene ZScene9 is never started by this stage");
    EXPECT_NE(p[1].file.find("ZScene9.scene"), std::string::npos);
}

}  // namespace
}  // namespace ss::test
