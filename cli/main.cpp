// stagescript: list, check, load, scene, run and play the stages.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "sim/autopilot.hpp"
#include "sim/scenario.hpp"
#include "sim/session.hpp"
#include "stage/catalog.hpp"
#include "stage/names.hpp"
#include "templates/templates.hpp"

#ifndef STAGESCRIPT_SOURCE_SCRIPTS
#define STAGESCRIPT_SOURCE_SCRIPTS "Script"
#endif

namespace {

using namespace ss;

std::string scriptsDir(const std::string& flag) {
    if (!flag.empty()) return flag;
    if (const char* env = std::getenv("STAGESCRIPT_SCRIPTS"); env && *env) return env;
    return STAGESCRIPT_SOURCE_SCRIPTS;
}

void printLine(const std::string& s) { std::cout << s << '\n'; }

int cmdList(Catalog& c) {
    for (const auto& n : c.stageNames()) std::cout << n << ' ' << c.get(n)->rules->name() << '\n';
    return 0;
}

int cmdCheck(Catalog& c, std::vector<std::string> stages) {
    if (stages.empty()) stages = c.stageNames();
    Problems all;
    for (const auto& s : stages) {
        try {
            c.check(s, all);
        } catch (const DataError& e) {
            all.push_back(e.where());
        }
    }
    for (const auto& p : all) std::cout << p.str() << '\n';
    std::cerr << stages.size() << " stages checked, " << all.size() << " problems\n";
    return all.empty() ? 0 : 1;
}

struct RunFlags {
    double day = 0;
    int story = 1;
    std::optional<int> rand;
};

void applyFlags(Session& s, const RunFlags& f) {
    s.host().answers().canDoStory = f.story;
    s.host().answers().getRand = f.rand;
}

int cmdLoad(Catalog& c, const std::string& stage, const RunFlags& f) {
    Session s(c.get(stage));
    applyFlags(s, f);
    s.host().setTrace(printLine);
    s.start(f.day);
    return 0;
}

int cmdScene(Catalog& c, const std::string& stage, const std::string& scene, const RunFlags& f) {
    if (!validSceneName(scene)) throw UsageError("'" + scene + "' is not a scene name (letters, digits and '_')");
    StagePtr def = c.get(stage);
    if (!def->scene(scene)) throw UsageError("stage " + stage + " has no scene " + scene);
    SimHost h(def);
    h.answers().canDoStory = f.story;
    h.world().scriptDir = stage;
    h.setTrace(printLine);
    h.startScene(scene);
    h.runScenes();
    return 0;
}

int cmdRun(Catalog& c, const std::string& stage, const std::string& scenarioFile, const RunFlags& f) {
    StagePtr def = c.get(stage);
    const auto lines = parseScenario(scenarioFile, readFileBytes(scenarioFile));
    Session s(def);
    applyFlags(s, f);
    s.host().setTrace(printLine);
    s.start(f.day);
    runScenario(s, lines);
    return 0;
}

int cmdPlay(Catalog& c, const std::string& stage, bool all, const RunFlags& f, bool trace) {
    PlayOptions opt;
    opt.day = f.day;
    opt.story = f.story;
    opt.trace = trace;
    if (!all) {
        if (stage.empty()) throw UsageError("play needs a STAGE or --all");
        PlayResult r = play(c.get(stage), opt, printLine);
        std::cout << "result: " << r.summary << '\n';
        return r.reachedEnd ? 0 : 1;
    }
    opt.trace = false;
    int played = 0, reached = 0;
    for (const auto& name : c.stageNames()) {
        ++played;
        try {
            PlayResult r = play(c.get(name), opt, [](const std::string&) {});
            reached += r.reachedEnd ? 1 : 0;
            std::cout << name << ": " << r.summary << '\n';
        } catch (const std::exception& e) {
            std::cout << name << ": failed: " << e.what() << '\n';
        }
    }
    std::cout << played << " stages played, " << reached << " reached their end\n";
    return reached == played ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"stagescript: the stage scripts, checked and played by our own host"};
    app.require_subcommand(1);
    std::string scripts;
    app.add_option("--scripts", scripts, "stage data directory (default $STAGESCRIPT_SCRIPTS, else the source tree's Script/)");

    RunFlags flags;
    std::string stage, scene, scenarioFile;
    std::vector<std::string> stages;
    bool all = false, trace = false;
    auto addDay = [&](CLI::App* sub) { sub->add_option("--day", flags.day, "day code passed as num (any number)"); };
    auto addStory = [&](CLI::App* sub) { sub->add_option("--story", flags.story, "what Script.CanDoStory() answers (default 1)"); };
    auto addRand = [&](CLI::App* sub) { sub->add_option("--rand", flags.rand, "what Script.GetRand answers (default: seeded)"); };

    auto* list = app.add_subcommand("list", "every stage with its template");
    auto* check = app.add_subcommand("check", "every problem in the stage data");
    check->add_option("stages", stages, "stages to check (default all)");
    auto* load = app.add_subcommand("load", "trace of a fresh instance's top level, Load and Load2");
    load->add_option("stage", stage)->required();
    addDay(load), addStory(load), addRand(load);
    auto* sceneCmd = app.add_subcommand("scene", "trace of one scene from its first call to Script.End");
    sceneCmd->add_option("stage", stage)->required();
    sceneCmd->add_option("scene", scene)->required();
    addStory(sceneCmd);
    auto* run = app.add_subcommand("run", "trace of a fresh instance driven by a scenario file");
    run->add_option("stage", stage)->required();
    run->add_option("scenario", scenarioFile)->required();
    addDay(run), addStory(run), addRand(run);
    auto* playCmd = app.add_subcommand("play", "the built-in playthrough");
    playCmd->add_option("stage", stage);
    playCmd->add_flag("--all", all, "play every stage, one line each");
    playCmd->add_flag("--trace", trace, "print every call");
    addDay(playCmd), addStory(playCmd);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 1;
    }

    try {
        Catalog catalog(templateRegistry(), scriptsDir(scripts));
        if (*list) return cmdList(catalog);
        if (*check) return cmdCheck(catalog, stages);
        if (*load) return cmdLoad(catalog, stage, flags);
        if (*sceneCmd) return cmdScene(catalog, stage, scene, flags);
        if (*run) return cmdRun(catalog, stage, scenarioFile, flags);
        if (*playCmd) return cmdPlay(catalog, stage, all, flags, trace);
    } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << "stagescript: " << e.what() << '\n';
        return 1;
    }
    return 1;
}
