#include "stage/catalog.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <set>
#include <thread>
#include <system_error>
#include <tuple>

#include "scene/forms.hpp"
#include "scene/parser.hpp"
#include "stage/names.hpp"
#include "stage/template.hpp"

namespace fs = std::filesystem;

namespace ss {
namespace {

// Town first, then stages by number, so listings read in the game's order. Names are valid
// stage names, whose numbers fit.
long long stageNumber(const std::string& s) { return s == "Vuzuz" ? -1LL : std::stoll(s.substr(2)); }

// An entry of the scripts directory meant as a stage that is none: spelt like a stage name, or a
// directory holding its own <name>.toml as a stage directory does. Only a name that is one entry
// and shows as it stands may be one, so a listing never prints bytes a terminal acts on.
bool looksLikeStage(const fs::path& dir, const std::string& name) {
    if (validStageName(name) || name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return false;
    if (printable(name) != name) return false;
    if (spelledLikeStage(name)) return true;
    std::error_code ec;
    return fs::exists(dir / name / (name + ".toml"), ec);
}

// work(i) for every i below n, on as many threads as the machine runs at once, each taking the
// next i as it finishes one; returns when all are done. work must not throw.
template <class Work>
void onThreads(std::size_t n, const Work& work) {
    std::atomic<std::size_t> next = 0;
    auto drain = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < n;) work(i);
    };
    const std::size_t threads = std::min<std::size_t>(n, std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::jthread> pool;
    for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(drain);
    drain();
}

void readScenes(const Reader& r, StageDef& def) {
    const toml::node* node = r.find(r.root(), kScenesKey);
    if (!node) return;
    for (const auto& [k, v] : r.table(*node, kScenesKey.name)) {
        std::string name(k.str());
        if (!validSceneName(name)) {
            r.problem(&v, excerpt(name).insert(0, 1, '\'') + "' is not a scene name: " + sceneNameFault(name));
            continue;
        }
        auto scene = std::make_shared<Scene>(readFormScene(r, name, r.table(v, "scene")));
        def.scenes.emplace(name, std::move(scene));
    }
}

}  // namespace

fs::path displayDir(const fs::path& dir) {
    std::error_code ec;
    const fs::path rel = fs::relative(dir, fs::current_path(ec), ec);
    if (ec || rel.empty() || *rel.begin() == "..") return dir;
    return rel == "." ? fs::path() : rel;
}

namespace {

constexpr std::string_view kSceneExtension = ".scene";

// Scene files beside the stage file, named the way its messages name it; their problems go to `out`.
// A scene file that cannot be read is named in `unread`: it is there, reported once, as itself.
void readSceneFiles(const Reader& r, const SceneFiles& files, StageDef& def, Problems& out, std::set<std::string>& unread) {
    const fs::path shownDir = fs::path(r.file()).parent_path();
    std::vector<std::string> names = files.names;
    std::sort(names.begin(), names.end());
    for (const auto& fileName : names) {
        const std::string file = (shownDir / printable(fileName)).string();
        const std::string name = fileName.substr(0, fileName.size() - kSceneExtension.size());
        if (!validSceneName(name)) {
            out.push_back({file, 0, 0, "is not a scene file name: " + sceneNameFault(name)});
            continue;
        }
        if (def.scenes.count(name)) {
            r.problem(r.nodeAt("scenes." + name), "scene " + name + " is declared both here and in " + file);
            continue;
        }
        // A scene file with problems still counts as there, so the stage is not also told it lacks it.
        try {
            const std::string bytes = readFileBytes((files.dir / fileName).string(), file);
            def.scenes.emplace(name, std::make_shared<Scene>(parseScene(file, name, checkedText(file, bytes), &out)));
        } catch (const DataError& e) {
            out.push_back(e.where());
            unread.insert(name);
        }
    }
}

// A person reads problems top to bottom: the stage file first, then its scene files, each in the
// order of its lines.
void fileOrder(Problems& p, std::size_t from, const std::string& stageFile) {
    auto key = [&](const Diagnostic& d) { return std::make_tuple(d.file != stageFile, std::cref(d.file), d.line, d.column); };
    std::stable_sort(p.begin() + static_cast<std::ptrdiff_t>(from), p.end(),
                     [&](const Diagnostic& a, const Diagnostic& b) { return key(a) < key(b); });
}

// A stage with problems: the check hears of every one in file order; a load, of the first
// found, which is the cause where later ones follow from it.
StagePtr refuse(const Reader& r, Problems sceneFiles, Problems* out) {
    Problems all = r.problems();
    all.insert(all.end(), sceneFiles.begin(), sceneFiles.end());
    if (!out) throw DataError(all.front());
    fileOrder(all, 0, r.file());
    out->insert(out->end(), all.begin(), all.end());
    return nullptr;
}

// A problem reported where another was: the same place, its own message.
void reportAt(const Diagnostic& at, std::string message, Problems& out) {
    Diagnostic d = at;
    d.message = std::move(message);
    out.push_back(std::move(d));
}

// A scene nothing starts is dead data, most often a misspelt name.
void reportUnstarted(const Reader& r, const StageDef& def, const std::vector<StartedScene>& started, Problems& out) {
    const toml::table* declared = r.root().get_as<toml::table>(kScenesKey.name);
    for (const auto& [name, scene] : def.scenes) {
        bool isStarted = false;
        for (const StartedScene& s : started) isStarted = isStarted || s.name == name;
        if (isStarted) continue;
        const std::string message = "scene " + name + " is never started by this stage";
        const toml::node* node = declared ? declared->get(name) : nullptr;
        out.push_back(node ? r.at(node, message) : Diagnostic{scene->file, 1, 1, message});
    }
}

// The mission is set up once, in Load: a Game.Init in a scene, of any stage, is reported at its call.
void reportSetUpInScenes(const StageDef& def, Problems& out) {
    for (const auto& [name, scene] : def.scenes)
        for (const SceneStep& st : scene->steps)
            if (const OpInfo& op = info(st.call.op); op.iface == "Game" && op.name == "Init")
                out.push_back({scene->file, st.line, st.column, "Game.Init sets the mission up once, in Load: scene " + name + " may not call it"});
}

}  // namespace

std::optional<std::size_t> firstDifference(const Scene& a, const Scene& b) {
    const std::size_t n = std::min(a.steps.size(), b.steps.size());
    for (std::size_t i = 0; i < n; ++i) {
        const SceneStep& x = a.steps[i];
        const SceneStep& y = b.steps[i];
        if (x.call.op != y.call.op || x.call.args != y.call.args || x.gateLength != y.gateLength) return i;
    }
    if (a.steps.size() != b.steps.size()) return n;
    return std::nullopt;
}

bool sameCalls(const Scene& a, const Scene& b) { return !firstDifference(a, b); }

std::string stepText(const Scene& s, std::size_t i) {
    if (i >= s.steps.size()) return "nothing (the scene has ended)";
    const SceneStep& st = s.steps[i];
    std::string out = callText(st.call);
    if (st.isGate()) out = "if " + out + " == 1 (" + std::to_string(st.gateLength) + " calls)";
    return out;
}

namespace {

// One reading of a stage file and its scenes, before any relation is judged.
struct Reading {
    const Template* rules = nullptr;
    std::unique_ptr<StageDef> def;
    Problems sceneFiles;
    // Problems of the scenes' own calls, judged once every scene is known; a run would meet them.
    Problems sceneCalls;
};

std::vector<std::string_view> templateNames(const TemplateRegistry& templates) {
    std::vector<std::string_view> names;
    for (const Template* t : templates.all()) names.push_back(t->name());
    return names;
}

// A started scene that is neither declared nor a file; a scene the stage has and never starts,
// under a name near it, is most likely the one meant, misspelt.
void reportMissingScenes(const Reader& r, const StageDef& def, const std::vector<StartedScene>& started, const std::set<std::string>& unread) {
    std::vector<std::string_view> names;
    for (const auto& declared : def.scenes) {
        const std::string& name = declared.first;
        if (std::none_of(started.begin(), started.end(), [&](const StartedScene& s) { return s.name == name; })) names.push_back(name);
    }
    for (const auto& s : started) {
        if (s.name.empty() || def.scene(s.name) || unread.count(s.name)) continue;
        const std::string_view near = nearestName(s.name, names);
        r.problem(r.nodeAt(s.namedAt), "the stage starts scene " + s.name + ", which is neither a [scenes." + s.name + "] table nor a " + s.name +
                                           ".scene file" + (near.empty() ? "" : " (is its scene " + std::string(near) + " meant?)"));
    }
}

Reading readStage(const TemplateRegistry& templates, const Reader& r, const std::string& file, const std::string& stage,
                  const SceneFiles* sceneFiles) {
    Reading out;
    const toml::table& root = r.root();
    if (const toml::node* n = r.find(root, kTemplateKey)) {
        const std::string tname = r.string(*n, kTemplateKey.name);
        out.rules = templates.find(tname);
        if (!out.rules && !tname.empty()) r.problem(n, "unknown template \"" + excerpt(tname) + "\"" + didYouMean(tname, templateNames(templates)));
    }
    if (!out.rules) return out;
    r.onlyKeys(root, out.rules->keys());
    out.def = out.rules->parse(r);
    StageDef& def = *out.def;
    def.name = stage;
    def.file = file;
    def.rules = out.rules;
    def.timeAttackMs = r.optInteger(root, kTimeAttackKey);
    readScenes(r, def);
    // A scene file that could not be read is reported at itself, never again as a missing scene.
    std::set<std::string> unread;
    if (sceneFiles) readSceneFiles(r, *sceneFiles, def, out.sceneFiles, unread);
    reportMissingScenes(r, def, out.rules->startedScenes(def), unread);
    std::vector<const Scene*> scenes;
    for (const auto& [name, scene] : def.scenes) scenes.push_back(scene.get());
    out.sceneCalls = checkSceneCalls(scenes, stage);
    r.settle();
    return out;
}

// The relations of a definition some of whose numbers were replaced: only those that do not read
// a replaced number. The stage is read a second time with other stand-ins, and a relation counts
// only where both readings find the same problem, with the same values.
void judgeAroundStandIns(const TemplateRegistry& templates, const std::string& file, std::string_view text, const std::string& stage,
                         const SceneFiles* sceneFiles, const Reader& first, const Reading& read, Problems& out) {
    Problems mine;
    read.rules->check(first, *read.def, mine);
    if (mine.empty()) return;
    toml::table root = parseToml(file, text);
    Reader r(file, root, true, text);
    Reading other = readStage(templates, r, file, stage, sceneFiles);
    if (!other.def || !r.shaped()) return;
    Problems theirs;
    other.rules->check(r, *other.def, theirs);
    auto same = [](const Diagnostic& a, const Diagnostic& b) {
        return a.file == b.file && a.line == b.line && a.column == b.column && a.message == b.message;
    };
    for (auto& d : mine)
        if (std::any_of(theirs.begin(), theirs.end(), [&](const Diagnostic& t) { return same(d, t); })) out.push_back(std::move(d));
}

}  // namespace

StagePtr parseStageText(const TemplateRegistry& templates, const std::string& file, std::string_view text, const std::string& stage,
                        const SceneFiles* sceneFiles, Problems* relations) {
    toml::table root = parseToml(file, text);
    Reader r(file, root, false, text);
    Reading read = readStage(templates, r, file, stage, sceneFiles);
    if (!read.rules) return refuse(r, {}, relations);
    Problems& fileProblems = read.sceneFiles;
    const Problems& sceneCalls = read.sceneCalls;
    // A check judges the relations that read no replaced value; a load stops at the first problem.
    const bool judged = relations && fileProblems.empty() && r.shaped();
    const bool troubled = !r.whole() || !fileProblems.empty() || (!relations && (!r.clean() || !sceneCalls.empty()));
    if (troubled && !judged) {
        fileProblems.insert(fileProblems.end(), sceneCalls.begin(), sceneCalls.end());
        return refuse(r, std::move(fileProblems), relations);
    }
    if (!relations) return StagePtr(std::move(read.def));
    const std::size_t from = relations->size();
    relations->insert(relations->end(), r.problems().begin(), r.problems().end());
    relations->insert(relations->end(), sceneCalls.begin(), sceneCalls.end());
    if (r.whole()) read.rules->check(r, *read.def, *relations);
    else judgeAroundStandIns(templates, file, text, stage, sceneFiles, r, read, *relations);
    reportUnstarted(r, *read.def, read.rules->startedScenes(*read.def), *relations);
    reportSetUpInScenes(*read.def, *relations);
    fileOrder(*relations, from, file);
    // A definition with problems of reading, or scenes a run would stop at, is never kept for a run.
    if (!r.clean() || !sceneCalls.empty()) return nullptr;
    return StagePtr(std::move(read.def));
}

namespace {

// What stands where a directory should, for the message that refuses it.
std::string kindOf(fs::file_type t) {
    switch (t) {
        case fs::file_type::regular: return "a file";
        case fs::file_type::fifo: return "a FIFO";
        case fs::file_type::character: return "a character device";
        case fs::file_type::block: return "a block device";
        case fs::file_type::socket: return "a socket";
        default: return "";
    }
}

// The scene files of a stage directory, after checking that it is one, can be read and holds the
// stage file. A stage whose directory is not there at all is unknown: a usage error.
SceneFiles stageDirectory(const fs::path& stageDir, const std::string& shownStageDir, const std::string& stageFile, const std::string& shownFile,
                          const std::string& stage) {
    std::error_code ec;
    fs::directory_iterator it(stageDir, ec);
    if (ec) {
        const int error = ec.value();
        std::error_code statEc;
        const fs::file_status linked = fs::symlink_status(stageDir, statEc);
        if (error == ENOENT && !fs::is_symlink(linked)) throw UsageError("unknown stage " + stage + ": there is no " + shownFile);
        if (error == ENOTDIR) {
            const std::string kind = kindOf(fs::status(stageDir, statEc).type());
            throw DataError({shownStageDir, 0, 0, kind.empty() ? "is not a directory" : "is " + kind + ", not a directory"});
        }
        throw DataError({shownStageDir, 0, 0, cannotOpen(stageDir.string(), error)});
    }
    SceneFiles files{stageDir, {}};
    bool holdsStageFile = false;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        holdsStageFile = holdsStageFile || name == stageFile;
        // A file named ".scene" alone has no extension to the library, but is a scene file without a name.
        if (name.ends_with(kSceneExtension)) files.names.push_back(std::move(name));
    }
    if (ec) throw DataError({shownStageDir, 0, 0, "cannot be read: " + ec.message()});
    if (!holdsStageFile) throw DataError({shownStageDir, 0, 0, "is named like a stage but holds no " + stageFile});
    return files;
}

}  // namespace

StagePtr loadStageFrom(const TemplateRegistry& templates, const fs::path& dir, const fs::path& shownDir, const std::string& stage,
                       Problems* relations) {
    if (!validStageName(stage)) {
        // Listed by stageNames, it is reported at itself, as any other entry that is no stage is.
        std::error_code ec;
        if (looksLikeStage(dir, stage) && fs::exists(fs::symlink_status(dir / stage, ec))) {
            const std::string how = spelledLikeStage(stage) ? "looks like a stage" : "holds " + stage + ".toml, as a stage does,";
            throw DataError({(shownDir / stage).string(), 0, 0, how + " but is no stage: " + stageNameFault(stage)});
        }
        throw UsageError("'" + excerpt(stage) + "' is not a stage name: " + stageNameFault(stage));
    }
    const fs::path stageDir = dir / stage;
    const std::string fileName = stage + ".toml";
    const std::string shown = (shownDir / stage / fileName).string();
    const SceneFiles scenes = stageDirectory(stageDir, (shownDir / stage).string(), fileName, shown, stage);
    const std::string bytes = readFileBytes((stageDir / fileName).string(), shown);
    return parseStageText(templates, shown, bytes, stage, &scenes, relations);
}

std::vector<std::string> Catalog::stageNames() const {
    std::error_code ec;
    fs::directory_iterator it(dir_, ec);
    // Every entry named like a stage is one: loading it says what is wrong with one that is not.
    // What only looks like one comes after the stages, by name, and loading it says why it is none.
    std::vector<std::pair<long long, std::string>> found;
    std::vector<std::string> lookalikes;
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::string n = it->path().filename().string();
        if (validStageName(n)) found.emplace_back(stageNumber(n), std::move(n));
        else if (looksLikeStage(dir_, n)) lookalikes.push_back(std::move(n));
    }
    if (ec) throw DataError({dir_.string(), 0, 0, "cannot be read: " + ec.message()});
    std::sort(found.begin(), found.end());
    std::sort(lookalikes.begin(), lookalikes.end());
    std::vector<std::string> names;
    names.reserve(found.size() + lookalikes.size());
    for (auto& [number, name] : found) names.push_back(std::move(name));
    names.insert(names.end(), lookalikes.begin(), lookalikes.end());
    return names;
}

StagePtr Catalog::loadStage(const std::string& stage, Problems* relations) const {
    return loadStageFrom(templates_, dir_, shownDir_, stage, relations);
}

StagePtr Catalog::get(std::string_view stage) {
    if (auto it = loaded_.find(stage); it != loaded_.end()) return it->second;
    // A stage checked ahead without problems of reading is the one a load would give.
    auto ahead = ahead_.find(stage);
    StagePtr def = ahead != ahead_.end() && ahead->second.def ? ahead->second.def : loadStage(std::string(stage), nullptr);
    loaded_.emplace(std::string(stage), def);
    return def;
}

void Catalog::check(std::string_view stage, Problems& out) {
    const std::size_t first = out.size();
    StagePtr def;
    if (auto it = ahead_.find(stage); it != ahead_.end()) {
        Checked c = std::move(it->second);
        ahead_.erase(it);
        out.insert(out.end(), c.problems.begin(), c.problems.end());
        if (c.error) std::rethrow_exception(c.error);
        def = std::move(c.def);
    } else {
        def = loadStage(std::string(stage), &out);
    }
    if (!def) return;
    loaded_.insert_or_assign(std::string(stage), def);
    const StageLinks& links = templates_.of(*def)->links(*def);
    if (!links.sameScenes.stage.empty()) checkSameScenes(*def, links.sameScenes, out);
    if (!links.like.stage.empty()) checkCompared(*def, links.like, out);
    fileOrder(out, first, def->file);
}

Problems Catalog::problems(std::string_view stage) {
    Problems out;
    try {
        check(stage, out);
    } catch (const DataError& e) {
        out.push_back(e.where());
    }
    return out;
}

void Catalog::checkAhead(const std::vector<std::string>& stages) {
    std::vector<Checked> results(stages.size());
    onThreads(stages.size(), [&](std::size_t i) {
        Checked& c = results[i];
        try {
            c.def = loadStage(stages[i], &c.problems);
        } catch (...) {
            c.error = std::current_exception();
        }
    });
    for (std::size_t i = 0; i < stages.size(); ++i) ahead_.insert_or_assign(stages[i], std::move(results[i]));
}

StagePtr Catalog::namedStage(const StageDef& def, const std::string& named, const Diagnostic& at, std::string_view key, Problems& out) {
    if (!validStageName(named)) {
        reportAt(at, std::string(key) + " must name another stage: '" + excerpt(named) + "' is not a stage name: " + stageNameFault(named), out);
        return nullptr;
    }
    if (named == def.name) {
        reportAt(at, std::string(key) + " must name another stage, not " + named + " itself", out);
        return nullptr;
    }
    try {
        return get(named);
    } catch (const std::exception& e) {
        reportAt(at, std::string(key) + " names " + named + ", which cannot be loaded: " + e.what(), out);
        return nullptr;
    }
}

void Catalog::checkSameScenes(const StageDef& def, const StageLink& same, Problems& out) {
    auto problem = [&](std::string message) { reportAt(same.at, std::move(message), out); };
    const StagePtr other = namedStage(def, same.stage, same.at, "same_scenes_as", out);
    if (!other) return;
    for (const auto& [name, scene] : def.scenes) {
        const Scene* theirs = other->scene(name);
        if (!theirs) problem("scene " + name + " has no counterpart in " + same.stage);
        else if (const auto at = firstDifference(*scene, *theirs))
            problem("scene " + name + " differs from " + same.stage + "'s at call " + std::to_string(*at + 1) + ": " +
                    stepText(*scene, *at) + " here, " + stepText(*theirs, *at) + " there");
    }
    for (const auto& [name, scene] : other->scenes)
        if (!def.scene(name)) problem(same.stage + " has scene " + name + ", which this stage lacks");
}

void Catalog::checkCompared(const StageDef& def, const StageLink& like, Problems& out) {
    const StagePtr other = namedStage(def, like.stage, like.at, "like", out);
    if (!other) return;
    if (other->rules != def.rules) {
        reportAt(like.at, "like names " + like.stage + ", a stage of another template", out);
        return;
    }
    templates_.of(def)->compare(def, *other, out);
}

}  // namespace ss
