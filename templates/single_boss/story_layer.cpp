/*
 * Turns the stage's story table into a StoryLayer, carries it out through the Host's script calls
 * while the stage runs, and checks it against the scene files. readStory fills the layer; the
 * story functions then only read it, and the one thing they change is the caller's tutorial flag.
 * checkStory is the single entry to the relations: the scene's text ids and tutorial pages are
 * collected on the way and passed on to the door scene and page checks. Faults are added to a
 * problem list instead of stopping the work, so several steps leave out values already refused to
 * avoid reporting one mistake twice.
 */
#include "templates/single_boss/story_layer.hpp"

#include <algorithm>
#include <charconv>
#include <set>

#include "scene/forms.hpp"
#include "templates/relations.hpp"

namespace ss {
namespace {

// Ids of the NPCs a stage can create; higher ones only speak.
constexpr int kNpcIdMin = static_cast<int>(keys::kNpcId.lo);
constexpr int kNpcIdMax = static_cast<int>(keys::kNpcId.hi);
// Taken from the key, so pages asked inside scene files are held to the same upper bound as those
// in the story table.
constexpr int kPageMax = static_cast<int>(keys::kTutorialPage.hi);

// std::get throws when the argument holds another type, so callers test the op first and pass an
// index that op has as an integer.
int intArg(const SceneCall& c, std::size_t k) { return static_cast<int>(std::get<std::int64_t>(c.args[k])); }

// True only for the same op with the same number of arguments, each an integer of the given value.
// A string in one of the places gives false instead of throwing, because get_if returns null for
// it.
bool is(const SceneCall& c, Op op, std::initializer_list<std::int64_t> args) {
    if (c.op != op || c.args.size() != args.size()) return false;
    std::size_t k = 0;
    for (auto v : args) {
        auto* got = std::get_if<std::int64_t>(&c.args[k++]);
        if (!got || *got != v) return false;
    }
    return true;
}

// A text id as a number; nullopt when it is not one.
std::optional<int> textNumber(const SceneCall& c) {
    const auto& s = std::get<std::string>(c.args[0]);
    int v = 0;
    auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole string must be consumed: "12" gives 12, while "12a" stops early, "" and "+3" do
    // not parse, and a number too large for int sets ec. "0" and negatives fail the last test.
    if (res.ec != std::errc() || res.ptr != s.data() + s.size() || v < 1) return std::nullopt;
    return v;
}

// Ties problems to one scene. It holds references only, so the scene and the list must outlive it.
struct SceneChecker {
    const Scene& scene;
    Problems& out;
    void at(std::size_t step, std::string msg) const {
        const int line = step < scene.steps.size() ? scene.steps[step].line : 0;
        const int column = step < scene.steps.size() && scene.steps[step].column > 0 ? scene.steps[step].column : 1;
        out.push_back({scene.file, line, line > 0 ? column : 0, scene.name + ": " + std::move(msg)});
    }
    // The message is built by the caller even when ok is true, so its arguments must be valid in
    // both cases.
    void expect(bool ok, std::size_t step, std::string msg) const {
        if (!ok) at(step, std::move(msg));
    }
};

// The text ids a scene speaks, in order, each checked to be a number after a named speaker.
std::vector<int> spokenIds(const SceneChecker& c) {
    // A refused id is reported and left out, so the result can be shorter than the number of lines
    // spoken; storyLines compares the two counts for that reason.
    std::vector<int> ids;
    bool named = false;
    for (std::size_t i = 0; i < c.scene.steps.size(); ++i) {
        const SceneCall& call = c.scene.steps[i].call;
        // One Script.Name is enough for all later lines, since the flag is not cleared again.
        if (call.op == Op::Name) named = true;
        if (call.op != Op::Mes) continue;
        c.expect(named, i, "a line must follow a Script.Name naming its speaker: this one is spoken before any");
        auto v = textNumber(call);
        c.expect(v.has_value(), i, formatted("a text id must be a number from \"1\" up: found \"{}\"", excerpt(std::get<std::string>(call.args[0]))));
        if (v) ids.push_back(*v);
    }
    return ids;
}

// Appends to the list, so the pages of several scenes can be gathered in one vector.
void collectPages(const Scene& s, std::vector<int>& pages) {
    for (const auto& st : s.steps)
        if (st.call.op == Op::Tutorial) pages.push_back(intArg(st.call, 0));
}

}  // namespace

std::optional<StoryLayer> readStory(const Reader& r) {
    const toml::node* node = r.find(r.root(), keys::kStory);
    if (!node) return std::nullopt;
    const auto& t = r.table(*node, keys::kStory.name);
    r.onlyKeys(t, keys::kStoryFields);
    StoryLayer s;
    bool refused = false;
    for (const auto& n : r.array(t, keys::kStoryNpcs)) {
        // The reader reports problems and carries on, so a grown problem count is how this loop
        // learns that the entry just read was bad.
        const std::size_t before = r.problems().size();
        const auto v = r.ints(n, "story NPC [id, x, y]", 3);
        // An entry of the wrong shape holds stand-in zeros, no id to judge.
        if (r.problems().size() != before || Reader::standIn(n)) {
            refused = true;
            continue;
        }
        if (v[0] < kNpcIdMin || v[0] > kNpcIdMax) {
            refused = true;
            r.problem(&n, formatted("a story NPC's id is {} to {}: found {}", kNpcIdMin, kNpcIdMax, v[0]));
            continue;
        }
        // The first entry with an id is kept and a later one dropped. This need not set `refused`,
        // because the list already holds the first.
        const bool twice = std::any_of(s.npcs.begin(), s.npcs.end(), [&](const auto& o) { return o.id == v[0]; });
        if (twice)
            r.problem(&n, formatted("story NPC {} is given twice", v[0]));
        else s.npcs.push_back({v[0], {v[1], v[2]}});
    }
    // The key may be absent and then takes its default, so the check below asks whether it was
    // written; either value is reported when there are no NPCs.
    s.npcsGated = r.boolean(t, keys::kNpcsGated);
    // Against NPCs already refused, an empty list is not reported again.
    if (r.has(t, keys::kNpcsGated) && s.npcs.empty() && !refused) r.problem(&r.need(t, keys::kNpcsGated), "npcs_gated without npcs");
    if (r.has(t, keys::kTutorialTile)) {
        const auto& e = r.table(t, keys::kTutorialTile);
        r.onlyKeys(e, keys::kTileFields);
        s.tile = StoryLayer::Tile{r.string(e, keys::kTileImage), r.pos(e, keys::kTileAt), r.integer(e, keys::kTileLayer)};
    }
    if (r.has(t, keys::kTutorialRect)) {
        const auto& e = r.table(t, keys::kTutorialRect);
        r.onlyKeys(e, keys::kTutorialRectFields);
        s.tutorialRect = StoryLayer::TutorialRect{r.rect(e, keys::kTutorialRectRect), r.integer(e, keys::kTutorialPage)};
    }
    s.doorPage = r.optInteger(t, keys::kDoorPage);
    return s;
}

void storyLoad(const StoryLayer& s, Host& h) {
    if (s.npcs.empty()) return;
    // The gate is not asked for a stage without NPCs. With npcsGated false it is not asked either,
    // and the NPCs are created regardless.
    if (s.npcsGated && h.script.CanDoStory() != 1) return;
    for (const auto& n : s.npcs) createNpc(h.npc, n.id, n.pos, false);
}

void storyLoad2(const StoryLayer& s, Host& h) {
    if (s.tile) h.script.AddFreeTile(s.tile->image, s.tile->at.x, s.tile->at.y, s.tile->layer);
}

// Asks the gate anew instead of reusing storyLoad's answer, so ungated NPCs can be present on a
// stage whose story scene does not start.
void storyArmed(Host& h) {
    if (h.script.CanDoStory() == 1) h.script.RegisterCore(kStoryScene, -1);
}

void tutorialStep(const StoryLayer& s, std::int8_t& flag, Host& h) {
    // A flag other than 0 means the page was already shown; testing it first also spares the
    // rectangle query on later ticks.
    if (!s.tutorialRect || flag != 0) return;
    const Rect& r = s.tutorialRect->rect;
    if (h.script.CheckRectAll(r.x1, r.y1, r.x2, r.y2) == 1) {
        h.script.Tutorial(s.tutorialRect->page);
        flag = 1;
    }
}

void storyDoorOpened(const StoryLayer& s, Host& h) {
    if (s.doorPage) h.script.Tutorial(*s.doorPage);
}

// Keeps only the form of the match and drops whatever else matchDoorForm reports.
std::optional<DoorForm> dialogueDoorForm(const Scene& s) { return matchDoorForm(s).form; }

namespace {

void npcsPlaced(const Reader& r, const StoryLayer& story, const Look& look, const Limits& lim, Problems& out) {
    // The sign makes the distance positive on the side faced: from a start at x 1000 facing left,
    // an NPC at 700 gives (700 - 1000) * -1 = 300 ahead. One behind the start comes out negative.
    // The loop dereferences lim.npcAhead, so it must be set when the story has NPCs.
    const int ahead = look.startFacing == DIR_RIGHT ? 1 : -1;
    // NPCs are kept in file order, so an NPC's index is its entry in `npcs`.
    for (std::size_t i = 0; i < story.npcs.size(); ++i) {
        const auto& n = story.npcs[i];
        mustSpan(out, keyAt(r, formatted("story.npcs[{}]", i)), formatted("story NPC {} must stand", n.id), (n.pos.x - look.start.x) * ahead,
                 *lim.npcAhead, formatted("px ahead of the start, on the side it faces (its x {}, the start's {})", n.pos.x, look.start.x));
    }
}

// Its head and tail: Script.EnableDrawMon(1) first; Script.MesEnd(), Script.SetFocus(-1), an
// optional tutorial page, Script.End() last; and no story gate of its own.
void storySceneShape(const SceneChecker& c) {
    const auto& steps = c.scene.steps;
    c.expect(is(steps.front().call, Op::EnableDrawMon, {1}), 0, "the story scene must begin with Script.EnableDrawMon(1)");
    for (std::size_t i = 0; i < steps.size(); ++i)
        c.expect(!steps[i].isGate(), i, "the story scene must not ask the story gate: the stage asks it before it starts the scene");
    if (const auto end = storyEndingBreak(c.scene))
        c.at(end->step, formatted("the story scene must end with Script.MesEnd(), Script.SetFocus(-1), an optional Script.Tutorial and Script.End(): "
                                  "{} stands where {} must",
                                  callText(steps[end->step].call), end->want));
}

// The step of the `k`th line spoken.
std::size_t lineStep(const Scene& s, std::size_t k) {
    // k counts down only at spoken lines, because the op is tested first. For k = 1 the first line
    // lowers it to 0 and the second is returned.
    for (std::size_t i = 0; i < s.steps.size(); ++i)
        if (s.steps[i].call.op == Op::Mes && k-- == 0) return i;
    return 0;
}

// The text ids "1" upward in the order spoken.
std::vector<int> storyLines(const SceneChecker& c) {
    const std::vector<int> ids = spokenIds(c);
    const auto& steps = c.scene.steps;
    // A text id already refused leaves the order unknown: the ids left are not judged.
    if (ids.size() != static_cast<std::size_t>(std::count_if(steps.begin(), steps.end(), [](const auto& s) { return s.call.op == Op::Mes; })))
        return ids;
    c.expect(!ids.empty(), 0, "the story scene must speak a line: it speaks none");
    for (std::size_t k = 0; k < ids.size(); ++k)
        if (ids[k] != static_cast<int>(k) + 1) {
            c.at(lineStep(c.scene, k),
                 formatted("the story scene's lines must take the text ids \"1\" upward in the order spoken: line {} has \"{}\"", k + 1, ids[k]));
            break;
        }
    return ids;
}

// The opening shows exactly the stage's story NPCs; every turn of one faces the start, but the
// one a declared exception turns away.
void storyNpcsShown(const Reader& r, const SceneChecker& c, const StoryLayer& story, const Look& look, bool npcTurnsAway, Problems& out) {
    const auto& steps = c.scene.steps;
    // Sets, so showing the same NPC twice is no fault.
    std::set<int> own, shown;
    for (const auto& n : story.npcs) own.insert(n.id);
    // Collects steps, not NPCs: one NPC turned away twice counts as two.
    std::vector<std::size_t> away;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const SceneCall& call = steps[i].call;
        if (call.op == Op::NpcSetVisible && intArg(call, 1) == 1) {
            c.expect(own.count(intArg(call, 0)) > 0, i,
                     formatted("the story scene must show only the stage's story NPCs: it shows NPC {}", intArg(call, 0)));
            shown.insert(intArg(call, 0));
        }
        if (call.op != Op::NpcSetDirection) continue;
        auto it = std::find_if(story.npcs.begin(), story.npcs.end(), [&](const auto& n) { return n.id == intArg(call, 0); });
        // Turns of NPCs outside the story table are not judged.
        if (it == story.npcs.end()) continue;
        // With the start at x 500, an NPC at 800 must turn left. An NPC at the start's own x
        // counts as facing it when turned left.
        const int towardStart = look.start.x > it->pos.x ? DIR_RIGHT : DIR_LEFT;
        if (intArg(call, 1) != towardStart) away.push_back(i);
    }
    for (int id : own)
        must(out, shown.count(id) > 0, keyAt(r, "story.npcs"), formatted("the story scene must show every story NPC: it never shows NPC {}", id));
    if (npcTurnsAway) {
        // The exception demands exactly one such turn, so none at all is a problem too. The step
        // falls back to 0 then, as back() needs a non-empty vector.
        c.expect(
            away.size() == 1, away.empty() ? 0 : away.back(),
            formatted("the story scene must turn one story NPC away from the start, as declared (story_npc_turns_away): it turns {}", away.size()));
    } else if (!away.empty()) {
        const SceneCall& call = steps[away.front()].call;
        c.at(away.front(), formatted("every story NPC the story scene turns must face the start: NPC {} is turned {}, the start at x {}", intArg(call, 0),
                                     facingText(intArg(call, 1)), look.start.x));
    }
}

// The door scene speaks above the story scene's ids, rising, and leaves its dialogue to the host.
void doorSceneLines(const Scene& door, std::size_t storyLineCount, Problems& out) {
    const SceneChecker dc{door, out};
    const std::vector<int> ids = spokenIds(dc);
    for (std::size_t k = 0; k < ids.size(); ++k) {
        // The story scene's ids run from 1 without gaps, so its line count is also its highest id.
        // After 4 story lines the door scene may speak 5, 7, 9, as gaps are allowed, but not 4
        // first or 5 twice.
        const int floor = k == 0 ? static_cast<int>(storyLineCount) : ids[k - 1];
        if (ids[k] <= floor) {
            dc.at(lineStep(door, k),
                  formatted("the door scene's lines must take text ids above the story scene's, rising: line {} has \"{}\", after {}", k + 1, ids[k],
                            floor));
            break;
        }
    }
    for (std::size_t i = 0; i < door.steps.size(); ++i)
        dc.expect(door.steps[i].call.op != Op::MesEnd, i, "a door scene must leave its dialogue to the host: it calls Script.MesEnd");
}

// Takes the scenes' pages by value because it adds the table's own pages and sorts them.
void tutorialPages(const Reader& r, const StoryLayer& story, std::vector<int> pages, Problems& out) {
    if (story.tutorialRect) pages.push_back(story.tutorialRect->page);
    if (story.doorPage) pages.push_back(*story.doorPage);
    std::sort(pages.begin(), pages.end());
    // Sorting brings repeats together: 3, 0, 3 becomes 0, 3, 3 and page 3 is reported. If several
    // pages repeat, only the lowest is named.
    const auto twice = std::adjacent_find(pages.begin(), pages.end());
    must(out, twice == pages.end(), keyAt(r, "story"),
         formatted("a stage must ask each tutorial page at most once: it asks page {} twice",
                   twice == pages.end() ? std::string() : text(*twice)));
    for (int p : pages) must(out, p >= 0 && p <= kPageMax, keyAt(r, "story"), formatted("tutorial pages must be 0 to 5: found {}", p));
}

}  // namespace

void checkStory(const Reader& r, const StageDef& def, const StoryLayer& story, const Look& look, const Limits& lim, bool npcTurnsAway,
                std::string_view doorSceneName, Problems& out) {
    // Placement needs only the table and the start, so it is judged even when the stage has no
    // story scene; the relations after it, the page check included, are not.
    npcsPlaced(r, story, look, lim, out);
    const Scene* scene = def.scene(kStoryScene);
    if (!scene) return;
    const SceneChecker c{*scene, out};
    // A scene read as a door or boss form gets this one problem, and the step checks below are not
    // run on it.
    if (!std::holds_alternative<std::monostate>(scene->form)) {
        c.at(0, "the story scene must be a scene file of its own, not a door or boss form");
        return;
    }
    storySceneShape(c);
    // Kept for its size, which sets the floor for the door scene's ids.
    const std::vector<int> ids = storyLines(c);
    storyNpcsShown(r, c, story, look, npcTurnsAway, out);
    std::vector<int> pages;
    collectPages(*scene, pages);
    const Scene* door = def.scene(doorSceneName);
    // A door scene given as the plain door form is passed over; only one without that form has its
    // lines and pages read here.
    if (door && !door->door()) {
        doorSceneLines(*door, ids.size(), out);
        collectPages(*door, pages);
    }
    // Comes last because a page may be asked in either scene, at the rectangle or at the door, and
    // repeats show only once all are gathered.
    tutorialPages(r, story, std::move(pages), out);
}

}  // namespace ss
