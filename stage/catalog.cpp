#include "stage/catalog.hpp"

#include <algorithm>
#include <atomic>
#include <thread>
#include <system_error>
#include <tuple>

#include "scene/forms.hpp"
#include "scene/parser.hpp"
#include "stage/names.hpp"

namespace fs = std::filesystem;

namespace ss {
namespace {

// Town first, then stages by number, so listings read in the game's order. Names are valid
// stage names, whose numbers fit.
long long stageNumber(const std::string& s) { return s == "Vuzuz" ? -1LL : std::stoll(s.substr(2)); }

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
            r.problem(&v, "scene name '" + name + "' must be letters, digits and '_'");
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

// Scene files beside the stage file, named the way its messages name it; their problems go to `out`.
void readSceneFiles(const Reader& r, const fs::path& dir, StageDef& def, Problems& out) {
    const fs::path shownDir = fs::path(r.file()).parent_path();
    std::error_code ec;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().extension() == ".scene") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const auto& p : files) {
        const std::string file = (shownDir / p.filename()).string();
        const std::string name = p.stem().string();
        if (!validSceneName(name)) {
            out.push_back({file, 0, 0, "scene file names must be letters, digits and '_'"});
            continue;
        }
        if (def.scenes.count(name)) {
            r.problem(r.nodeAt("scenes." + name), "scene " + name + " is declared both here and in " + file);
            continue;
        }
        // A scene file with problems still counts as there, so the stage is not also told it lacks it.
        try {
            def.scenes.emplace(name, std::make_shared<Scene>(parseScene(file, name, readFileBytes(p.string()), &out)));
        } catch (const DataError& e) {
            out.push_back(e.where());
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
    const OpInfo& op = info(st.call.op);
    std::string out = std::string(op.iface) + "." + std::string(op.name) + "(";
    for (std::size_t k = 0; k < st.call.args.size(); ++k) {
        if (k) out += ", ";
        appendArg(out, st.call.args[k]);
    }
    out += ")";
    if (st.isGate()) out = "if " + out + " == 1 (" + std::to_string(st.gateLength) + " calls)";
    return out;
}

StagePtr parseStageText(const TemplateRegistry& templates, const std::string& file, std::string_view text, const std::string& stage, const fs::path* sceneDir,
                        Problems* relations) {
    toml::table root = parseToml(file, text);
    Reader r(file, root);
    const Template* rules = nullptr;
    if (const toml::node* n = r.find(root, kTemplateKey)) {
        const std::string tname = r.string(*n, kTemplateKey.name);
        rules = templates.find(tname);
        if (!rules && !tname.empty()) r.problem(n, "unknown template \"" + tname + "\"");
    }
    if (!rules) return refuse(r, {}, relations);
    r.onlyKeys(root, rules->keys());
    std::unique_ptr<StageDef> def = rules->parse(r);
    def->name = stage;
    def->file = file;
    def->rules = rules;
    def->timeAttackMs = r.optInteger(root, kTimeAttackKey);
    readScenes(r, *def);
    Problems sceneFiles;
    if (sceneDir) readSceneFiles(r, *sceneDir, *def, sceneFiles);
    for (const auto& s : rules->startedScenes(*def))
        if (!s.name.empty() && !def->scene(s.name))
            r.problem(r.nodeAt(s.namedAt), "the stage starts scene " + s.name + ", which is neither a [scenes." + s.name + "] table nor a " + s.name + ".scene file");
    // The relations need every value read; a value noted but read as it stands still counts.
    if (!r.whole() || !sceneFiles.empty() || (!r.clean() && !relations)) return refuse(r, std::move(sceneFiles), relations);
    if (relations) {
        const std::size_t from = relations->size();
        relations->insert(relations->end(), r.problems().begin(), r.problems().end());
        rules->check(r, *def, *relations);
        reportUnstarted(r, *def, rules->startedScenes(*def), *relations);
        reportSetUpInScenes(*def, *relations);
        fileOrder(*relations, from, file);
        // A definition with problems of reading is never kept for a run.
        if (!r.clean()) return nullptr;
    }
    return StagePtr(std::move(def));
}

StagePtr loadStageFrom(const TemplateRegistry& templates, const fs::path& dir, const fs::path& shownDir, const std::string& stage,
                       Problems* relations) {
    if (!validStageName(stage)) throw UsageError("'" + stage + "' is not a stage name (Vuzuz or X_<digits>)");
    const fs::path stageDir = dir / stage;
    const fs::path file = stageDir / (stage + ".toml");
    const std::string shown = (shownDir / stage / file.filename()).string();
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) throw UsageError("unknown stage " + stage + ": there is no " + shown);
    const std::string bytes = readFileBytes(file.string());
    return parseStageText(templates, shown, bytes, stage, &stageDir, relations);
}

std::vector<std::string> Catalog::stageNames() const {
    std::vector<std::string> candidates;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir_, ec)) {
        std::string n = e.path().filename().string();
        if (validStageName(n)) candidates.push_back(std::move(n));
    }
    // One look at the file system per directory, which costs more than the rest together.
    std::vector<char> holdsStage(candidates.size());
    onThreads(candidates.size(), [&](std::size_t i) {
        std::error_code fileEc;
        holdsStage[i] = fs::is_regular_file(dir_ / candidates[i] / (candidates[i] + ".toml"), fileEc);
    });
    std::vector<std::pair<long long, std::string>> found;
    for (std::size_t i = 0; i < candidates.size(); ++i)
        if (holdsStage[i]) found.emplace_back(stageNumber(candidates[i]), std::move(candidates[i]));
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    names.reserve(found.size());
    for (auto& [number, name] : found) names.push_back(std::move(name));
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
    if (!def->sameScenesAs.empty()) checkSameScenes(*def, out);
    if (!def->comparedWith.empty()) checkCompared(*def, out);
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
    if (!validStageName(named) || named == def.name) {
        reportAt(at, std::string(key) + " must name another stage", out);
        return nullptr;
    }
    try {
        return get(named);
    } catch (const std::exception& e) {
        reportAt(at, std::string(key) + " names " + named + ", which cannot be loaded: " + e.what(), out);
        return nullptr;
    }
}

void Catalog::checkSameScenes(const StageDef& def, Problems& out) {
    auto problem = [&](std::string message) { reportAt(def.sameScenesAt, std::move(message), out); };
    const StagePtr other = namedStage(def, def.sameScenesAs, def.sameScenesAt, "same_scenes_as", out);
    if (!other) return;
    for (const auto& [name, scene] : def.scenes) {
        const Scene* theirs = other->scene(name);
        if (!theirs) problem("scene " + name + " has no counterpart in " + def.sameScenesAs);
        else if (const auto at = firstDifference(*scene, *theirs))
            problem("scene " + name + " differs from " + def.sameScenesAs + "'s at call " + std::to_string(*at + 1) + ": " +
                    stepText(*scene, *at) + " here, " + stepText(*theirs, *at) + " there");
    }
    for (const auto& [name, scene] : other->scenes)
        if (!def.scene(name)) problem(def.sameScenesAs + " has scene " + name + ", which this stage lacks");
}

void Catalog::checkCompared(const StageDef& def, Problems& out) {
    const StagePtr other = namedStage(def, def.comparedWith, def.comparedAt, "like", out);
    if (!other) return;
    if (other->rules != def.rules) {
        reportAt(def.comparedAt, "like names " + def.comparedWith + ", a stage of another template", out);
        return;
    }
    def.rules->compare(def, *other, out);
}

}  // namespace ss
