// The chapter-1 story layer and tutorial, driven through our host on the committed stages.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "support.hpp"

namespace ss::test {
namespace {

// Answers of the story gate: only exactly 1 opens it.
constexpr int kGateAnswers[] = {1, 0, 2, -1};

struct Stage : Traced {
    explicit Stage(const std::string& name, int gate = 1) : Traced(name) {
        story(gate);
        session.start(0);
    }
    void story(int v) { session.host().answers().canDoStory = v; }
    void kill(int spawn) { session.event(SC_EVENT_MON_DIE, 0, spawn, 0); }
    void killCounted(int n) {
        for (int i = 1; i <= n; ++i) kill(i);
    }
    void standAt(int x, int y) { session.world().players = {x, y}; }
};

std::vector<std::string> sceneTrace(const std::string& stage, const std::string& scene, int gate) {
    SimHost h(catalog().get(stage));
    std::vector<std::string> lines;
    h.setTrace([&](const std::string& l) { lines.push_back(l); });
    h.answers().canDoStory = gate;
    h.world().scriptDir = stage;
    h.startScene(scene);
    h.runScenes();
    return lines;
}

bool has(const std::vector<std::string>& lines, const std::string& needle) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(needle) != std::string::npos; });
}

TEST(StoryGate, LoadCreatesStoryNpcsOnlyWhenTheGateAnswersOne) {
    for (int gate : kGateAnswers) {
        Stage s("X_1003", gate);
        auto& npcs = s.session.world().npcs;
        EXPECT_TRUE(contains(s.lines, "Load: Script.CanDoStory() -> " + std::to_string(gate)));
        EXPECT_EQ(npcs.size(), gate == 1 ? 2u : 0u) << gate;
        if (gate == 1) {
            const auto at = std::find(s.lines.begin(), s.lines.end(), "Load: Script.SetFinalBoss(19)");
            const std::vector<std::string> tail(at + 1, s.lines.begin() + (at - s.lines.begin()) + 5);
            const std::vector<std::string> want = {"Load: Script.CanDoStory() -> 1", "Load: NPC.Create(30000, 4394, 16009, 27, 100, 500, 0)",
                                                   "Load: NPC.Create(30008, 4600, 16009, 27, 100, 500, 0)", "Load = 0"};
            EXPECT_EQ(tail, want);
            EXPECT_FALSE(npcs.at(30000).visible);
        }
    }
}

TEST(StoryGate, StagesWithoutGatedNpcsDoNotAskInLoad) {
    for (const char* stage : {"X_1000", "X_1001", "X_1007"}) {
        Stage s(stage, 0);
        EXPECT_FALSE(has(s.lines, "CanDoStory")) << stage;
    }
    // X_1000 creates its NPC whatever the gate would answer; it stays hidden.
    Stage s("X_1000", 0);
    ASSERT_EQ(s.session.world().npcs.count(30000), 1u);
    EXPECT_FALSE(s.session.world().npcs.at(30000).visible);
}

TEST(StoryGate, ArmingTickStartsTheStorySceneOnlyOnOne) {
    for (int gate : kGateAnswers) {
        Stage s("X_1007", gate);
        s.take();
        s.session.tick(0);  // no time yet: not armed, nothing asked
        EXPECT_FALSE(has(s.take(), "CanDoStory"));
        s.session.tick(16);
        auto armed = s.take();
        std::vector<std::string> want = {"Update(16)", "Update: Script.CanDoStory() -> " + std::to_string(gate)};
        if (gate == 1) want.push_back("Update: Script.RegisterCore(\"ZScene1\", -1)");
        want.push_back("Update = 0");
        ASSERT_GE(armed.size(), want.size());
        EXPECT_EQ(std::vector<std::string>(armed.begin(), armed.begin() + static_cast<long>(want.size())), want) << gate;
        for (int i = 0; i < 50; ++i) s.session.tick(16);
        EXPECT_FALSE(has(s.take(), "Update: Script.CanDoStory()")) << "the gate is asked once per entry";
    }
}

TEST(StoryGate, AskedAnewAtEachPlace) {
    // Closed in Load, open on the arming tick: the scene runs through NPCs that do not exist.
    {
        Stage s("X_1012", 0);
        s.story(1);
        s.session.tick(16);
        s.session.host().runScenes();
        EXPECT_TRUE(s.session.world().npcs.empty());
        EXPECT_TRUE(contains(s.lines, "ZScene1: Script.End()"));
        EXPECT_EQ(s.session.world().spoken.size(), 7u);
    }
    // Open in Load, closed on the arming tick: the NPCs exist and stay hidden.
    {
        Stage s("X_1012", 1);
        s.story(0);
        s.session.tick(16);
        s.session.host().runScenes();
        const auto& npcs = s.session.world().npcs;
        ASSERT_EQ(npcs.size(), 2u);
        for (const auto& [id, n] : npcs) EXPECT_FALSE(n.visible) << id;
        EXPECT_FALSE(has(s.lines, "ZScene1"));
    }
}

TEST(StoryGate, DoorSceneLinesOnlyOnOne) {
    for (int gate : kGateAnswers) {
        const auto x1004 = sceneTrace("X_1004", "DoorScene1", gate);
        EXPECT_EQ(has(x1004, "Script.Mes(\"7\")") && has(x1004, "Script.Mes(\"8\")"), gate == 1) << gate;
        const auto x1000 = sceneTrace("X_1000", "DoorScene1", gate);
        EXPECT_EQ(has(x1000, "sound_voice_tutorial_06.mp3"), gate == 1) << gate;
        // Page 5 whatever the gate answered, right before the end; no scene closes its dialogue itself.
        ASSERT_GE(x1000.size(), 3u);
        EXPECT_EQ(x1000[x1000.size() - 3], "DoorScene1: Script.SetFocus(-1)");
        EXPECT_EQ(x1000[x1000.size() - 2], "DoorScene1: Script.Tutorial(5)");
        EXPECT_FALSE(has(x1000, "MesEnd"));
        EXPECT_FALSE(has(x1004, "MesEnd"));
    }
    expectGolden("X_1000_DoorScene1_story1", sceneTrace("X_1000", "DoorScene1", 1));
    expectGolden("X_1000_DoorScene1_story0", sceneTrace("X_1000", "DoorScene1", 0));
}

TEST(StoryLayer, Load2EndsWithTheTutorialTileWhateverTheGate) {
    for (int gate : {1, 0}) {
        Stage s("X_1000", gate);
        const std::vector<std::string> tail(s.lines.end() - 3, s.lines.end());
        const std::vector<std::string> want = {"Load2: Script.SetEnemyDirection(0, 0)",
                                               "Load2: Script.AddFreeTile(\"Img/ForScript/tutorial_01.png\", 6210, 17725, 0)", "Load2 = 0"};
        EXPECT_EQ(tail, want) << gate;
    }
    Traced t("X_1000");
    t.session.start(0);
    expectGolden("X_1000_load", t.lines);
}

TEST(Tutorial, RectangleFiresOnceAndOnTheArmingTick) {
    Stage s("X_1001");
    s.take();
    s.standAt(3600, 12500);
    s.session.tick(16);
    const std::vector<std::string> arming = {
        "Update(16)",
        "Update: Script.CanDoStory() -> 1",
        "Update: Script.RegisterCore(\"ZScene1\", -1)",
        "Update: Script.CheckRectAll(3569, 12186, 4500, 13000) -> 1",
        "Update: Script.Tutorial(3)",
        "Update = 0",
    };
    auto lines = s.take();
    ASSERT_GE(lines.size(), arming.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 6), arming);
    // Out and back in, while the story scene still runs: never asked again.
    s.standAt(2955, 12300);
    s.session.tick(16);
    s.standAt(3600, 12500);
    for (int i = 0; i < 40; ++i) s.session.tick(16);
    lines = s.take();
    EXPECT_FALSE(has(lines, "CheckRectAll(3569, 12186, 4500, 13000)"));
    EXPECT_EQ(count(lines, "Update: Script.Tutorial(3)"), 0);
    // A new entry asks again.
    Stage again("X_1001");
    again.standAt(3600, 12500);
    again.session.tick(16);
    EXPECT_TRUE(contains(again.lines, "Update: Script.Tutorial(3)"));
}

TEST(Tutorial, RectangleAskedOnEveryTickUntilItAnswersOne) {
    Stage s("X_1003", 0);
    s.take();
    s.session.tick(0);  // phase 0: the step still runs
    s.session.tick(16);
    s.session.tick(16);
    auto lines = s.take();
    EXPECT_EQ(count(lines, "Update: Script.CheckRectAll(4468, 14138, 5000, 16024) -> 0"), 3);
    s.session.host().answers().checkRectAll = 2;  // anything but 1 misses
    s.session.tick(16);
    EXPECT_FALSE(has(s.take(), "Tutorial(4)"));
    s.session.host().answers().checkRectAll = 1;
    s.session.tick(16);
    lines = s.take();
    EXPECT_EQ(count(lines, "Update: Script.Tutorial(4)"), 1);
    s.session.tick(16);
    EXPECT_FALSE(has(s.take(), "4468, 14138, 5000, 16024"));
}

TEST(Tutorial, PageTwoAtTheDoorOpeningWhateverTheGate) {
    for (int gate : {1, 0}) {
        Stage s("X_1002", gate);
        s.killCounted(26);
        EXPECT_FALSE(has(s.take(), "Tutorial"));
        s.kill(27);
        const std::vector<std::string> want = {
            "EventCall(2, 0, 27, 0)",        "EventCall: Script.Log(27)", "EventCall: Script.RegisterCore(\"DoorScene1\", -1)",
            "EventCall: Script.SetObjectAction(0, 1, 1, -1)", "EventCall: Script.Tutorial(2)", "EventCall = 0",
        };
        EXPECT_EQ(s.take(), want) << gate;
        s.killCounted(30);
        EXPECT_FALSE(has(s.take(), "Tutorial"));
    }
}

TEST(Tutorial, PageFiveWithoutTheStory) {
    Stage s("X_1000", 0);
    s.killCounted(12);
    EXPECT_FALSE(s.session.world().isOpen(1));
    s.kill(13);
    EXPECT_TRUE(s.session.world().isOpen(1));
    s.session.host().runScenes();
    EXPECT_EQ(s.session.world().tutorialPages, std::vector<int>{5});
    EXPECT_TRUE(s.session.world().spoken.empty());
}

TEST(StoryScene, TheHostModelsLinesNpcsAndDialogue) {
    Stage s("X_1005");
    s.session.tick(16);
    s.session.host().runScenes();
    const World& w = s.session.world();
    const std::vector<SpokenLine> lines = {{30000, "1"}, {30008, "2"}};
    EXPECT_EQ(w.spoken, lines);
    // Moved by -400 then +200, hidden under the fade.
    EXPECT_EQ(w.npcs.at(30000).pos, (Pos{12650, 15566}));
    EXPECT_EQ(w.npcs.at(30000).facing, DIR_LEFT);
    EXPECT_FALSE(w.npcs.at(30000).visible);
    EXPECT_FALSE(w.npcs.at(30008).visible);
    EXPECT_FALSE(w.dialogueOpen);

    // X_1000's NPC stays shown where it was created; the voice comes before its line.
    Stage first("X_1000");
    first.session.tick(16);
    first.session.host().runScenes();
    const World& fw = first.session.world();
    EXPECT_TRUE(fw.npcs.at(30000).visible);
    EXPECT_EQ(fw.npcs.at(30000).pos, (Pos{5255, 18059}));
    EXPECT_EQ(fw.voices, std::vector<std::string>{"Sound/NpcVoice/sound_voice_tutorial_00.mp3"});
    EXPECT_EQ(fw.tutorialPages, std::vector<int>{0});
}

TEST(StoryScene, CallsOnNpcsTheMapDoesNotHoldAreIgnored) {
    Stage s("X_1001");
    s.session.tick(16);
    s.session.host().runScenes();
    EXPECT_TRUE(contains(s.lines, "ZScene1: NPC.SetVisible(30000, 0)"));
    EXPECT_TRUE(s.session.world().npcs.empty());
    EXPECT_EQ(s.session.world().tutorialPages, std::vector<int>{1});
    // A scene that turns, moves and jumps NPCs that were never created still runs to its end.
    Stage closed("X_1012", 0);
    closed.story(1);
    closed.session.tick(16);
    closed.session.host().runScenes();
    EXPECT_TRUE(contains(closed.lines, "ZScene1: NPC.Jump(30008, 100, 500, 1)"));
    EXPECT_TRUE(closed.session.world().npcs.empty());
}

TEST(StoryScene, TheHostClosesADialogueTheDoorSceneLeavesOpen) {
    SimHost h(catalog().get("X_1004"));
    std::vector<std::string> notes;
    h.setTimeline([&](const std::string& l) { notes.push_back(l); });
    h.world().scriptDir = "X_1004";
    h.startScene("DoorScene1");
    while (h.scenesRunning() && !h.world().dialogueOpen) h.stepScenes();
    EXPECT_TRUE(h.world().dialogueOpen);
    h.runScenes();
    EXPECT_FALSE(h.world().dialogueOpen);
    EXPECT_TRUE(contains(notes, "dialogue closed with scene DoorScene1"));
}

TEST(StoryScene, ScenesPrintAsTheHostRunsThem) {
    expectGolden("X_1013_ZScene1", sceneTrace("X_1013", "ZScene1", 1));
    expectGolden("X_1005_ZScene1", sceneTrace("X_1005", "ZScene1", 1));
}

TEST(StoryData, ChapterOneSpeaksItsLinesAndAsksTheGateWhereItShould) {
    int storyLines = 0, doorLines = 0, scriptsAsking = 0, asks = 0;
    for (int n = 1000; n <= 1014; ++n) {
        const std::string name = "X_" + std::to_string(n);
        StagePtr def = catalog().get(name);
        Traced load(name);
        load.session.start(0);
        const int loadAsks = count(load.lines, "Load: Script.CanDoStory() -> 1");
        ++scriptsAsking;
        asks += 1 + loadAsks;  // the arming tick, and Load where it creates NPCs under the gate
        for (const auto& st : def->scene("ZScene1")->steps) storyLines += st.call.op == Op::Mes ? 1 : 0;
        const Scene* door = def->scene("DoorScene1");
        const bool dialogue = std::any_of(door->steps.begin(), door->steps.end(), [](const SceneStep& st) { return st.isGate(); });
        if (dialogue) {
            ++scriptsAsking;
            ++asks;
            for (const auto& st : door->steps) doorLines += st.call.op == Op::Mes ? 1 : 0;
        }
    }
    EXPECT_EQ(storyLines, 76);
    EXPECT_EQ(doorLines, 3);
    EXPECT_EQ(asks, 24);
    EXPECT_EQ(scriptsAsking, 17);
}

// ---- the checker on altered copies of committed stages

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Copies a committed stage directory, replaces one text in one of its files, checks the copy.
Problems checkAltered(const std::string& stage, const std::string& file, const std::string& from, const std::string& to) {
    const fs::path src = fs::path(STAGESCRIPT_SOURCE_SCRIPTS) / stage;
    const fs::path root = fs::temp_directory_path() / ("stagescript_story_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                                      "_" + stage + "_" + std::to_string(std::hash<std::string>{}(from + to)));
    fs::remove_all(root);
    fs::create_directories(root / stage);
    for (const auto& e : fs::directory_iterator(src)) fs::copy_file(e.path(), root / stage / e.path().filename());
    std::string text = slurp(root / stage / file);
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    std::ofstream(root / stage / file) << text;
    Problems out;
    try {
        loadStageFrom(templateRegistry(), root, stage, &out);
    } catch (const DataError& e) {
        out.push_back(e.where());
    }
    fs::remove_all(root);
    return out;
}

TEST(StoryCheck, CommittedChapterOneIsClean) {
    Problems out;
    for (int n = 1000; n <= 1014; ++n) catalog().check("X_" + std::to_string(n), out);
    for (const auto& p : out) ADD_FAILURE() << p.str();
}

TEST(StoryCheck, BrokenRelationsAreReported) {
    struct Case {
        const char* stage;
        const char* file;
        const char* from;
        const char* to;
        const char* message;
    };
    const Case cases[] = {
        {"X_1003", "X_1003.toml", "door_threshold = 27", "door_threshold = 30", "below the number of regular monsters (30)"},
        {"X_1015", "X_1015.toml", "door_threshold = 30", "door_threshold = 29", "must equal the number of regular monsters (30)"},
        {"X_1003", "X_1003.toml", "[30008, 4600, 16009]", "[30008, 4700, 16009]", "story NPC 30008 must stand ahead of the start"},
        {"X_1000", "X_1000.toml", "[30000, 5255, 18059]", "[30000, 4700, 18059]", "story NPC 30000 must stand ahead of the start"},
        {"X_1003", "ZScene1.scene", "NPC.SetDirection(30008, 0)", "NPC.SetDirection(30008, 1)", "faces the start"},
        {"X_1005", "X_1005.toml", ", \"story_npc_turns_away\"", "", "faces the start"},
        {"X_1003", "ZScene1.scene", "Script.Mes(\"3\")", "Script.Mes(\"5\")", "line 3 has \"5\""},
        {"X_1008", "ZScene1.scene", "Script.EnableDrawMon(1)\n", "Script.EnableDrawMon(1)\nNPC.SetVisible(30005, 1)\n",
         "shows NPC 30005, which is no story NPC"},
        {"X_1006", "ZScene1.scene", "NPC.SetVisible(30010, 1)\n", "", "story NPC 30010 is never shown"},
        {"X_1002", "ZScene1.scene", "Script.MesEnd()\n", "", "ends with Script.MesEnd()"},
        {"X_1004", "DoorScene1.scene", "  Script.Mes(\"8\")\n", "  Script.Mes(\"8\")\n  Script.MesEnd()\n", "calls no Script.MesEnd"},
        {"X_1004", "DoorScene1.scene", "Script.Mes(\"7\")", "Script.Mes(\"3\")", "text ids above the story scene's"},
        {"X_1000", "DoorScene1.scene", "Script.Tutorial(5)", "Script.Tutorial(0)", "each tutorial page at most once"},
        {"X_1000", "DoorScene1.scene", "Script.CommonMes(0)\n", "", "scene file of the door form"},
        {"X_1001", "X_1001.toml", "page = 3", "page = 1", "each tutorial page at most once"},
        {"X_1009", "X_1009.toml", "[story]\n", "", "must equal the number of regular monsters"},
    };
    for (const Case& c : cases) {
        const Problems out = checkAltered(c.stage, c.file, c.from, c.to);
        const bool found = std::any_of(out.begin(), out.end(), [&](const Diagnostic& d) { return d.str().find(c.message) != std::string::npos; });
        std::string all;
        for (const auto& d : out) all += "\n  " + d.str();
        EXPECT_TRUE(found) << c.stage << "/" << c.file << ": expected \"" << c.message << "\", got:" << all;
    }
}

TEST(StoryCheck, ProblemsInSceneFilesNameTheirLine) {
    const Problems out = checkAltered("X_1003", "ZScene1.scene", "Script.Mes(\"2\")", "Script.Mes(\"two\")");
    ASSERT_FALSE(out.empty());
    EXPECT_NE(out.front().str().find("ZScene1.scene:8:1: ZScene1: text ids are numbers"), std::string::npos) << out.front().str();
}

TEST(StoryCheck, StoryTableRefusesWhatItDoesNotKnow) {
    const Problems bad = checkAltered("X_1002", "X_1002.toml", "door_page = 2", "door_page = 6");
    ASSERT_FALSE(bad.empty());
    EXPECT_NE(bad.front().str().find("X_1002.toml:62:13: door_page must be between 0 and 5"), std::string::npos) << bad.front().str();
    const Problems unknown = checkAltered("X_1002", "X_1002.toml", "door_page = 2", "door_pages = 2");
    ASSERT_FALSE(unknown.empty());
    EXPECT_NE(unknown.front().str().find("door_pages"), std::string::npos) << unknown.front().str();
}

}  // namespace
}  // namespace ss::test
