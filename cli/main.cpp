// stagescript: list, check, load, scene, run and play the stages.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "datafile/reader.hpp"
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

namespace fs = std::filesystem;

#ifndef STAGESCRIPT_VERSION
#define STAGESCRIPT_VERSION "0"
#endif

struct ScriptsDir {
    std::string path;
    std::string from;  // where the path came from, for messages
};

ScriptsDir scriptsDir(const std::string& flag) {
    if (!flag.empty()) return {flag, "--scripts"};
    if (const char* env = std::getenv("STAGESCRIPT_SCRIPTS"); env && *env) return {env, "$STAGESCRIPT_SCRIPTS"};
    return {STAGESCRIPT_SOURCE_SCRIPTS, "the source tree"};
}

// Checked before any stage is looked up, so a wrong place is named as such and not as a missing stage.
void requireDirectory(const ScriptsDir& d) {
    std::error_code ec;
    if (!fs::exists(d.path, ec)) throw UsageError("scripts directory " + d.path + " (from " + d.from + ") does not exist");
    if (!fs::is_directory(d.path, ec)) throw UsageError("scripts directory " + d.path + " (from " + d.from + ") is not a directory");
}

// Every stage of the catalog. A wrong place must not pass for an empty catalog: a CI pointed at
// it would go green.
std::vector<std::string> allStages(const Catalog& c, const ScriptsDir& d) {
    std::vector<std::string> names = c.stageNames();
    if (names.empty())
        throw UsageError("scripts directory " + d.path + " (from " + d.from + ") holds no stage (no <stage>/<stage>.toml)");
    return names;
}

std::string plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + ' ' + (n == 1 ? one : many);
}

void printLine(const std::string& s) { std::cout << s << '\n'; }

// A stage that fails its check is listed with its count of problems, and with its template
// where its file could be read far enough to name one.
int cmdList(Catalog& c, const std::vector<std::string>& stages) {
    c.checkAhead(stages);
    for (const auto& n : stages) {
        const Problems problems = c.problems(n);
        std::cout << n;
        try {
            const std::string_view name = c.get(n)->rules->name();
            std::cout << ' ' << name;
        } catch (const DataError&) {
            // A file with problems of reading gives no definition to name a template: the count says why.
        }
        if (!problems.empty()) std::cout << " (fails its check: " << plural(problems.size(), "problem", "problems") << ')';
        std::cout << '\n';
    }
    return 0;
}

int cmdCheck(Catalog& c, const std::vector<std::string>& stages) {
    c.checkAhead(stages);
    std::size_t problems = 0;
    for (const auto& s : stages) {
        for (const auto& p : c.problems(s)) {
            std::cout << p.str() << '\n';
            ++problems;
        }
    }
    std::cerr << plural(stages.size(), "stage", "stages") << " checked, " << plural(problems, "problem", "problems") << '\n';
    return problems == 0 ? 0 : 1;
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

// A stage that fails its check is not played: its problems go to stderr.
bool playable(const Problems& problems) {
    for (const auto& p : problems) std::cerr << p.str() << '\n';
    return problems.empty();
}

// One stage asked for by name and failing its check fails the command, whatever it was to do.
void requirePlayable(Catalog& c, const std::string& stage, const char* notDone) {
    if (!playable(c.problems(stage))) throw UsageError(stage + " fails its check and was not " + notDone);
}

int cmdLoad(Catalog& c, const std::string& stage, const RunFlags& f) {
    requirePlayable(c, stage, "loaded");
    Session s(c.get(stage));
    applyFlags(s, f);
    s.host().setTrace(printLine);
    s.start(f.day);
    return 0;
}

int cmdScene(Catalog& c, const std::string& stage, const std::string& scene, const RunFlags& f) {
    if (!validSceneName(scene)) throw UsageError("'" + scene + "' is not a scene name (letters, digits and '_')");
    requirePlayable(c, stage, "run");
    StagePtr def = c.get(stage);
    if (!def->scene(scene)) {
        std::string names;
        for (const auto& [name, held] : def->scenes) names += (names.empty() ? "" : ", ") + name;
        throw UsageError("stage " + stage + " has no scene " + scene + (names.empty() ? "; it has no scene at all" : "; its scenes: " + names));
    }
    SimHost h(def);
    h.answers().canDoStory = f.story;
    h.world().scriptDir = stage;
    h.setTrace(printLine);
    h.startScene(scene);
    h.runScenes();
    return 0;
}

int cmdRun(Catalog& c, const std::string& stage, const std::string& scenarioFile, const RunFlags& f) {
    requirePlayable(c, stage, "run");
    StagePtr def = c.get(stage);
    // What stands at the path, or why nothing can be read there, says the reader; a person reads
    // it as about the scenario they named.
    std::string bytes;
    try {
        bytes = readFileBytes(scenarioFile);
    } catch (const DataError& e) {
        throw UsageError("scenario " + e.where().file + " " + e.where().message);
    }
    std::vector<ScenarioLine> lines;
    try {
        lines = parseScenario(scenarioFile, bytes, {.missionProcess = def->rules->hasMissionProcess()});
    } catch (const ScenarioError& e) {
        // Every bad line is an error of its own.
        for (const auto& p : e.problems()) std::cerr << "stagescript: " << p.str() << '\n';
        return 1;
    }
    Session s(def);
    applyFlags(s, f);
    s.host().setTrace(printLine);
    s.start(f.day);
    runScenario(s, lines);
    return 0;
}

// A stage played for its time-out must run a mission: only a mission stage has a time-out to reach.
void refuseTimeOutWithoutMission(Catalog& c, const std::string& stage) {
    if (!c.get(stage)->rules->hasMissionProcess())
        throw UsageError(stage + " runs no mission, so it has no time-out to play (--time-out plays a mission until its time runs out)");
}

int cmdPlay(Catalog& c, const std::vector<std::string>& stages, bool all, const RunFlags& f, bool trace, bool timeOut) {
    PlayOptions opt;
    opt.day = f.day;
    opt.story = f.story;
    opt.rand = f.rand;
    opt.trace = trace;
    opt.timeOut = timeOut;
    if (stages.size() == 1 && !all) {
        requirePlayable(c, stages[0], "played");
        if (timeOut) refuseTimeOutWithoutMission(c, stages[0]);
        PlayResult r = play(c.get(stages[0]), opt, printLine);
        std::cout << "result: " << r.summary << '\n';
        return r.reachedEnd ? 0 : 1;
    }
    c.checkAhead(stages);
    // Every stage is looked at before any plays: an unknown one, or one with no time-out to play,
    // refuses the whole command.
    std::vector<Problems> found;
    for (const auto& name : stages) {
        found.push_back(c.problems(name));
        if (timeOut && found.back().empty()) refuseTimeOutWithoutMission(c, name);
    }
    opt.trace = false;
    int played = 0, reached = 0;
    std::vector<std::string> refused;
    for (std::size_t i = 0; i < stages.size(); ++i) {
        const std::string& name = stages[i];
        if (!playable(found[i])) {
            std::cout << name << ": not played: it fails its check\n";
            refused.push_back(name);
            continue;
        }
        ++played;
        try {
            PlayResult r = play(c.get(name), opt, [](const std::string&) {});
            reached += r.reachedEnd ? 1 : 0;
            std::cout << name << ": " << r.summary << '\n';
        } catch (const std::exception& e) {
            std::cout << name << ": failed: " << e.what() << '\n';
        }
    }
    // Tools read this line: its wording is fixed whatever the counts, and it counts only the
    // stages played; the refused ones are named on the next.
    std::cout << played << " stages played, " << reached << " reached their end\n";
    if (!refused.empty()) {
        std::cout << plural(refused.size(), "stage", "stages") << " not played, failing the check:";
        for (std::size_t i = 0; i < refused.size(); ++i) std::cout << (i ? ", " : " ") << refused[i];
        std::cout << '\n';
    }
    return reached == played && refused.empty() ? 0 : 1;
}

// A day code is a number a host can pass: finite, as the scenario reader takes tick times.
std::string dayNumber(const std::string& text) {
    double v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v)) return "'" + text + "' is not a number";
    return "";
}

// CLI11 reads an empty value as 0 or as nothing given; a person who typed '' meant something else.
std::string notEmptyInteger(const std::string& text) { return text.empty() ? "'' is not an integer" : ""; }
std::string notEmptyPath(const std::string& text) { return text.empty() ? "'' names no directory" : ""; }

// CLI11 takes a word that names no subcommand for a missing subcommand; the first word that is no
// option, nor the value of --scripts, is the one meant.
std::string unknownSubcommand(int argc, char** argv, const std::vector<std::string_view>& names) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--scripts") {
            ++i;
            continue;
        }
        if (a.starts_with("-")) continue;
        const std::string_view near = nearestName(a, names);
        if (!near.empty()) return "unknown subcommand '" + std::string(a) + "'; did you mean " + std::string(near) + "?";
        std::string known;
        for (std::size_t k = 0; k < names.size(); ++k) known += (k == 0 ? "" : k + 1 == names.size() ? " and " : ", ") + std::string(names[k]);
        return "unknown subcommand '" + std::string(a) + "' (the subcommands are " + known + ")";
    }
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"stagescript: the stage scripts, checked and played by our own host", "stagescript"};
    app.set_version_flag("--version", std::string("stagescript ") + STAGESCRIPT_VERSION);
    app.require_subcommand(1);
    std::string scripts;
    const std::string scriptsHelp = "stage data directory (default $STAGESCRIPT_SCRIPTS, else the source tree's Script/)";
    app.add_option("--scripts", scripts, scriptsHelp)->check(notEmptyPath);

    RunFlags flags;
    std::string stage, scene, scenarioFile;
    std::vector<std::string> stages;
    bool all = false, trace = false, timeOut = false;
    // Every subcommand takes --scripts too, so it may stand after the subcommand as well.
    auto sub = [&](const char* name, const char* help) {
        auto* s = app.add_subcommand(name, help);
        s->add_option("--scripts", scripts, scriptsHelp)->check(notEmptyPath);
        return s;
    };
    auto addDay = [&](CLI::App* s) { s->add_option("--day", flags.day, "day code passed as num (any number, default 0)")->check(dayNumber); };
    auto addStory = [&](CLI::App* s) { s->add_option("--story", flags.story, "what Script.CanDoStory() answers (default 1)")->check(notEmptyInteger); };
    auto addRand = [&](CLI::App* s) { s->add_option("--rand", flags.rand, "what Script.GetRand answers (default: seeded)")->check(notEmptyInteger); };
    auto addStage = [&](CLI::App* s) { s->add_option("stage", stage, "stage name: Vuzuz or X_<number>")->required(); };

    auto* list = sub("list", "every stage with its template");
    auto* check = sub("check", "every problem in the stage data, file:line:col: message");
    check->add_option("stages", stages, "stages to check (default: every stage)");
    auto* load = sub("load", "trace of a fresh instance's top level, Load and Load2");
    addStage(load);
    addDay(load), addStory(load), addRand(load);
    auto* sceneCmd = sub("scene", "trace of one scene from its first call to Script.End");
    addStage(sceneCmd);
    sceneCmd->add_option("scene", scene, "scene name, without extension (DoorScene1, SceneBoss1, ...)")->required();
    addStory(sceneCmd);
    auto* run = sub("run", "trace of a fresh instance driven by a scenario file");
    addStage(run);
    run->add_option("scenario", scenarioFile, "scenario file (see docs/trace.md)")->required();
    addDay(run), addStory(run), addRand(run);
    auto* playCmd = sub("play", "the built-in playthrough, ending in one line result: ...");
    auto* playStages = playCmd->add_option("stages", stages, "stages to play (one: its timeline; several: a line each)");
    auto* playAll = playCmd->add_flag("--all", all, "play every stage, one line each");
    auto* playTrace = playCmd->add_flag("--trace", trace, "print every call instead of the timeline (one stage)");
    auto* playTimeOut = playCmd->add_flag("--time-out", timeOut, "play a mission without a success until its time runs out");
    playAll->excludes(playStages);
    playAll->excludes(playTrace);
    playAll->excludes(playTimeOut);
    addDay(playCmd), addStory(playCmd), addRand(playCmd);

    if (argc < 2) {
        std::cout << app.help();
        return 0;
    }
    try {
        app.parse(argc, argv);
        if (*playCmd && !all && stages.empty()) throw CLI::ValidationError("play needs a STAGE or --all");
        if (*playCmd && trace && stages.size() > 1) throw CLI::ValidationError("--trace plays one stage, not " + std::to_string(stages.size()));
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() != 0 && app.get_subcommands().empty()) {
            std::vector<std::string_view> names;
            for (const CLI::App* s : app.get_subcommands([](CLI::App*) { return true; })) names.push_back(s->get_name());
            if (const std::string u = unknownSubcommand(argc, argv, names); !u.empty()) {
                std::cerr << "stagescript: " << u << '\n';
                return 1;
            }
        }
        return app.exit(e) == 0 ? 0 : 1;
    }

    try {
        const ScriptsDir dir = scriptsDir(scripts);
        requireDirectory(dir);
        Catalog catalog(templateRegistry(), dir.path);
        // Named none, these take every stage.
        if (*list || (*check && stages.empty()) || (*playCmd && all)) stages = allStages(catalog, dir);
        if (*list) return cmdList(catalog, stages);
        if (*check) return cmdCheck(catalog, stages);
        if (*load) return cmdLoad(catalog, stage, flags);
        if (*sceneCmd) return cmdScene(catalog, stage, scene, flags);
        if (*run) return cmdRun(catalog, stage, scenarioFile, flags);
        if (*playCmd) return cmdPlay(catalog, stages, all, flags, trace, timeOut);
    } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << "stagescript: " << e.what() << '\n';
        return 1;
    }
    return 1;
}
