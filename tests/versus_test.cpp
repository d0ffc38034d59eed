// The duel, PvP and training stages: the map each committed stage loads for every day code and
// random answer (its table is the data under test), and entry points that call nothing.
#include <gtest/gtest.h>

#include "stage_copies.hpp"
#include "support.hpp"

namespace ss::test {
namespace {

using Lines = std::vector<std::string>;

// The map Load loads and the first background layer it sets, or "" for none.
std::pair<std::string, std::string> mapOf(const std::string& stage, double day, std::optional<int> rand = std::nullopt) {
    // Each call plays a fresh session, so no map or layer carries over from an earlier day or
    // answer.
    Traced t(stage);
    // Must stand before start, which runs Load: an answer set later would come after Load has
    // asked for its number.
    t.session.host().answers().getRand = rand;
    t.session.start(day);
    std::string map, layer;
    // Only calls made inside Load count. rfind with position 0 tests for a prefix, and the empty()
    // checks keep the first match, so further layers don't overwrite the one returned.
    for (const auto& c : callsFrom(t.lines, "Load")) {
        if (c.rfind("Script.LoadMap(", 0) == 0 && map.empty()) map = c;
        if (c.rfind("Script.SetMapBGLayer(", 0) == 0 && layer.empty()) layer = c;
    }
    return {map, layer};
}

// These are whole trace lines, compared character for character, so a changed offset or number
// format fails as surely as another image.
constexpr const char* kPort = "Script.SetMapBGLayer(0, \"port1.png\", 10, 150, -0.01)";
constexpr const char* kShining = "Script.SetMapBGLayer(0, \"shining1.png\", 150, -400, -0.01)";
// Same image as kShining, but at y -4600 instead of -400. The tables below tell the two apart, so
// they can't be merged.
constexpr const char* kShining2 = "Script.SetMapBGLayer(0, \"shining1.png\", 150, -4600, -0.01)";
constexpr const char* kPetra = "Script.SetMapBGLayer(0, \"petra1_1.png\", 0, 350, -0.01)";
constexpr const char* kVuzuz = "Script.SetMapBGLayer(0, \"vuzuz1.png\", -60, -110, -0.01)";
constexpr const char* kSand = "Script.SetMapBGLayer(0, \"sandfield1.png\", -110, 0, -0.01)";
constexpr const char* kValkyrie = "Script.SetMapBGLayer(0, \"valkyrie1.png\", 680, 250, -0.1)";
constexpr const char* kOcean = "Script.SetMapBGLayer(0, \"oceanroad1.png\", 240, 150, -0.01)";
constexpr const char* kThorn = "Script.SetMapBGLayer(0, \"thorn2_1.png\", 213, 150, -0.01)";

TEST(Versus, MapByTheDayCode) {
    // The rows are not simply the day modulo 4. Day 8 repeats day 5, where 8 % 4 = 0 would give
    // PVP.map, and X_21000 sets kShining on day 1 but kShining2 on days 5 and 8. The fractions
    // guard against truncation: 2.5 cut to 2 would load PVP_3.map, and -0.5 cut to 0 would load
    // PVP.map.
    const struct {
        double day;
        const char* pvp;
        const char* pvpLayer;
        const char* three;
        const char* threeLayer;
    } cases[] = {
        {0, "PVP.map", kPort, "3pvp.map", kSand},          {1, "PVP_2.map", kShining, "3pvp_2.map", kValkyrie},
        {2, "PVP_3.map", kPetra, "3pvp_3.map", kOcean},    {3, "PVP_4.map", kVuzuz, "3pvp_4.map", kThorn},
        {4, "PVP.map", kPort, "3pvp.map", kSand},          {5, "PVP_2.map", kShining2, "3pvp_2.map", kValkyrie},
        {6, "PVP_3.map", kPetra, "3pvp_3.map", kOcean},    {7, "PVP_4.map", kVuzuz, "3pvp_4.map", kThorn},
        {8, "PVP_2.map", kShining2, "3pvp_2.map", kValkyrie},
        // Past the table, below it, or with a fraction: no map at all.
        {9, "", "", "", ""}, {-1, "", "", "", ""}, {2.5, "", "", "", ""}, {-0.5, "", "", "", ""},
    };
    // An empty name becomes an empty string rather than a call with an empty argument, to match
    // what mapOf returns when no map is loaded.
    auto load = [](const char* m) { return *m ? "Script.LoadMap(\"" + std::string(m) + "\")" : std::string(); };
    for (const auto& c : cases) {
        EXPECT_EQ(mapOf("X_21000", c.day), std::make_pair(load(c.pvp), std::string(c.pvpLayer))) << c.day;
        for (const char* three : {"X_21001", "X_21004"})
            EXPECT_EQ(mapOf(three, c.day), std::make_pair(load(c.three), std::string(c.threeLayer))) << three << " " << c.day;
    }
}

TEST(Versus, DayNineStillNamesTheStartsAndTheMusic) {
    Traced t("X_21000");
    t.session.start(9);
    // The whole list is compared, so it also proves that no map and no layer is set: a day without
    // a row skips those calls and leaves the others in place.
    EXPECT_EQ(callsFrom(t.lines, "Load"), (Lines{"Script.SetScriptDir(\"X_21000\")", "Script.SetStartPos(367, 4939, 1)",
                                                 "Script.SetStartPos2(2292, 4939, 0)", "Script.SetLocationName(\"1\")", "Script.SetBGM(7)"}));
}

TEST(Versus, MapByTheRandomNumber) {
    const char* duel[] = {"PVP.map", "PVP_2.map", "PVP_3.map", "PVP_4.map"};
    const char* many[] = {"A_PVP.map", "A_PVP_2.map", "A_PVP_3.map", "A_PVP_4.map"};
    const char* layers[] = {kPort, kShining, kPetra, kVuzuz};
    // The answer is the row index itself, from 0. Answer 1 gives the second map with kShining, the
    // layer of day 1 and not that of day 5.
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(mapOf("X_20000", 0, r), std::make_pair("Script.LoadMap(\"" + std::string(duel[r]) + "\")", std::string(layers[r])));
        EXPECT_EQ(mapOf("X_21003", 0, r), std::make_pair("Script.LoadMap(\"" + std::string(many[r]) + "\")", std::string(layers[r])));
    }
    // An answer the table has no row for loads no map.
    for (int r : {4, -1}) EXPECT_EQ(mapOf("X_20000", 0, r), std::make_pair(std::string(), std::string())) << r;

    // mapOf keeps only the map and layer, so this session checks what comes before them: the draw
    // is asked for with 4, the number of rows, then logged, and only then used to load row 3.
    Traced t("X_20000");
    t.session.host().answers().getRand = 3;
    t.session.start(0);
    const Lines load = callsFrom(t.lines, "Load");
    EXPECT_EQ((Lines{load.begin(), load.begin() + 3}), (Lines{"Script.GetRand(4) -> 3", "Script.Log(3)", "Script.LoadMap(\"PVP_4.map\")"}));
}

// A draw would put Script.GetRand ahead of the log line and break the comparison. The day has no
// say either: -3 loads the same map as 0, whereas X_21000 loads none for a negative day.
TEST(Versus, TheArenaNeverDraws) {
    for (double day : {0.0, 5.0, -3.0}) {
        Traced t("X_21002");
        t.session.start(day);
        const Lines load = callsFrom(t.lines, "Load");
        EXPECT_EQ((Lines{load.begin(), load.begin() + 2}), (Lines{"Script.Log(0)", "Script.LoadMap(\"A_PVP.map\")"}));
    }
}

TEST(Versus, EntryPointsAfterLoadCallNothingButTheScrollRectangle) {
    for (const char* stage : {"X_20000", "X_21000", "X_21001", "X_21002", "X_21003", "X_21004", "X_32000"}) {
        Traced t(stage);
        t.session.start(0);
        EXPECT_EQ(callsFrom(t.lines, "Load2").size(), 1u) << stage;
        // Drops the lines of Load and Load2, so that the counts below cover only the four events
        // and the ticks.
        t.take();
        // Of the four events only this one returns 1. The next has the same event code but object
        // 1 and returns 0, so the object decides, not the code alone. Together they make the one
        // and three results counted below.
        t.session.event(SC_EVENT_OBJECT, 0, EXIT_WARP_OBJECT, 0);
        t.session.event(SC_EVENT_OBJECT, 0, 1, 0);
        t.session.event(SC_EVENT_MON_DIE, 0, 0, 0);
        t.session.event(SC_EVENT_HUNT_FLAG, 0, 0, 0);
        for (int i = 0; i < 100; ++i) t.session.tick(1000);
        const Lines lines = t.take();
        EXPECT_EQ(count(lines, "EventCall = 1"), 1) << stage;
        EXPECT_EQ(count(lines, "EventCall = 0"), 3) << stage;
        // callsFrom gives the calls made inside an entry point, not its own entry and result
        // lines; that is why it can be empty although the results were just counted.
        for (const char* origin : {"EventCall", "Update"}) EXPECT_TRUE(callsFrom(lines, origin).empty()) << stage << " " << origin;
    }
}

TEST(Versus, TrainingLoad) {
    Traced t("X_32000");
    t.session.start(0);
    expectGolden("X_32000_load", t.lines);
}

// One broken copy of the fixture stage per relation, each one past its bound, with the report
// it must give; the fixture picks its map at random, for two sides.
TEST(VersusCheck, ABrokenCopyPerRelation) {
    // Three consecutive lines of the fixture, replaced as one block, because moving to a fixed map
    // changes the pick and the second start together.
    const std::string twoSides = "pick = \"rand\"\nstart = [100, 1000, 1]\nsecond_start = [900, 1000, 0]";
    // Line numbers are those of the edited copy. The map count is reported at 9:1 when only the
    // pick changes, but at 8:1 once the second start's line is gone. Bounds are tried at the edge:
    // a second start at x 100, equal to the start's, is already refused, as it must lie strictly
    // to the right.
    const CheckCase cases[] = {
        {"X_9800", "start = [100, 1000, 1]", "start = [100, 1000, 0]", "X_9800.toml:4:21", "the start must face right (1): found left (0)"},
        {"X_9800", "scroll = [0, 0, 1000, 2000]", "scroll = [101, 0, 1000, 2000]", "X_9800.toml:4:10",
         "the start at [100, 1000] must lie inside the scroll rectangle [101, 0, 1000, 2000]: its x 100 lies left of 101"},
        {"X_9800", "second_start = [900, 1000, 0]\n", "", "X_9800.toml:3:8", "a stage for two sides must have a second start (second_start): found none"},
        {"X_9800", "bgm = 7", "bgm = 7\nspawns = [[5, 500, 1000, -1]]", "X_9800.toml:8:10", "a stage for two sides must have no spawn: found 1"},
        {"X_9800", "second_start = [900, 1000, 0]", "second_start = [900, 1001, 0]", "X_9800.toml:5:22", "the second start's y, the start's, must be 1000: found 1001"},
        {"X_9800", "second_start = [900, 1000, 0]", "second_start = [100, 1000, 0]", "X_9800.toml:5:17",
         "the second start must lie to the right of the start, at x 100: found x 100"},
        {"X_9800", "second_start = [900, 1000, 0]", "second_start = [1001, 1000, 0]", "X_9800.toml:5:17",
         "the second start at [1001, 1000] must lie inside the scroll rectangle [0, 0, 1000, 2000]: its x 1001 lies right of 1000"},
        {"X_9800", "second_start = [900, 1000, 0]", "second_start = [900, 1000, 1]", "X_9800.toml:5:28", "the second start must face left (0): found right (1)"},
        {"X_9800", "pick = \"rand\"", "pick = \"day\"", "X_9800.toml:9:1", "a stage picking its map by the day code must have 9 maps, one per day code 0 to 8: found 2"},
        {"X_9800", twoSides.c_str(), "pick = \"fixed\"\nstart = [100, 1000, 1]", "X_9800.toml:8:1", "a stage on a fixed map must have one map: found 2"},
        {"X_9800", twoSides.c_str(), "pick = \"fixed\"\nstart = [100, 1000, 1]\nsecond_start = [900, 1000, 0]", "X_9800.toml:5:16",
         "a stage on a fixed map must have no second start: found [900, 1000]"},
    };
    expectCheckCases(fixtureDir("versus"), cases);
    // Picking by number needs both the key and a row that exists. The fixture's two maps are rows
    // 0 and 1, so 5 is past them.
    const CheckCase refused[] = {
        {"X_9800", "pick = \"rand\"", "pick = \"number\"", "X_9800.toml:3:8", "pick = \"number\" goes with number, the row it loads: the stage gives none"},
        {"X_9800", "pick = \"rand\"", "pick = \"number\"\nnumber = 5", "X_9800.toml:4:10", "number names a row past the maps: found 5, the maps are rows 0 to 1"},
    };
    expectCheckCases(fixtureDir("versus"), refused);
}

// The training stage's spawn, on a fixed map: inside the scroll rectangle, with the fourth value -1.
TEST(VersusCheck, ATrainingSpawnStandsInsideWithTheFourthValueMinusOne) {
    const std::string fixed = "pick = \"fixed\"\nstart = [100, 1000, 1]\nscroll = [0, 0, 1000, 2000]\nbgm = 7\nspawns = [[5, 500, 1000, -1]]";
    // Must match the fixture's second map to the last newline, since it is the text to be found
    // and removed.
    const std::string secondMap =
        "\n[[maps]]\nmap = \"Fixture_B.map\"\nlayers = [{ layer = 0, image = \"b.png\", x = 0, y = 0, factor = -0.1 }]\ncolors = [{ layer = 0, rgb = [30, 20, 10] }]\n";
    const struct {
        std::string spawn, where, problem;
    } cases[] = {
        {"[[5, 1001, 1000, -1]]", "X_9800.toml:7:11", "spawn 0 at [1001, 1000] must lie inside the scroll rectangle [0, 0, 1000, 2000]: its x 1001 lies right of 1000"},
        {"[[5, 500, 1000, 0]]", "X_9800.toml:7:11", "spawn 0's fourth value must be -1: found 0"},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so that one case's broken spawn isn't still there in the
        // next.
        StageCopies t(fixtureDir("versus"));
        t.copy("X_9800", "X_9800", "pick = \"rand\"\nstart = [100, 1000, 1]\nsecond_start = [900, 1000, 0]\nscroll = [0, 0, 1000, 2000]\nbgm = 7", fixed);
        // A fixed map allows one map only; with the second left in, the copy would be reported for
        // that as well.
        t.edit("X_9800", secondMap, "");
        // Shows that the converted copy has no report of its own, so whatever is reported after
        // the next edit comes from the spawn.
        ASSERT_TRUE(t.check("X_9800").empty());
        t.edit("X_9800", "[[5, 500, 1000, -1]]", c.spawn);
        EXPECT_TRUE(reportsAt(t.check("X_9800"), c.where, c.problem)) << c.spawn;
    }
}

}  // namespace
}  // namespace ss::test
