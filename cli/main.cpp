// stagescript: list, check, load, scene, run and play the stages.
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "datafile/diagnostic.hpp"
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

// A value as a message quotes it: a long one is cut to a prefix with its length.
std::string inQuotes(std::string_view text) { return "'" + excerpt(text) + "'"; }

// A path as a message names it: whole, unless it is longer than any path the system takes, and so
// names nothing.
std::string shownPath(std::string_view path) { return path.size() <= PATH_MAX ? printable(path) : excerpt(path); }

struct ScriptsDir {
    std::string path;
    std::string from;  // where the path came from, for messages
};

// Every message about the directory names where its path came from, so the wrong setting is found.
std::string named(const ScriptsDir& d) { return "scripts directory " + shownPath(d.path) + " (from " + d.from + ")"; }

ScriptsDir scriptsDir(const std::string& flag) {
    if (!flag.empty()) return {flag, "--scripts"};
    if (const char* env = std::getenv("STAGESCRIPT_SCRIPTS"); env && *env) return {env, "$STAGESCRIPT_SCRIPTS"};
    return {STAGESCRIPT_SOURCE_SCRIPTS, "the source tree"};
}

// Checked before any stage is looked up, so a wrong place is named as such and not as a missing stage.
void requireDirectory(const ScriptsDir& d) {
    const std::string what = named(d);
    std::error_code ec;
    const bool exists = fs::exists(d.path, ec);
    // A path too long, or under a directory that may not be read, is no answer about the directory.
    if (ec) throw UsageError(what + " cannot be looked at: " + ec.message());
    if (!exists) throw UsageError(what + " does not exist");
    if (!fs::is_directory(d.path, ec)) throw UsageError(what + " is not a directory");
}

// Every stage of the catalog. A wrong place must not pass for an empty catalog: a CI pointed at
// it would go green.
std::vector<std::string> allStages(const Catalog& c, const ScriptsDir& d) {
    std::vector<std::string> names = c.stageNames();
    if (names.empty())
        throw UsageError(named(d) + " holds no stage (no <stage>/<stage>.toml)");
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

std::string sceneNames(const StageDef& def) {
    std::string names;
    for (const auto& [name, held] : def.scenes) names += (names.empty() ? "" : ", ") + name;
    return names.empty() ? "it has no scene at all" : "its scenes: " + names;
}

// A scene left out (nullopt) is asked for with the stage's scenes to choose from.
int cmdScene(Catalog& c, const std::string& stage, const std::optional<std::string>& scene, const RunFlags& f) {
    if (scene && !validSceneName(*scene))
        throw UsageError(inQuotes(*scene) + " is not a scene name: " + sceneNameFault(*scene));
    requirePlayable(c, stage, "run");
    StagePtr def = c.get(stage);
    if (!scene) throw UsageError("scene needs a SCENE of " + stage + "; " + sceneNames(*def));
    if (!def->scene(*scene)) throw UsageError("stage " + stage + " has no scene " + *scene + "; " + sceneNames(*def));
    SimHost h(def);
    h.answers().canDoStory = f.story;
    h.world().scriptDir = stage;
    h.setTrace(printLine);
    h.startScene(*scene);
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
        throw UsageError("scenario " + shownPath(e.where().file) + " " + e.where().message);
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


// ---- The command line: what it asks for, read and checked before any stage is looked at.

// What an option's value may be, as its help and its messages say it.
constexpr const char* kDayTakes = "any finite number";
const std::string kIntegerTakes = "an integer from " + std::to_string(std::numeric_limits<int>::min()) + " to " +
                                  std::to_string(std::numeric_limits<int>::max());

// A day code is a number a host can pass: finite, and held by a double without rounding to 0 or
// to infinity.
std::string dayProblem(std::string_view text, double& v) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    const bool whole = !text.empty() && end == text.data() + text.size();
    if (whole && ec == std::errc::result_out_of_range) {
        const bool large = std::fabs(std::strtod(std::string(text).c_str(), nullptr)) >= 1;
        return inQuotes(text) + (large ? " is too large" : " is too near 0") + " for the host's numbers; a day code is " + kDayTakes;
    }
    if (!whole || ec != std::errc() || std::isnan(v)) return inQuotes(text) + " is not a number; a day code is " + kDayTakes;
    if (std::isinf(v)) return inQuotes(text) + " is not finite; a day code is " + kDayTakes;
    return "";
}

// Read here rather than by CLI11, which takes 0x10 and 010 for integers and says only that it
// could not convert the rest.
std::string integerProblem(std::string_view text, int& v) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (!text.empty() && ec == std::errc() && end == text.data() + text.size()) return "";
    return inQuotes(text) + " is not " + kIntegerTakes;
}

std::string dayCheck(const std::string& text) {
    double v = 0;
    return dayProblem(text, v);
}
std::string integerCheck(const std::string& text) {
    int v = 0;
    return integerProblem(text, v);
}
std::string directoryCheck(const std::string& text) { return text.empty() ? "'' names no directory" : ""; }

// What the command line asked for. The numbers are kept as typed: the checks above read them.
struct Request {
    std::string scripts;
    std::string day, story, rand;
    std::string stage, scene, scenarioFile;
    std::vector<std::string> stages;
    bool all = false, trace = false, timeOut = false, version = false;
    // `scene STAGE` alone: dispatch() names the stage's scenes.
    bool sceneLeftOut = false;
};

RunFlags runFlags(const Request& q) {
    RunFlags f;
    if (!q.day.empty()) dayProblem(q.day, f.day);
    if (!q.story.empty()) integerProblem(q.story, f.story);
    if (!q.rand.empty()) integerProblem(q.rand, f.rand.emplace());
    return f;
}

// The command as built, and what parsing it filled in.
struct Command {
    CLI::App app{"stagescript: the stage scripts, checked and played by our own host", "stagescript"};
    Request q;
    CLI::App* list = nullptr;
    CLI::App* check = nullptr;
    CLI::App* load = nullptr;
    CLI::App* scene = nullptr;
    CLI::App* run = nullptr;
    CLI::App* play = nullptr;
};

// What an option with a value takes, for the message that finds it without one.
std::string takes(std::string_view option) {
    if (option == "--scripts") return "a directory";
    if (option == "--day") return kDayTakes;
    if (option == "--story" || option == "--rand") return kIntegerTakes;
    return "";
}

void addScripts(Command& c, CLI::App* s) {
    s->add_option("--scripts", c.q.scripts, "stage data directory (default $STAGESCRIPT_SCRIPTS, else the source tree's Script/)")
        ->type_name("DIR")
        ->check(directoryCheck);
}

// Words CLI11 cannot place are left for requireWhole(), which names them in our words.
CLI::App* addSubcommand(Command& c, const char* name, const char* help) {
    CLI::App* s = c.app.add_subcommand(name, help);
    s->allow_extras();
    // Every subcommand takes --scripts too, so it may stand after the subcommand as well.
    addScripts(c, s);
    return s;
}

void addRunFlags(Command& c, CLI::App* s, bool dayAndRand) {
    if (dayAndRand)
        s->add_option("--day", c.q.day, "day code passed to Load as num (any finite number, default 0)")->type_name("NUMBER")->check(dayCheck);
    s->add_option("--story", c.q.story, "what Script.CanDoStory() answers: " + kIntegerTakes + " (default 1)")->type_name("INTEGER")->check(integerCheck);
    if (dayAndRand)
        s->add_option("--rand", c.q.rand, "what Script.GetRand answers: " + kIntegerTakes + " (default: seeded)")->type_name("INTEGER")->check(integerCheck);
}

void addStage(Command& c, CLI::App* s) { s->add_option("STAGE", c.q.stage, "stage name: " + std::string(kStageNameRule))->required(); }

void buildCommand(Command& c) {
    CLI::App& app = c.app;
    app.add_flag("--version", c.q.version, "print the version and exit");
    // Required, so the usage says so; --version, which needs none, is let through in parseCommand().
    app.require_subcommand(1);
    app.allow_extras();
    addScripts(c, &app);

    c.list = addSubcommand(c, "list", "every stage with its template");
    c.check = addSubcommand(c, "check", "every problem in the stage data, file:line:col: message");
    c.check->add_option("STAGE", c.q.stages, "stages to check (default: every stage)");
    c.load = addSubcommand(c, "load", "trace of a fresh instance's top level, Load and Load2");
    addStage(c, c.load);
    addRunFlags(c, c.load, true);
    c.scene = addSubcommand(c, "scene", "trace of one scene from its first call to Script.End");
    addStage(c, c.scene);
    c.scene->add_option("SCENE", c.q.scene, "scene name, without extension (DoorScene1, SceneBoss1, ...)")->required();
    addRunFlags(c, c.scene, false);
    c.run = addSubcommand(c, "run", "trace of a fresh instance driven by a scenario file");
    addStage(c, c.run);
    c.run->add_option("SCENARIO", c.q.scenarioFile, "scenario file (see docs/trace.md)")->required();
    addRunFlags(c, c.run, true);
    c.play = addSubcommand(c, "play", "the built-in playthrough, ending in one line result: ...");
    c.play->add_option("STAGE", c.q.stages, "stages to play (one: its timeline; several: a line each), or --all");
    c.play->add_flag("--all", c.q.all, "play every stage, one line each (no STAGE, --trace or --time-out)");
    c.play->add_flag("--trace", c.q.trace, "print every call instead of the timeline (one stage)");
    c.play->add_flag("--time-out", c.q.timeOut, "play a mission without a success until its time runs out");
    addRunFlags(c, c.play, true);
}

// The option of that name, before or after the subcommand, or nullptr.
const CLI::Option* findOption(const Command& c, const std::string& name) {
    if (const CLI::Option* o = c.app.get_option_no_throw(name)) return o;
    for (const CLI::App* s : c.app.get_subcommands({}))
        if (const CLI::Option* o = s->get_option_no_throw(name)) return o;
    return nullptr;
}

// CLI11 reads --day= as --day with no value and takes the next word for it, so `--day= X_1015`
// would read the stage as the day code. Written apart, the empty value meets the option's own
// check, as --day '' does. A flag takes no value: CLI11 would read --all=false as no --all.
std::vector<std::string> commandWords(const Command& c, int argc, char** argv) {
    std::vector<std::string> words;
    bool positional = false;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        // CLI11 gives a subcommand one word after "--" and hands the rest back to the command.
        // Where none of them looks like an option, "--" changes nothing and is left out.
        if (!positional && word == "--" && std::none_of(argv + i + 1, argv + argc, [](const char* w) { return w[0] == '-'; })) {
            positional = true;
            continue;
        }
        positional = positional || word == "--";
        const std::size_t eq = word.find('=');
        const CLI::Option* o = positional || !word.starts_with("--") || eq == std::string::npos ? nullptr : findOption(c, word.substr(0, eq));
        if (o && o->get_expected_max() == 0) throw UsageError(word.substr(0, eq) + " takes no value: " + inQuotes(word));
        if (o && eq + 1 == word.size()) {
            words.push_back(word.substr(0, eq));
            words.emplace_back();
            continue;
        }
        words.push_back(word);
    }
    return words;
}

// The subcommand given, or the command itself when none was.
const CLI::App& chosen(const Command& c) {
    const std::vector<CLI::App*> given = c.app.get_subcommands();
    return given.empty() ? c.app : *given.front();
}

std::string joined(const std::vector<std::string>& names, const char* last) {
    std::string s;
    for (std::size_t k = 0; k < names.size(); ++k) s += (k == 0 ? "" : k + 1 == names.size() ? last : ", ") + names[k];
    return s;
}

std::string nameOf(const CLI::App& s) { return s.get_parent() ? s.get_name() : "stagescript"; }

// A required STAGE, SCENE or SCENARIO left out: each one missing, by its name in the usage line.
std::string missingArguments(const CLI::App& s) {
    std::vector<std::string> missing;
    for (const CLI::Option* o : s.get_options())
        if (o->get_positional() && o->get_required() && o->count() == 0) missing.push_back("a " + o->get_name());
    return missing.empty() ? "" : nameOf(s) + " needs " + joined(missing, " and ");
}

// CLI11 tells an option given without its value, or given twice, as "ArgumentMismatch", with the
// option's name before the first ':'. --scripts is an option both of the command and of the
// subcommand: the one given twice is either.
std::string valueCountProblem(const Command& c, const CLI::ParseError& e) {
    const std::string what = e.what();
    const std::string name = what.substr(0, what.find(':'));
    const std::string value = takes(name);
    if (value.empty()) return what;
    std::size_t given = 0;
    for (const CLI::App* s : {&c.app, &chosen(c)})
        if (const CLI::Option* o = s->get_option_no_throw(name)) given = std::max(given, o->count());
    if (given < 2) return name + " needs a value: " + value;
    return name + " is given " + std::to_string(given) + " times; it takes one value, " + value;
}

std::string parseProblem(const Command& c, const CLI::ParseError& e) {
    if (dynamic_cast<const CLI::RequiredError*>(&e)) {
        if (std::string missing = missingArguments(chosen(c)); !missing.empty()) return missing;
    }
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e)) return valueCountProblem(c, e);
    // The checks above give the rest, after the option's name.
    return e.what();
}

std::vector<std::string> optionNames(const CLI::App& s) {
    std::vector<std::string> names;
    for (const CLI::Option* o : s.get_options())
        for (const std::string& n : o->get_lnames()) names.push_back("--" + n);
    return names;
}

// A name not known, told with the nearest known one, else with all of them ("its options are ...").
std::string nearestOrAll(const std::string& head, std::string_view name, const std::vector<std::string>& names, const char* all) {
    const std::vector<std::string_view> known(names.begin(), names.end());
    const std::string_view near = nearestName(name, known);
    if (!near.empty()) return head + "; did you mean " + std::string(near) + "?";
    return head + " (" + all + " " + joined(names, " and ") + ")";
}

// An option CLI11 did not place: the nearest one the subcommand has, else all of them.
std::string unknownOption(const Command& c, const CLI::App& s, const std::string& word) {
    const std::string name = word.substr(0, word.find('='));
    const CLI::App& given = chosen(c);
    if (&s == &c.app) {
        // Met before the subcommand, it belongs after the one that has it.
        std::vector<std::string> owners;
        for (const CLI::App* sub : c.app.get_subcommands({}))
            if ((&given == &c.app || &given == sub) && sub->get_option_no_throw(name)) owners.push_back(sub->get_name());
        if (!owners.empty())
            return name + " is an option of " + joined(owners, " and ") + ", so it stands after " + (owners.size() == 1 ? owners[0] : "the subcommand");
        // Before a subcommand that lacks it too, it is that subcommand's unknown option.
        if (&given != &c.app) return unknownOption(c, given, word);
    }
    return nearestOrAll(nameOf(s) + " has no option " + inQuotes(word), name, optionNames(s), "its options are");
}

// A word that names no subcommand: the nearest one, else all of them.
std::string unknownSubcommand(const Command& c, const std::string& word) {
    std::vector<std::string> names;
    for (const CLI::App* s : c.app.get_subcommands({})) names.push_back(s->get_name());
    return nearestOrAll("unknown subcommand " + inQuotes(word), word, names, "the subcommands are");
}

// A word CLI11 left over, at the command or in the subcommand given.
std::string leftOver(const Command& c, const CLI::App& s, const std::string& word) {
    if (word.starts_with("-") && word.size() > 1) return unknownOption(c, s, word);
    if (s.get_parent() == nullptr && c.app.get_subcommands().empty()) return unknownSubcommand(c, word);
    std::vector<std::string> args;
    for (const CLI::Option* o : chosen(c).get_options())
        if (o->get_positional()) args.push_back(o->get_name());
    const std::string& sub = chosen(c).get_name();
    return inQuotes(word) + " is one argument too many: " + sub + " takes " + (args.empty() ? "no argument" : joined(args, " and ")) + " besides its options";
}

// Every word left over, at the command and in the subcommand given; "--" is CLI11's own.
std::vector<std::string> remainingWords(const CLI::App& s) {
    std::vector<std::string> words = s.remaining();
    std::erase(words, "--");
    return words;
}

// What CLI11 lets pass and the command refuses: words it could not place, --version with more,
// and play's STAGE, --all, --trace and --time-out together.
void requireWhole(const Command& c) {
    if (c.q.version && &chosen(c) != &c.app) throw UsageError("--version stands alone, not with " + chosen(c).get_name());
    if (const std::vector<std::string> words = remainingWords(c.app); c.q.version && !words.empty())
        throw UsageError("--version stands alone, not with " + inQuotes(words.front()));
    for (const CLI::App* s : {&c.app, &chosen(c)})
        if (const std::vector<std::string> words = remainingWords(*s); !words.empty()) throw UsageError(leftOver(c, *s, words.front()));
    if (&chosen(c) != c.play) return;
    const Request& q = c.q;
    if (q.all && !q.stages.empty()) throw UsageError("play takes stages or --all, not both");
    if (q.all && q.trace) throw UsageError("--trace prints the calls of one stage, and --all plays every stage");
    if (q.all && q.timeOut) throw UsageError("--time-out plays stages that run a mission, and --all plays every stage: name the stages");
    if (!q.all && q.stages.empty()) throw UsageError("play needs a STAGE or --all");
    if (q.trace && q.stages.size() > 1) throw UsageError("--trace plays one stage, not " + std::to_string(q.stages.size()));
}

// The exit status when the command line alone decides it (help, version, no subcommand), else
// nothing: dispatch() then runs what it asks for.
std::optional<int> parseCommand(Command& c, int argc, char** argv) {
    std::vector<std::string> words = commandWords(c, argc, argv);
    // CLI11 takes the words last first.
    std::reverse(words.begin(), words.end());
    try {
        c.app.parse(words);
    } catch (const CLI::CallForHelp& e) {
        return c.app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return c.app.exit(e);
    } catch (const CLI::RequiredError& e) {
        // Every word is read by then. A line that names no subcommand is told about below, in
        // words about what it does hold; a scene left out is asked for with the stage's scenes.
        c.q.sceneLeftOut = &chosen(c) == c.scene && !c.q.stage.empty() && c.scene->get_option("SCENE")->count() == 0;
        if (&chosen(c) != &c.app && !c.q.sceneLeftOut) throw UsageError(parseProblem(c, e));
    } catch (const CLI::ParseError& e) {
        throw UsageError(parseProblem(c, e));
    }
    requireWhole(c);
    if (c.q.version) {
        std::cout << "stagescript " << STAGESCRIPT_VERSION << '\n';
        return 0;
    }
    // Nothing asked for: a person is shown what may be asked, and a script that lost its
    // subcommand fails.
    if (&chosen(c) == &c.app) {
        std::cerr << c.app.help();
        return 1;
    }
    return std::nullopt;
}

int dispatch(const Command& c) {
    const Request& q = c.q;
    const RunFlags f = runFlags(q);
    const ScriptsDir dir = scriptsDir(q.scripts);
    requireDirectory(dir);
    Catalog catalog(templateRegistry(), dir.path);
    const CLI::App* s = &chosen(c);
    // Named none, these take every stage.
    const bool every = s == c.list || (s == c.check && q.stages.empty()) || (s == c.play && q.all);
    const std::vector<std::string> stages = every ? allStages(catalog, dir) : q.stages;
    if (s == c.list) return cmdList(catalog, stages);
    if (s == c.check) return cmdCheck(catalog, stages);
    if (s == c.load) return cmdLoad(catalog, q.stage, f);
    if (s == c.scene) return cmdScene(catalog, q.stage, q.sceneLeftOut ? std::nullopt : std::optional(q.scene), f);
    if (s == c.run) return cmdRun(catalog, q.stage, q.scenarioFile, f);
    return cmdPlay(catalog, stages, q.all, f, q.trace, q.timeOut);
}

int run(int argc, char** argv) {
    try {
        Command c;
        buildCommand(c);
        if (const std::optional<int> done = parseCommand(c, argc, argv)) return *done;
        return dispatch(c);
    } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << "stagescript: " << e.what() << '\n';
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int status = run(argc, argv);
    // Tools read what the command prints: output lost to a full disk or a closed stdout must not
    // pass for a run that printed it.
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "stagescript: cannot write to standard output\n";
        return 1;
    }
    return status;
}
