/*
 * Reads a stage's optional story layer, plays it through the host and checks it against the
 * stage's scenes. readStory turns the table into a StoryLayer, and the runtime functions hand its
 * NPCs, tile and tutorial pages to the host; the one piece of state between calls is the flag the
 * caller passes to tutorialStep. dialogueDoorForm recovers a door form from a scene written out as
 * steps. checkStory judges NPC placement first and then, if there is a story scene, its text ids,
 * NPC turns and tutorial pages together with those of the door scene, adding its findings to the
 * Problems list.
 */
#include "templates/story_layer.hpp"

#include <algorithm>
#include <charconv>
#include <set>

#include "scene/forms.hpp"

namespace ss {
namespace {

// Ids of the NPCs a stage can create; higher ones only speak.
constexpr int kNpcIdMin = static_cast<int>(keys::kNpcId.lo);
constexpr int kNpcIdMax = static_cast<int>(keys::kNpcId.hi);
// How far ahead of the start a story NPC stands.
constexpr int kNpcAheadMin = 149;
constexpr int kNpcAheadMax = 532;
constexpr int kPageMax = static_cast<int>(keys::kTutorialPage.hi);

// std::get throws std::bad_variant_access on an argument of another type, so callers test the op
// before asking for a number.
int intArg(const SceneCall& c, std::size_t k) { return static_cast<int>(std::get<std::int64_t>(c.args[k])); }

// Matches the op, the argument count and each value; an argument of another type makes the result
// false instead of throwing.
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
    // from_chars stops at the first character that is no digit, so the pointer test rejects "12a".
    // A value too large for int fails through ec, and "0" or "-3" through v < 1.
    auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    if (res.ec != std::errc() || res.ptr != s.data() + s.size() || v < 1) return std::nullopt;
    return v;
}

struct SceneChecker {
    const Scene& scene;
    Problems& out;
    void at(std::size_t step, std::string msg) const {
        const int line = step < scene.steps.size() ? scene.steps[step].line : 0;
        out.push_back({scene.file, line, line > 0 ? 1 : 0, scene.name + ": " + std::move(msg)});
    }
    void expect(bool ok, std::size_t step, std::string msg) const {
        if (!ok) at(step, std::move(msg));
    }
};

// The text ids a scene speaks, in order, each checked to be a number after a named speaker.
std::vector<int> spokenIds(const SceneChecker& c) {
    std::vector<int> ids;
    bool named = false;
    for (std::size_t i = 0; i < c.scene.steps.size(); ++i) {
        const SceneCall& call = c.scene.steps[i].call;
        if (call.op == Op::Name) named = true;
        if (call.op != Op::Mes) continue;
        c.expect(named, i, "a line is spoken before any Script.Name names its speaker");
        auto v = textNumber(call);
        c.expect(v.has_value(), i, "text ids are numbers from \"1\" up");
        // An id that is no number is reported and left out, so the list can be shorter than the
        // number of lines spoken.
        if (v) ids.push_back(*v);
    }
    return ids;
}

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
    for (const auto& n : r.array(t, keys::kStoryNpcs)) {
        const auto v = r.ints(n, "story NPC [id, x, y]", 3);
        if (v[0] < kNpcIdMin || v[0] > kNpcIdMax) {
            r.problem(&n, "a story NPC's id is " + std::to_string(kNpcIdMin) + " to " + std::to_string(kNpcIdMax));
            continue;
        }
        // The first entry of an id stays and a repeat is dropped, so ids in npcs are unique and
        // checkStory's lookup by id finds the one entry.
        const bool twice = std::any_of(s.npcs.begin(), s.npcs.end(), [&](const auto& o) { return o.id == v[0]; });
        if (twice) r.problem(&n, "story NPC " + std::to_string(v[0]) + " is given twice");
        else s.npcs.push_back({v[0], {v[1], v[2]}});
    }
    s.npcsGated = r.boolean(t, keys::kNpcsGated);
    if (r.has(t, keys::kNpcsGated) && s.npcs.empty()) r.problem(&r.need(t, keys::kNpcsGated), "npcs_gated without npcs");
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

// Ungated NPCs are created whatever the story state; with npcsGated they appear only when
// CanDoStory answers 1.
void storyLoad(const StoryLayer& s, Host& h) {
    if (s.npcs.empty()) return;
    if (s.npcsGated && h.script.CanDoStory() != 1) return;
    for (const auto& n : s.npcs) createNpc(h.npc, n.id, n.pos, false);
}

void storyLoad2(const StoryLayer& s, Host& h) {
    if (s.tile) h.script.AddFreeTile(s.tile->image, s.tile->at.x, s.tile->at.y, s.tile->layer);
}

void storyArmed(Host& h) {
    if (h.script.CanDoStory() == 1) h.script.RegisterCore(kStoryScene, -1);
}

// Asks the page the first time the rectangle check answers 1. The caller has to keep flag between
// calls and start it at 0, since any other value turns the step off.
void tutorialStep(const StoryLayer& s, std::int8_t& flag, Host& h) {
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

// Returns the door form of a scene, whether declared or only written out as steps. For the latter
// it strips the story block and an optional tutorial page, reads the focus from the third call,
// builds the standard door scene from it and accepts the scene only if every remaining call
// matches. A scene with another declared form gives nullopt.
std::optional<DoorForm> dialogueDoorForm(const Scene& s) {
    if (const DoorForm* f = s.door()) return *f;
    if (!std::holds_alternative<std::monostate>(s.form)) return std::nullopt;
    // The scene's calls outside its story block.
    std::vector<const SceneCall*> plain;
    std::size_t gateAt = 0;
    int gates = 0;
    for (std::size_t i = 0; i < s.steps.size(); ++i) {
        if (s.steps[i].isGate()) {
            ++gates;
            // Records how many plain calls precede the gate. The jump below passes the gated block
            // and the loop's own increment passes the gate: a gate at step 5 with length 4 resumes
            // at step 10.
            gateAt = plain.size();
            i += static_cast<std::size_t>(s.steps[i].gateLength);
            continue;
        }
        plain.push_back(&s.steps[i].call);
    }
    // Only a page directly before the last call is dropped; a page anywhere else stays in the
    // comparison.
    if (plain.size() >= 2 && plain[plain.size() - 2]->op == Op::Tutorial) plain.erase(plain.end() - 2);
    if (plain.size() < 3 || plain[2]->op != Op::SetFocus2 || gates > 1) return std::nullopt;
    const DoorForm f{{intArg(*plain[2], 0), intArg(*plain[2], 1)}};
    const Scene want = doorScene(s.name, f);
    // The story block stands right after the pause.
    if (gates == 1 && gateAt != 5) return std::nullopt;
    // Equal sizes let the loop below index both lists with one counter.
    if (want.steps.size() != plain.size()) return std::nullopt;
    for (std::size_t i = 0; i < plain.size(); ++i)
        if (want.steps[i].call.op != plain[i]->op || want.steps[i].call.args != plain[i]->args) return std::nullopt;
    return f;
}

void checkStory(const Reader& r, const StageDef& def, const StoryLayer& story, const Look& look, bool npcTurnsAway,
                std::string_view doorSceneName, Problems& out) {
    // Makes the distance positive ahead of the start: with the start at 1000 facing left and an
    // NPC at 700, (700 - 1000) * -1 = 300 lies within 149 to 532. An NPC behind the start comes
    // out negative and fails.
    const int ahead = look.startFacing == DIR_RIGHT ? 1 : -1;
    // NPCs are kept in file order, so an NPC's index is its entry in `npcs`.
    for (std::size_t i = 0; i < story.npcs.size(); ++i) {
        const auto& n = story.npcs[i];
        relationRange(r, out, (n.pos.x - look.start.x) * ahead, kNpcAheadMin, kNpcAheadMax, "story.npcs[" + std::to_string(i) + "]",
                      "story NPC " + std::to_string(n.id) + " must stand ahead of the start, on the side it faces, " +
                          std::to_string(kNpcAheadMin) + " to " + std::to_string(kNpcAheadMax) + " px away");
    }

    // Without a story scene nothing further is checked, neither the door scene's dialogue nor the
    // tutorial pages.
    const Scene* scene = def.scene(kStoryScene);
    if (!scene) return;
    const SceneChecker c{*scene, out};
    if (!std::holds_alternative<std::monostate>(scene->form)) {
        c.at(0, "the story scene is a scene file of its own, not a door or boss form");
        return;
    }
    const auto& steps = scene->steps;
    c.expect(is(steps.front().call, Op::EnableDrawMon, {1}), 0, "the story scene begins with Script.EnableDrawMon(1)");
    for (std::size_t i = 0; i < steps.size(); ++i)
        c.expect(!steps[i].isGate(), i, "the stage asks the story gate before it starts the story scene; the scene asks it nowhere");
    // Its tail: Script.MesEnd(), Script.SetFocus(-1), an optional tutorial page, Script.End().
    std::size_t tail = steps.size() - 1;
    // Moves tail onto the optional page, so SetFocus and MesEnd are looked for right before it. In
    // a scene of 10 steps they must be steps 8 and 7 without a page, and steps 7 and 6 with the
    // page at step 8.
    if (tail > 0 && steps[tail - 1].call.op == Op::Tutorial) --tail;
    c.expect(tail >= 2 && is(steps[tail - 1].call, Op::SetFocus, {FOCUS_PLAYER}) && is(steps[tail - 2].call, Op::MesEnd, {}),
             tail, "the story scene ends with Script.MesEnd(), Script.SetFocus(-1), an optional Script.Tutorial and Script.End()");

    const std::vector<int> ids = spokenIds(c);
    c.expect(!ids.empty(), 0, "the story scene speaks no line");
    for (std::size_t k = 0; k < ids.size(); ++k)
        if (ids[k] != static_cast<int>(k) + 1) {
            c.at(0, "the story scene's lines take the text ids \"1\" upward in the order spoken; line " + std::to_string(k + 1) +
                        " has \"" + std::to_string(ids[k]) + "\"");
            break;
        }

    // The opening shows exactly the stage's story NPCs; every turn of one faces the start.
    std::set<int> own, shown;
    for (const auto& n : story.npcs) own.insert(n.id);
    int away = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const SceneCall& call = steps[i].call;
        if (call.op == Op::NpcSetVisible && intArg(call, 1) == 1) {
            c.expect(own.count(intArg(call, 0)) > 0, i, "the story scene shows NPC " + std::to_string(intArg(call, 0)) + ", which is no story NPC of the stage");
            shown.insert(intArg(call, 0));
        }
        if (call.op == Op::NpcSetDirection) {
            auto it = std::find_if(story.npcs.begin(), story.npcs.end(), [&](const auto& n) { return n.id == intArg(call, 0); });
            if (it == story.npcs.end()) continue;
            const int towardStart = look.start.x > it->pos.x ? DIR_RIGHT : DIR_LEFT;
            // Counts turn calls, not NPCs: one NPC turned away twice counts 2 and fails even where
            // the stage declares one turned away.
            if (intArg(call, 1) != towardStart) ++away;
        }
    }
    for (int id : own)
        relation(r, out, shown.count(id) > 0, "story.npcs", "story NPC " + std::to_string(id) + " is never shown by the story scene");
    if (npcTurnsAway)
        c.expect(away == 1, 0, "the stage declares one story NPC turned away from the start; the story scene turns " + std::to_string(away));
    else
        c.expect(away == 0, 0, "every story NPC the story scene turns faces the start");

    std::vector<int> pages;
    collectPages(*scene, pages);
    const Scene* door = def.scene(doorSceneName);
    if (door && !door->door()) {
        const SceneChecker dc{*door, out};
        const std::vector<int> doorIds = spokenIds(dc);
        // After a story scene of 12 lines the door scene's first id must be 13 or more. Each later
        // id only has to exceed the one before it, so gaps are allowed.
        for (std::size_t k = 0; k < doorIds.size(); ++k)
            if (doorIds[k] <= (k == 0 ? static_cast<int>(ids.size()) : doorIds[k - 1])) {
                dc.at(0, "the door scene's lines take text ids above the story scene's, rising");
                break;
            }
        for (std::size_t i = 0; i < door->steps.size(); ++i)
            dc.expect(door->steps[i].call.op != Op::MesEnd, i, "a door scene leaves its dialogue to the host and calls no Script.MesEnd");
        collectPages(*door, pages);
    }
    if (story.tutorialRect) pages.push_back(story.tutorialRect->page);
    if (story.doorPage) pages.push_back(*story.doorPage);
    // Sorting brings equal pages together, which adjacent_find needs to see a repeat. The list
    // joins the story scene, a door scene without a door form, the tutorial rectangle and the door
    // page, so a page shared between two of them is caught.
    std::sort(pages.begin(), pages.end());
    relation(r, out, std::adjacent_find(pages.begin(), pages.end()) == pages.end(), "story",
             "a stage asks each tutorial page at most once");
    for (int p : pages) relation(r, out, p >= 0 && p <= kPageMax, "story", "tutorial pages are 0 to 5");
}

}  // namespace ss
