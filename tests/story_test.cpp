// The story layer and the tutorial, driven through our host on the single-boss fixtures
// X_9110..X_9117; the committed chapter-1 stages keep their golden traces and their lines.
#include <algorithm>

#include <gtest/gtest.h>

#include "stage_copies.hpp"
#include "support.hpp"

namespace ss::test {
namespace {

// Answers of the story gate: only exactly 1 opens it.
constexpr int kGateAnswers[] = {1, 0, 2, -1};

// Hides the one-argument fixtures of the enclosing namespace from unqualified calls here, which is
// why the body has to qualify it as test::fixtures. sceneTrace defaults to catalog(), so a test on
// a fixture stage must pass this one explicitly.
Catalog& fixtures() { return test::fixtures("single_boss"); }

// A fixture stage that has already been entered when the constructor returns: the trace holds
// everything Load and Load2 did. Tests that care only about later steps call take() first, so that
// the next take() starts at the step they drive.
struct Stage : Traced {
    explicit Stage(const std::string& name, int gate = 1) : Traced(name, fixtures()) {
        // The answer must be in place before start, because Load itself asks the gate on stages
        // that create NPCs under it. Set afterwards, it would reach only the arming tick and the
        // scenes.
        story(gate);
        session.start(0);
    }
    // Changes the answer for the questions still to come; what Load decided stays decided. Calling
    // it between construction and the first tick gives Load and the arming tick different answers.
    void story(int v) { session.host().answers().canDoStory = v; }
    // Reports a death by spawn number, so kill(13) reaches the script as EventCall(2, 0, 13, 0).
    void kill(int spawn) { session.event(SC_EVENT_MON_DIE, 0, spawn, 0); }
    // Reports spawns 1 to n in order. With the fixtures' door threshold of 13, killCounted(12)
    // stops one death short of the door, and kill(13) is then the one that opens it.
    void killCounted(int n) {
        for (int i = 1; i <= n; ++i) kill(i);
    }
    // Takes effect at the next tick, when the script asks its rectangle about the new position.
    void standAt(int x, int y) { session.world().players = {x, y}; }
};

// Runs one scene by itself on a bare host and returns what it traced. No session is started, so
// Load never runs, and the scene depends only on its file and on the gate. The trace hook and the
// answer are set before startScene, so nothing the scene does can precede them; runScenes then
// plays it through to its end.
std::vector<std::string> sceneTrace(const std::string& stage, const std::string& scene, int gate, Catalog& c = catalog()) {
    SimHost h(c.get(stage));
    std::vector<std::string> lines;
    h.setTrace([&](const std::string& l) { lines.push_back(l); });
    h.answers().canDoStory = gate;
    h.world().scriptDir = stage;
    h.startScene(scene);
    h.runScenes();
    return lines;
}

// Matches a piece of a line, whatever stands before or after it. A negative check therefore rules
// the text out under every prefix (Load, Update or a scene's name), while a needle that includes
// the prefix narrows it to one caller.
bool has(const std::vector<std::string>& lines, const std::string& needle) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(needle) != std::string::npos; });
}

// The two nonzero wrong answers, 2 and -1, matter as much as 0: a script testing for "not zero"
// would pass with 0 and 1 alone.
TEST(StoryGate, LoadCreatesStoryNpcsOnlyWhenTheGateAnswersOne) {
    for (int gate : kGateAnswers) {
        Stage s("X_9110", gate);
        auto& npcs = s.session.world().npcs;
        EXPECT_TRUE(contains(s.lines, "Load: Script.CanDoStory() -> " + std::to_string(gate)));
        EXPECT_EQ(npcs.size(), gate == 1 ? 2u : 0u) << gate;
        if (gate == 1) {
            // The gated block is located by the call right before it. With that call at index k,
            // the tail is lines k+1 to k+4: the question, the two creations and Load's return. An
            // extra call anywhere among them, or a changed order, breaks the comparison.
            const auto at = std::find(s.lines.begin(), s.lines.end(), "Load: Script.SetFinalBoss(50)");
            ASSERT_NE(at, s.lines.end());
            const std::vector<std::string> tail(at + 1, s.lines.begin() + (at - s.lines.begin()) + 5);
            const std::vector<std::string> want = {"Load: Script.CanDoStory() -> 1", "Load: NPC.Create(30000, 1200, 1000, 27, 100, 500, 0)",
                                                   "Load: NPC.Create(30008, 1400, 1000, 27, 100, 500, 0)", "Load = 0"};
            EXPECT_EQ(tail, want);
            // Creation alone must not show an NPC; the story scene does that later with
            // NPC.SetVisible.
            EXPECT_FALSE(npcs.at(30000).visible);
        }
    }
}

// The search carries no prefix, so it covers Load2 as well as Load. A question asked without a
// gated NPC behind it would change the trace even though the stage behaved the same.
TEST(StoryGate, StagesWithoutGatedNpcsDoNotAskInLoad) {
    for (const char* stage : {"X_9111", "X_9112", "X_9116"}) {
        Stage s(stage, 0);
        EXPECT_FALSE(has(s.lines, "CanDoStory")) << stage;
    }
    // X_9111 creates its NPC whatever the gate would answer; it stays hidden.
    Stage s("X_9111", 0);
    // Stops the test before at() below, which throws when the NPC is absent.
    ASSERT_EQ(s.session.world().npcs.count(30000), 1u);
    EXPECT_FALSE(s.session.world().npcs.at(30000).visible);
}

TEST(StoryGate, ArmingTickStartsTheStorySceneOnlyOnOne) {
    for (int gate : kGateAnswers) {
        Stage s("X_9116", gate);
        // Drops the loading lines, so that the next takes hold only what the ticks did.
        s.take();
        s.session.tick(0);  // no time yet: not armed, nothing asked
        EXPECT_FALSE(has(s.take(), "CanDoStory"));
        s.session.tick(16);
        auto armed = s.take();
        // The expected start of the arming tick: three lines when the gate is closed, four when it
        // answers 1, the extra one being the registration of ZScene1 between the question and the
        // return.
        std::vector<std::string> want = {"Update(16)", "Update: Script.CanDoStory() -> " + std::to_string(gate)};
        if (gate == 1) want.push_back("Update: Script.RegisterCore(\"ZScene1\", -1)");
        want.push_back("Update = 0");
        ASSERT_GE(armed.size(), want.size());
        // Only the head is compared, because a scene registered on this tick may add lines of its
        // own after Update returns.
        EXPECT_EQ(std::vector<std::string>(armed.begin(), armed.begin() + static_cast<long>(want.size())), want) << gate;
        // Fifty further ticks would show a script that keeps polling a closed gate. The needle is
        // bound to Update, so a question asked by a scene would not count.
        for (int i = 0; i < 50; ++i) s.session.tick(16);
        EXPECT_FALSE(has(s.take(), "Update: Script.CanDoStory()")) << "the gate is asked once per entry";
    }
}

TEST(StoryGate, AskedAnewAtEachPlace) {
    // Closed in Load, open on the arming tick: the scene runs through NPCs that do not exist.
    {
        // Load has run with the gate closed by the time story(1) opens it, so the scene starts on
        // a map without its NPCs.
        Stage s("X_9110", 0);
        s.story(1);
        s.session.tick(16);
        // The tick only gets the scene registered and under way; runScenes plays the rest, without
        // which neither Script.End() nor the last spoken line would be there.
        s.session.host().runScenes();
        EXPECT_TRUE(s.session.world().npcs.empty());
        EXPECT_TRUE(contains(s.lines, "ZScene1: Script.End()"));
        // Lines are recorded even though their speakers were never created: all three of X_9110's
        // texts, "1" to "3".
        EXPECT_EQ(s.session.world().spoken.size(), 3u);
    }
    // Open in Load, closed on the arming tick: the NPCs exist and stay hidden.
    {
        Stage s("X_9110", 1);
        s.story(0);
        s.session.tick(16);
        s.session.host().runScenes();
        const auto& npcs = s.session.world().npcs;
        ASSERT_EQ(npcs.size(), 2u);
        for (const auto& [id, n] : npcs) EXPECT_FALSE(n.visible) << id;
        // Without a prefix this rules out both the registration in Update and any call made by the
        // scene.
        EXPECT_FALSE(has(s.lines, "ZScene1"));
    }
}

TEST(StoryGate, DoorSceneLinesOnlyOnOne) {
    for (int gate : kGateAnswers) {
        // X_9114's story scene uses texts "1" and "2", so the door scene's own lines go on with
        // "3" and "4".
        const auto lines = sceneTrace("X_9114", "DoorScene1", gate, fixtures());
        EXPECT_EQ(has(lines, "Script.Mes(\"3\")") && has(lines, "Script.Mes(\"4\")"), gate == 1) << gate;
        const auto voiced = sceneTrace("X_9111", "DoorScene1", gate, fixtures());
        EXPECT_EQ(has(voiced, "sound_voice_tutorial_06.mp3"), gate == 1) << gate;
        // Page 5 whatever the gate answered, right before the end; no scene closes its dialogue itself.
        ASSERT_GE(voiced.size(), 3u);
        // Counted from the end, since the gated lines make the trace longer when the gate answers
        // 1. The last line is the scene's end, so the page is second to last and the focus release
        // third to last.
        EXPECT_EQ(voiced[voiced.size() - 3], "DoorScene1: Script.SetFocus(-1)");
        EXPECT_EQ(voiced[voiced.size() - 2], "DoorScene1: Script.Tutorial(5)");
        EXPECT_FALSE(has(voiced, "MesEnd"));
        EXPECT_FALSE(has(lines, "MesEnd"));
    }
    // The committed stage gets one golden trace for each branch of its door scene, so a change to
    // the gated lines and a change to the shared ones can be told apart.
    expectGolden("X_1000_DoorScene1_story1", sceneTrace("X_1000", "DoorScene1", 1));
    expectGolden("X_1000_DoorScene1_story0", sceneTrace("X_1000", "DoorScene1", 0));
}

TEST(StoryLayer, Load2EndsWithTheTutorialTileWhateverTheGate) {
    for (int gate : {1, 0}) {
        Stage s("X_9111", gate);
        // Load2 is the last thing start runs, so its closing calls are the last three lines of the
        // fresh trace. No tick may come before this point, or the tail would belong to Update.
        const std::vector<std::string> tail(s.lines.end() - 3, s.lines.end());
        const std::vector<std::string> want = {"Load2: Script.SetEnemyDirection(0, 0)",
                                               "Load2: Script.AddFreeTile(\"Img/ForScript/tutorial_01.png\", 2000, 900, 0)", "Load2 = 0"};
        EXPECT_EQ(tail, want) << gate;
    }
    // Uses the committed stage through Traced directly, with the host's default gate answer rather
    // than one set by the test.
    Traced t("X_1000");
    t.session.start(0);
    expectGolden("X_1000_load", t.lines);
}

// The point (2200, 900) lies inside the rectangle from (2000, 800) to (2500, 1000), so the first
// timed tick can both arm the stage and show the page. The expected lines also fix the order: the
// story is asked for and registered before the rectangle is tested.
TEST(Tutorial, RectangleFiresOnceAndOnTheArmingTick) {
    Stage s("X_9112");
    s.take();
    s.standAt(2200, 900);
    s.session.tick(16);
    const std::vector<std::string> arming = {
        "Update(16)",
        "Update: Script.CanDoStory() -> 1",
        "Update: Script.RegisterCore(\"ZScene1\", -1)",
        "Update: Script.CheckRectAll(2000, 800, 2500, 1000) -> 1",
        "Update: Script.Tutorial(3)",
        "Update = 0",
    };
    auto lines = s.take();
    ASSERT_GE(lines.size(), arming.size());
    // Six is the length of the expected list; lines from the newly started scene may follow and
    // are not compared.
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 6), arming);
    // Out and back in, while the story scene still runs: never asked again.
    s.standAt(1000, 1000);
    // This tick must run while the player stands outside. Without it the script would never see
    // the player leave, and the return would not be a second entrance.
    s.session.tick(16);
    s.standAt(2200, 900);
    for (int i = 0; i < 40; ++i) s.session.tick(16);
    lines = s.take();
    // Two separate claims: the rectangle is no longer asked, and the page is not shown again. The
    // first would also catch a script that asks on and merely ignores the answer.
    EXPECT_FALSE(has(lines, "CheckRectAll(2000, 800, 2500, 1000)"));
    EXPECT_EQ(count(lines, "Update: Script.Tutorial(3)"), 0);
    // A new entry asks again.
    Stage again("X_9112");
    // The fired state belongs to one entry of the stage, so a fresh Stage starts with the
    // rectangle unasked.
    again.standAt(2200, 900);
    again.session.tick(16);
    EXPECT_TRUE(contains(again.lines, "Update: Script.Tutorial(3)"));
}

// The closed gate keeps the story scene out of the trace. Three ticks give three questions, the
// zero-length one included, although that tick is too early for the gate to be asked: the
// rectangle does not wait for arming.
TEST(Tutorial, RectangleAskedOnEveryTickUntilItAnswersOne) {
    Stage s("X_9110", 0);
    s.take();
    s.session.tick(0);  // phase 0: the step still runs
    s.session.tick(16);
    s.session.tick(16);
    auto lines = s.take();
    EXPECT_EQ(count(lines, "Update: Script.CheckRectAll(2000, 800, 2500, 1000) -> 0"), 3);
    // Forces the host's answer instead of moving the player, which is the way to get a value other
    // than 0 or 1.
    s.session.host().answers().checkRectAll = 2;  // anything but 1 misses
    s.session.tick(16);
    EXPECT_FALSE(has(s.take(), "Tutorial(4)"));
    s.session.host().answers().checkRectAll = 1;
    s.session.tick(16);
    lines = s.take();
    EXPECT_EQ(count(lines, "Update: Script.Tutorial(4)"), 1);
    s.session.tick(16);
    // The forced answer is still 1, so a repeated question would be answered yes again. The bare
    // coordinates catch that question whichever function asks it.
    EXPECT_FALSE(has(s.take(), "2000, 800, 2500, 1000"));
}

TEST(Tutorial, PageTwoAtTheDoorOpeningWhateverTheGate) {
    for (int gate : {1, 0}) {
        Stage s("X_9113", gate);
        s.killCounted(12);
        // Twelve deaths are one short of the threshold. The take() also empties the trace, which
        // lets the thirteenth death be compared below as a whole, with nothing before or after it.
        EXPECT_FALSE(has(s.take(), "Tutorial"));
        s.kill(13);
        const std::vector<std::string> want = {
            "EventCall(2, 0, 13, 0)",        "EventCall: Script.Log(13)", "EventCall: Script.RegisterCore(\"DoorScene1\", -1)",
            "EventCall: Script.SetObjectAction(0, 1, 1, -1)", "EventCall: Script.Tutorial(2)", "EventCall = 0",
        };
        EXPECT_EQ(s.take(), want) << gate;
        // Reports deaths 1 to 16 again after the door has opened; passing the threshold once must
        // be enough to keep the page from coming back.
        s.killCounted(16);
        EXPECT_FALSE(has(s.take(), "Tutorial"));
    }
}

// No tick runs here, so the only scene is the one that the thirteenth death registers. Page 5
// stands outside that scene's gated block and must appear even though no line is spoken.
TEST(Tutorial, PageFiveWithoutTheStory) {
    Stage s("X_9111", 0);
    s.killCounted(12);
    EXPECT_FALSE(s.session.world().isOpen(1));
    s.kill(13);
    EXPECT_TRUE(s.session.world().isOpen(1));
    // The door is already open at this point; the page comes from the scene and is recorded only
    // once the scene has run.
    s.session.host().runScenes();
    EXPECT_EQ(s.session.world().tutorialPages, std::vector<int>{5});
    EXPECT_TRUE(s.session.world().spoken.empty());
}

// Checks the world the host keeps, not the trace: each spoken line is recorded as the NPC's id
// with its text id, and the state is read after the scene has ended.
TEST(StoryScene, TheHostModelsLinesNpcsAndDialogue) {
    Stage s("X_9115");
    s.session.tick(16);
    s.session.host().runScenes();
    const World& w = s.session.world();
    const std::vector<SpokenLine> lines = {{30000, "1"}, {30008, "2"}};
    EXPECT_EQ(w.spoken, lines);
    // Moved by -400 then +200, hidden under the fade.
    EXPECT_EQ(w.npcs.at(30000).pos, (Pos{1200, 1000}));
    // This fixture turns its NPC away from the start on purpose; its stage file lists the
    // exception story_npc_turns_away, which the checker would otherwise report.
    EXPECT_EQ(w.npcs.at(30000).facing, DIR_RIGHT);
    EXPECT_FALSE(w.npcs.at(30000).visible);
    EXPECT_FALSE(w.npcs.at(30008).visible);
    EXPECT_FALSE(w.dialogueOpen);

    // X_9111's NPC stays shown where it was created; the voice comes before its line.
    Stage first("X_9111");
    first.session.tick(16);
    first.session.host().runScenes();
    const World& fw = first.session.world();
    EXPECT_TRUE(fw.npcs.at(30000).visible);
    EXPECT_EQ(fw.npcs.at(30000).pos, (Pos{1300, 1000}));
    EXPECT_EQ(fw.voices, std::vector<std::string>{"Sound/NpcVoice/sound_voice_tutorial_00.mp3"});
    EXPECT_EQ(fw.tutorialPages, std::vector<int>{0});
}

// The call is traced but changes nothing: the NPC map must stay empty rather than gain an entry
// for the id. The page shows that the scene went on past the ignored call to its ending.
TEST(StoryScene, CallsOnNpcsTheMapDoesNotHoldAreIgnored) {
    Stage s("X_9112");
    s.session.tick(16);
    s.session.host().runScenes();
    EXPECT_TRUE(contains(s.lines, "ZScene1: NPC.SetVisible(30000, 0)"));
    EXPECT_TRUE(s.session.world().npcs.empty());
    EXPECT_EQ(s.session.world().tutorialPages, std::vector<int>{1});
    // A scene that turns, moves and jumps NPCs that were never created still runs to its end.
    Stage closed("X_9110", 0);
    // Opened only after Load has skipped the NPCs, so that the scene runs without any of them.
    closed.story(1);
    closed.session.tick(16);
    closed.session.host().runScenes();
    EXPECT_TRUE(contains(closed.lines, "ZScene1: NPC.Jump(30008, 100, 500, 1)"));
    EXPECT_TRUE(closed.session.world().npcs.empty());
}

TEST(StoryScene, TheHostClosesADialogueTheDoorSceneLeavesOpen) {
    SimHost h(fixtures().get("X_9114"));
    std::vector<std::string> notes;
    // The host's own notes arrive through the timeline hook, not the script trace, because closing
    // the dialogue is no call of the scene.
    h.setTimeline([&](const std::string& l) { notes.push_back(l); });
    h.world().scriptDir = "X_9114";
    h.startScene("DoorScene1");
    while (h.scenesRunning() && !h.world().dialogueOpen) h.stepScenes();
    // The loop above also stops when the scene runs out, so this tells the two ways of stopping
    // apart. Without it, the closed dialogue checked below could be one that never opened.
    EXPECT_TRUE(h.world().dialogueOpen);
    h.runScenes();
    EXPECT_FALSE(h.world().dialogueOpen);
    EXPECT_TRUE(contains(notes, "dialogue closed with scene DoorScene1"));
}

TEST(StoryScene, ScenesPrintAsTheHostRunsThem) {
    expectGolden("X_1013_ZScene1", sceneTrace("X_1013", "ZScene1", 1));
    expectGolden("X_1005_ZScene1", sceneTrace("X_1005", "ZScene1", 1));
}

// Counts over the 15 stages X_1000 to X_1014. Each stage script asks on its arming tick, and two
// door scenes hold a gate of their own, so 15 + 2 = 17 scripts ask. The stages that create NPCs
// under the gate ask once more in Load, 7 times in all, which makes 15 + 7 + 2 = 24 questions.
TEST(StoryData, ChapterOneSpeaksItsLinesAndAsksTheGateWhereItShould) {
    int storyLines = 0, doorLines = 0, scriptsAsking = 0, asks = 0;
    for (int n = 1000; n <= 1014; ++n) {
        const std::string name = "X_" + std::to_string(n);
        StagePtr def = catalog().get(name);
        Traced load(name);
        load.session.start(0);
        // Counts only questions answered 1, so it relies on the host's default answer being 1.
        const int loadAsks = count(load.lines, "Load: Script.CanDoStory() -> 1");
        ++scriptsAsking;
        asks += 1 + loadAsks;  // the arming tick, and Load where it creates NPCs under the gate
        for (const auto& st : def->scene("ZScene1")->steps) storyLines += st.call.op == Op::Mes ? 1 : 0;
        const Scene* door = def->scene("DoorScene1");
        // A door scene without a gate step has no dialogue and adds nothing to any of the counts.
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

// ---- the checker on altered copies of the fixtures

TEST(StoryCheck, CommittedChapterOneIsClean) {
    // Problems of all the stages gather in one list and each becomes a failure of its own, so one
    // run shows every fault and not just the first.
    Problems out;
    for (int n = 1000; n <= 1014; ++n) catalog().check("X_" + std::to_string(n), out);
    for (const auto& p : out) ADD_FAILURE() << p.str();
}

TEST(StoryCheck, BrokenRelationsAreReported) {
    // A call's long string is quoted by its first bytes and its length, as every value is.
    const std::string longCall = "Script.SetLocationName(\"" + std::string(600, '7') + "\")\n";
    // Of the 600 sevens only the first 48 are quoted. Both strings are named variables because
    // CheckCase keeps bare pointers: the text behind c_str() has to live until the table has been
    // run.
    const std::string longCallSaid = "DoorScene1 must be declared with form \"door\", or be a scene file of the door form with a story block: Script.SetLocationName(\"" + std::string(48, '7') +
                                     "... (600 bytes)\") stands where the door form has Script.CommonMes(0)";
    // The position is where the problem is reported, which need not be the file edited: removing
    // X_9115's exception from its stage file is reported in ZScene1.scene. Numeric rows sit just
    // past a limit where they can. For the door focus, x 4281 is 219 px from the trigger edge at
    // 4500, one over the allowed 218, while the untouched 4400 is 100 px away.
    const CheckCase cases[] = {
        {"X_9110", "door_threshold = 13", "door_threshold = 16", "X_9110.toml:12:18", "with the story layer the door threshold must lie below the number of regular monsters, 16: found 16"},
        {"X_9100", "door_threshold = 14", "door_threshold = 13", "X_9100.toml:12:18", "the door threshold must equal the number of regular monsters, 14: found 13"},
        // Ahead of the start, but past the farthest a story NPC stands.
        // One past each end of the span.
        {"X_9110", "[30008, 1400, 1000]", "[30008, 1533, 1000]", "X_9110.toml:39:30", "story NPC 30008 must stand 149 to 532 px ahead of the start, on the side it faces (its x 1533, the start's 1000): found 533"},
        {"X_9110", "[30000, 1200, 1000]", "[30000, 1148, 1000]", "X_9110.toml:39:9", "story NPC 30000 must stand 149 to 532 px ahead of the start, on the side it faces (its x 1148, the start's 1000): found 148"},
        {"X_9110", "[30008, 1400, 1000]", "[30008, 1600, 1000]", "X_9110.toml:39:30", "story NPC 30008 must stand 149 to 532 px ahead of the start, on the side it faces (its x 1600, the start's 1000): found 600"},
        {"X_9111", "[30000, 1300, 1000]", "[30000, 900, 1000]", "X_9111.toml:39:9", "story NPC 30000 must stand 149 to 532 px ahead of the start, on the side it faces (its x 900, the start's 1000): found -100"},
        {"X_9110", "NPC.SetDirection(30008, 0)", "NPC.SetDirection(30008, 1)", "ZScene1.scene:4:1", "ZScene1: every story NPC the story scene turns must face the start: NPC 30008 is turned right (1), the start at x 1000", "ZScene1.scene"},
        {"X_9115", "exceptions = [\"story_npc_turns_away\"]\n", "", "ZScene1.scene:4:1", "ZScene1: every story NPC the story scene turns must face the start: NPC 30000 is turned right (1), the start at x 1000"},
        {"X_9110", "Script.Mes(\"3\")", "Script.Mes(\"5\")", "ZScene1.scene:11:1", "ZScene1: the story scene's lines must take the text ids \"1\" upward in the order spoken: line 3 has \"5\"", "ZScene1.scene"},
        {"X_9110", "Script.EnableDrawMon(1)\n", "Script.EnableDrawMon(1)\nNPC.SetVisible(30005, 1)\n", "ZScene1.scene:2:1", "ZScene1: the story scene must show only the stage's story NPCs: it shows NPC 30005",
         "ZScene1.scene"},
        {"X_9110", "NPC.SetVisible(30008, 1)\n", "", "X_9110.toml:39:8", "the story scene must show every story NPC: it never shows NPC 30008", "ZScene1.scene"},
        {"X_9113", "Script.MesEnd()\n", "", "ZScene1.scene:5:1",
         "ZScene1: the story scene must end with Script.MesEnd(), Script.SetFocus(-1), an optional Script.Tutorial and Script.End(): Script.Mes(\"2\") "
         "stands where Script.MesEnd() must",
         "ZScene1.scene"},
        {"X_9114", "  Script.Mes(\"4\")\n", "  Script.Mes(\"4\")\n  Script.MesEnd()\n", "DoorScene1.scene:12:3", "DoorScene1: a door scene must leave its dialogue to the host: it calls Script.MesEnd", "DoorScene1.scene"},
        // The story block closed one call late takes the door's own Script.SetFocus(-1) into it.
        {"X_9114", "end\nScript.SetFocus(-1)\n", "Script.SetFocus(-1)\nend\n", "DoorScene1.scene:14:1",
         "DoorScene1 must be declared with form \"door\", or be a scene file of the door form with a story block: Script.End() stands where the door "
         "form has Script.SetFocus(-1)",
         "DoorScene1.scene"},
        // The story block stands right after the pause, and the form's calls keep their values.
        {"X_9114", "Script.SetDelay(60)\n", "", "DoorScene1.scene:5:1",
         "DoorScene1 must be declared with form \"door\", or be a scene file of the door form with a story block: the story block 'if Script.CanDoStory() == 1' stands where the door form has Script.SetDelay(60)",
         "DoorScene1.scene"},
        // A value a scene file holds is reported at the call that holds it, one past its bound.
        {"X_9114", "Script.SetFocus2(4400, 950, 1)", "Script.SetFocus2(4281, 950, 1)", "DoorScene1.scene:3:1",
         "the door focus point must lie 89 to 218 px outside the boss-trigger rectangle in x, on the door's side: found 219", "DoorScene1.scene"},
        {"X_9114", "Script.SetFocus2(4400, 950, 1)", "Script.SetFocus2(4400, 950, 0)", "DoorScene1.scene:3:1",
         "DoorScene1 must be declared with form \"door\", or be a scene file of the door form with a story block: Script.SetFocus2(4400, 950, 0) stands where the door form has Script.SetFocus2(4400, 950, 1)",
         "DoorScene1.scene"},
        // A tutorial page stands right before Script.End(), nowhere else in the ending.
        {"X_9113", "Script.SetFocus(-1)\n", "Script.Tutorial(1)\nScript.SetFocus(-1)\n", "ZScene1.scene:7:1",
         "ZScene1: the story scene must end with Script.MesEnd(), Script.SetFocus(-1), an optional Script.Tutorial and Script.End(): "
         "Script.Tutorial(1) stands where Script.MesEnd() must",
         "ZScene1.scene"},
        // Declared equal to X_9114's, the same block closed one call late is another scene.
        {"X_9117", "end\nScript.SetFocus(-1)\n", "Script.SetFocus(-1)\nend\n", "X_9117.toml:3:18",
         "scene DoorScene1 differs from X_9114's at call 6: if Script.CanDoStory() == 1 (6 calls) here, if Script.CanDoStory() == 1 (5 calls) there",
         "DoorScene1.scene"},
        {"X_9114", "Script.Mes(\"3\")", "Script.Mes(\"2\")", "DoorScene1.scene:9:3", "DoorScene1: the door scene's lines must take text ids above the story scene's, rising: line 1 has \"2\", after 2", "DoorScene1.scene"},
        {"X_9111", "Script.Tutorial(5)", "Script.Tutorial(0)", "X_9111.toml:38:1", "a stage must ask each tutorial page at most once: it asks page 0 twice", "DoorScene1.scene"},
        {"X_9111", "Script.CommonMes(0)\n", "", "DoorScene1.scene:4:1",
         "DoorScene1 must be declared with form \"door\", or be a scene file of the door form with a story block: Script.SetDelay(60) stands where the door form has Script.CommonMes(0)", "DoorScene1.scene"},
        {"X_9111", "Script.CommonMes(0)\n", longCall.c_str(), "DoorScene1.scene:4:1", longCallSaid.c_str(), "DoorScene1.scene"},
        {"X_9112", "page = 3", "page = 1", "X_9112.toml:38:1", "a stage must ask each tutorial page at most once: it asks page 1 twice"},
        {"X_9116", "[story]\n", "", "X_9116.toml:12:18", "the door threshold must equal the number of regular monsters, 16: found 13"},
    };
    // X_9114 is copied beside every row because X_9117 declares its door scene equal to X_9114's,
    // and neither its clean check nor the comparison works without that stage in the same
    // directory.
    expectCheckCases(fixtureDir("single_boss"), cases, {"X_9114"});
    // Kept apart from the table above since this stage refers to no other, so its copy stands
    // alone in the scratch directory.
    const CheckCase refused[] = {
        {"X_9111", "npcs = [[30000, 1300, 1000]]", "npcs = [[90000, 1300, 1000]]", "X_9111.toml:39:9", "a story NPC's id is 30000 to 30010: found 90000"},
    };
    expectCheckCases(fixtureDir("single_boss"), refused);
}

TEST(StoryCheck, ProblemsInSceneFilesNameTheirLine) {
    // The closing 1 pins the whole report: a text id that is not a number must give this one
    // problem, and not a second one about the order of the lines.
    const CheckCase cases[] = {
        {"X_9110", "Script.Mes(\"2\")", "Script.Mes(\"two\")", "ZScene1.scene:8:1", "ZScene1: a text id must be a number from \"1\" up: found \"two\"",
         "ZScene1.scene", {}, 1},
    };
    expectCheckCases(fixtureDir("single_boss"), cases);
}

TEST(StoryCheck, StoryTableRefusesWhatItDoesNotKnow) {
    // The columns differ with the fault. A value out of range is reported at the value, column 13,
    // right after the 12 characters of "door_page = "; an unknown key is reported at the key
    // itself, column 1. The value 6 is one past the last page, 5.
    const CheckCase cases[] = {
        {"X_9113", "door_page = 2", "door_page = 6", "X_9113.toml:39:13", "story.door_page must be between 0 and 5, not 6", "", {}, 1},
        {"X_9113", "door_page = 2", "door_pages = 2", "X_9113.toml:39:1", "unknown key 'door_pages' (did you mean door_page?)", "", {}, 1},
    };
    expectCheckCases(fixtureDir("single_boss"), cases);
}

}  // namespace
}  // namespace ss::test
