// What a check sees in the calls of a stage's scenes: scenes they start that the stage lacks,
// scenes that start each other without end, and a script directory that is not the stage's.
// At run time, scenes that do not end are named with the call each waits at.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scene/parser.hpp"
#include "sim/autopilot.hpp"
#include "sim/session.hpp"
#include "sim/sim_host.hpp"
#include "stage_copies.hpp"

namespace ss::test {
namespace {

// Lines added to scene files of the mission fixture X_9700 (after a line of each), and every
// problem the stage then gets, as "file:line:col: message" with the file named from the stage on.
struct SceneCase {
    std::vector<std::pair<std::string, std::string>> edits;  // scene file, the line added after its first line
    std::vector<std::string> want;
};

std::vector<std::string> located(const Problems& p, const std::filesystem::path& dir) {
    std::vector<std::string> out;
    for (const auto& d : p) {
        std::string file = d.file;
        if (const auto at = file.find(dir.string()); at == 0) file = file.substr(dir.string().size() + 1);
        out.push_back(file + ":" + std::to_string(d.line) + ":" + std::to_string(d.column) + ": " + d.message);
    }
    return out;
}

TEST(SceneCheck, ScenesStartedByScenesAndScriptDirectoriesAreJudgedAtTheirCalls) {
    const SceneCase cases[] = {
        {{{"OpScene.scene", "Script.RegisterCore(\"SceneSucess\", 0)"}},
         {"X_9700/OpScene.scene:2:1: Script.RegisterCore starts scene SceneSucess, which this stage does not have (did you mean "
          "SceneSuccess?)"}},
        // Nothing near enough: the stage's scenes are listed.
        {{{"OpScene.scene", "Script.RegisterCore(\"Intro\", 0)"}},
         {"X_9700/OpScene.scene:2:1: Script.RegisterCore starts scene Intro, which this stage does not have (its scenes: OpScene, "
          "SceneSuccess, SceneTimeOut)"}},
        {{{"SceneTimeOut.scene", "  Script.RegisterCore(\"SceneTimeOut\", 0)"}},
         {"X_9700/SceneTimeOut.scene:2:3: scene SceneTimeOut starts itself"}},
        // A cycle is reported once, at the call that closes it; a scene that only joins it is not.
        {{{"OpScene.scene", "Script.RegisterCore(\"SceneSuccess\", 0)"},
          {"SceneSuccess.scene", "Script.RegisterCore(\"SceneTimeOut\", 0)"},
          {"SceneTimeOut.scene", "Script.RegisterCore(\"SceneSuccess\", 0)"}},
         {"X_9700/SceneTimeOut.scene:2:1: scenes start each other in a cycle: SceneSuccess starts SceneTimeOut starts SceneSuccess"}},
        {{{"OpScene.scene", "Script.SetScriptDir(\"X_9701\")"}},
         {"X_9700/OpScene.scene:2:1: Script.SetScriptDir(\"X_9701\") names another directory than the stage's own, X_9700"}},
        // The stage's own directory is what the host expects.
        {{{"OpScene.scene", "Script.SetScriptDir(\"X_9700\")"}}, {}},
        // Two scenes that start one third close no cycle.
        {{{"OpScene.scene", "Script.RegisterCore(\"SceneTimeOut\", 0)"}, {"SceneSuccess.scene", "Script.RegisterCore(\"SceneTimeOut\", 0)"}}, {}},
        // A Script.End() inside a block is told there, and the scene still reads to its own end.
        {{{"OpScene.scene", "if Script.CanDoStory() == 1\nScript.End()\nend"}}, {"X_9700/OpScene.scene:3:1: Script.End() cannot stand inside a block"}},
    };
    for (const auto& c : cases) {
        StageCopies t(fixtureDir("mission"));
        t.copy("X_9700", "X_9700");
        ASSERT_TRUE(t.check("X_9700").empty());
        for (const auto& [file, line] : c.edits) {
            std::ifstream in(t.dir() / "X_9700" / file);
            std::string first;
            std::getline(in, first);
            t.edit("X_9700", first + "\n", first + "\n" + line + "\n", file);
        }
        EXPECT_EQ(located(t.check("X_9700"), t.dir()), c.want) << c.edits.front().second;
    }
}

// An argument of the wrong kind or out of range is named as the file gives it, at its own column.
TEST(SceneCheck, ABadArgumentIsNamedAsWritten) {
    struct Case {
        const char* line;
        std::string want;
    };
    const Case cases[] = {
        {"Script.Mes(2)", "1:12: argument 1 of Script.Mes (textId) must be a string in double quotes, not 2"},
        {"Script.SetDelay(1.5)", "1:17: argument 1 of Script.SetDelay (steps) must be an integer, not 1.5"},
        {"Script.SetFocus2(1,   \"x\", 1)", "1:23: argument 2 of Script.SetFocus2 (y) must be an integer, not \"x\""},
        {"Script.SetDelay(6000000000)",
         "1:17: argument 1 of Script.SetDelay (steps) is out of range: the host's integers run from -2147483648 to 2147483647, not 6000000000"},
    };
    for (const auto& c : cases) {
        Problems got;
        parseScene("S.scene", "S", std::string(c.line) + "\nScript.End()\n", &got);
        ASSERT_EQ(got.size(), 1u) << c.line;
        EXPECT_EQ(std::to_string(got[0].line) + ":" + std::to_string(got[0].column) + ": " + got[0].message, c.want);
    }
}

// A check that finds such a call keeps the stage from a run, where the call would stop it.
TEST(SceneCheck, AStageWhoseScenesStartAMissingSceneIsNotLoaded) {
    StageCopies t(fixtureDir("mission"));
    t.copy("X_9700", "X_9700");
    t.edit("X_9700", "Script.End()", "Script.RegisterCore(\"Nowhere\", 0)\nScript.End()", "OpScene.scene");
    Catalog c(templateRegistry(), t.dir());
    try {
        c.get("X_9700");
        ADD_FAILURE() << "loaded";
    } catch (const DataError& e) {
        EXPECT_EQ(e.where().line, 9);
        EXPECT_EQ(e.where().column, 1);
        EXPECT_EQ(e.where().message,
                  "Script.RegisterCore starts scene Nowhere, which this stage does not have (its scenes: OpScene, SceneSuccess, SceneTimeOut)");
    }
}

// A scene that outlasts any playthrough: the error names every scene still queued, the call the
// running one waits at, and where it stands; `play` names them so too.
TEST(SceneCheck, ScenesThatDoNotEndAreNamedWithTheCallTheyWaitAt) {
    struct Case {
        const char* scene;
        const char* added;
        std::string want;
        std::string played;
    };
    const Case cases[] = {
        {"OpScene", "Script.SetDelay(2000000)",
         "still running: OpScene at call 2, Script.SetDelay(2000000) (X_9700/OpScene.scene:2), waiting 1000000 more steps; "
         "SceneSuccess, not yet begun",
         "did not reach its end: the scenes did not come to an end within 200000 ticks; still running: OpScene at call 2, "
         "Script.SetDelay(2000000) (X_9700/OpScene.scene:2), waiting 1800001 more steps"},
        {"OpScene", "Script.Mes(\"3\")\nScript.SetDelay(1500000)",
         "still running: OpScene at call 3, Script.SetDelay(1500000) (X_9700/OpScene.scene:3), waiting 500030 more steps; "
         "SceneSuccess, not yet begun",
         "did not reach its end: the scenes did not come to an end within 200000 ticks; still running: OpScene at call 3, "
         "Script.SetDelay(1500000) (X_9700/OpScene.scene:3), waiting 1300031 more steps"},
    };
    for (const auto& c : cases) {
        StageCopies t(fixtureDir("mission"));
        t.copy("X_9700", "X_9700");
        t.edit("X_9700", "Script.Name2(\"1\")\n", "Script.Name2(\"1\")\n" + std::string(c.added) + "\n", std::string(c.scene) + ".scene");
        Catalog cat(templateRegistry(), t.dir());
        Session s(cat.get("X_9700"));
        s.host().startScene(c.scene);
        s.host().startScene("SceneSuccess");
        try {
            s.host().runScenes();
            ADD_FAILURE() << "the scenes ended";
        } catch (const SimError& e) {
            std::string got = e.what();
            if (const auto at = got.find(t.dir().string() + "/"); at != std::string::npos) got.erase(at, t.dir().string().size() + 1);
            EXPECT_NE(got.find(c.want), std::string::npos) << got;
        }
        std::string played = play(cat.get("X_9700"), PlayOptions{}, [](const std::string&) {}).summary;
        if (const auto at = played.find(t.dir().string() + "/"); at != std::string::npos) played.erase(at, t.dir().string().size() + 1);
        EXPECT_EQ(played, c.played);
    }
}

}  // namespace
}  // namespace ss::test
