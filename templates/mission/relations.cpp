// The relations every mission family shares: the stage file's look, boss chest and treasure
// chests, and the three scenes.
#include <algorithm>
#include <cstdlib>

#include "templates/mission/def.hpp"

namespace ss::mission {
namespace {

// An argument that is absent or not an integer reads as INT64_MIN, a value no real kind, id or
// action is expected to have, so the comparisons built on this simply fail and need no error path.
std::int64_t argOf(const SceneCall& c, std::size_t k) {
    const auto* v = k < c.args.size() ? std::get_if<std::int64_t>(&c.args[k]) : nullptr;
    return v ? *v : INT64_MIN;
}

// The arguments stand as setAction writes them: kind, id, then the two action values. The id at
// index 1 is left out here, so this matches the change on whatever object it is made.
bool isChange(const SceneCall& c, const ObjectChange& ch) {
    return c.op == Op::SetObjectAction && argOf(c, 0) == ch.kind && argOf(c, 2) == ch.a && argOf(c, 3) == ch.b;
}

bool isAction(const SceneCall& c, const ObjectChange& ch, std::int64_t id) { return isChange(c, ch) && argOf(c, 1) == id; }

// Gives the first match at or after `from`, or -1. Callers compare these indexes as positions in
// the scene, so they must rule out -1 wherever "absent" would pass for "earlier".
std::ptrdiff_t indexOf(const Scene& s, Op op, std::size_t from = 0) {
    for (std::size_t i = from; i < s.steps.size(); ++i)
        if (s.steps[i].call.op == op) return static_cast<std::ptrdiff_t>(i);
    return -1;
}

template <class Pred>
std::ptrdiff_t findStep(const Scene& s, Pred&& pred) {
    // The predicate sees the call alone, without its line. The result follows indexOf: the first
    // match, or -1.
    const auto it = std::find_if(s.steps.begin(), s.steps.end(), [&](const SceneStep& st) { return pred(st.call); });
    return it == s.steps.end() ? -1 : it - s.steps.begin();
}

// The end is excluded, and an end at or below `lo` gives an empty list: range(1, 4) is 1, 2, 3,
// and a stage without waves asks for range(1, 1), which is none.
std::vector<int> range(int lo, int end) {
    std::vector<int> v;
    for (int i = lo; i < end; ++i) v.push_back(i);
    return v;
}

// "1 to 6" for a run of three or more, else "0, 9, 10"; "none" for no spawn.
std::string spawnList(const std::vector<int>& v) {
    if (v.empty()) return "none";
    // A run is recognised by rebuilding it from its two ends, so a gap, a repeat or a wrong order
    // falls through to the full list: 4, 5, 6 reads "4 to 6", but 4, 6, 5 is written out.
    if (v.size() > 2 && v == range(v.front(), v.back() + 1)) return formatted("{} to {}", v.front(), v.back());
    return joined(v);
}

// The index is used unchecked, so the caller must have found a step there first. The order is
// left, top, right, bottom, as Load2 passes the play area.
Rect rectAt(const Scene& s, std::ptrdiff_t i) {
    const SceneCall& c = s.steps[i].call;
    return {static_cast<int>(argOf(c, 0)), static_cast<int>(argOf(c, 1)), static_cast<int>(argOf(c, 2)), static_cast<int>(argOf(c, 3))};
}

// " (line 6)", naming another call of the scene in a report placed at one of its calls.
std::string lineOf(const Scene& s, std::ptrdiff_t i) { return i < 0 ? std::string() : formatted(" (line {})", s.steps[i].line); }

// A scene holds or releases (`ch`) exactly the spawns `want`, named `what`, in that order:
// reported at its first such call that differs, or, for one it lacks, at its last such call (its
// top when it has none).
bool mustChangeOnly(const Reader& r, const MissionDef& d, Problems& out, const Scene& s, const ObjectChange& ch, const std::vector<int>& want,
                    std::string_view what) {
    const std::string verb = ch.a == SPAWN_HOLD.a ? "hold" : "release";
    const std::string head = want.empty() ? formatted("{} must {} no spawn", s.name, verb)
                                          : formatted("{} must {} {}, spawns {}, in spawn order, and nothing else", s.name, verb, what, spawnList(want));
    // Both lists grow together, so calls[k] is the step that named the spawn found[k]. The report
    // below depends on that pairing.
    std::vector<std::ptrdiff_t> calls;
    std::vector<int> found;
    for (std::size_t i = 0; i < s.steps.size(); ++i)
        if (isChange(s.steps[i].call, ch)) {
            calls.push_back(static_cast<std::ptrdiff_t>(i));
            found.push_back(static_cast<int>(argOf(s.steps[i].call, 1)));
        }
    // Whole lists are compared, so a missing, extra, repeated or misplaced spawn fails alike.
    if (found == want) return true;
    std::size_t k = 0;
    while (k < found.size() && k < want.size() && found[k] == want[k]) ++k;
    // With 1, 2, 3 wanted, a scene giving 1, 3 differs at k = 1 and is reported at its second
    // call. One giving 1, 2 runs out at k = 2 and is reported at its last call, and one with no
    // such call gets -1.
    const std::ptrdiff_t at = k < calls.size() ? calls[k] : calls.empty() ? -1 : calls.back();
    const std::string which = found.empty() ? "none" : (found.size() == 1 ? "spawn " : "spawns ") + spawnList(found);
    return must(out, false, stepAt(r, d, s, at), formatted("{}: it {}s {}", head, verb, which));
}

// Where an end scene moves the players: the point, its facing and the rectangle set right after.
struct RewardRoom {
    Pos point;
    int facing = -1;
    Rect rect;
    bool found = false;
    friend bool operator==(const RewardRoom&, const RewardRoom&) = default;
};

RewardRoom rewardRoomOf(const Scene& s) {
    RewardRoom room;
    const auto at = indexOf(s, Op::NpcSetPosAllPlayer);
    // The rectangle counts as the reward room only when it is set by the very next call after the
    // first move of the players. Otherwise the room keeps its defaults and `found` stays false, so
    // two scenes without a room compare equal.
    if (at < 0 || static_cast<std::size_t>(at) + 1 >= s.steps.size() || s.steps[static_cast<std::size_t>(at) + 1].call.op != Op::SetScrollRect)
        return room;
    const SceneCall& c = s.steps[at].call;
    room.point = {static_cast<int>(argOf(c, 0)), static_cast<int>(argOf(c, 1))};
    room.facing = static_cast<int>(argOf(c, 2));
    room.rect = rectAt(s, at + 1);
    room.found = true;
    return room;
}

bool isFacing(int f) { return f == DIR_LEFT || f == DIR_RIGHT; }

std::string roomText(const RewardRoom& room) {
    if (!room.found) return "no NPC.SetPosAllPlayer followed by Script.SetScrollRect";
    return formatted("{} facing {} in {}", room.point, isFacing(room.facing) ? facingText(room.facing) : text(room.facing), room.rect);
}

}  // namespace

// The star-stone relations call this outside withScenes, so the success scene may be absent here.
// That case gives no rectangle, just like a scene that sets none after its move.
std::optional<Rect> rewardRect(const MissionDef& d) {
    const Scene* win = d.scene(kSuccess);
    const RewardRoom room = win ? rewardRoomOf(*win) : RewardRoom{};
    return room.found ? std::optional<Rect>(room.rect) : std::nullopt;
}

// ---- what every family's stage file holds: its look, the boss chest, the treasure chests

void checkLook(const Check& c, const MissionDef& d) {
    const FamilyRules& rules = d.rules;
    mustEqual(c.out, c.at("bgm"), formatted("the BGM of a {} mission", c.f.name), d.look.bgm, rules.bgm);
    // The level is appended straight to the family's prefix: a defense mission of level 3 must
    // load Day_Defense_3.map.
    const std::string map = formatted("{}{}.map", rules.mapPrefix, d.level);
    c.must(d.look.map == map, c.at("map"), "a {} mission of level {} must load {}: found {}", c.f.name, d.level, map, d.look.map);
}

void checkStart(const Check& c, const MissionDef& d) {
    mustHoldPoint(c.r, c.out, d.playArea, "the play area", d.look.start, "the start", "start", 0);
}

void checkBossChest(const Check& c, const MissionDef& d) {
    const Spawn& boss = d.spawns[0];
    // The expected code is the family's base plus the level, so a defense mission of level 2 needs
    // 393 + 2 = 395. Spawn 0 can be read unconditionally because Mission::parse puts in a
    // placeholder when the stage gives no spawns.
    mustEqual(c.out, spawnValueAt(c.r, 0, 0), formatted("the code of spawn 0, the boss chest of a level {} {} mission,", d.level, c.f.name),
              boss.code, d.rules.bossChestBase + d.level);
    mustEqual(c.out, spawnValueAt(c.r, 0, 3), "the fourth value of spawn 0, the boss chest,", boss.fourth, SPAWN_PLAIN);
}

namespace {

// The chests of a family with a third chest `beside` the boss chest, or of one without (empty).
void treasureChests(const Check& c, const MissionDef& d, const std::optional<Span>& beside) {
    const FamilyRules& rules = d.rules;
    const Spawn& boss = d.spawns[0];
    const int chests = d.chestEnd() - d.firstChest;
    // Even a family with a third chest has only two at level 1.
    const int want = beside && d.level > 1 ? 3 : 2;
    mustEqual(c.out, c.at("chests"), formatted("the number of treasure chests of a level {} {} mission", d.level, c.f.name),
              chests, want);
    const bool swapped = d.exceptions.has(MissionException::ChestCodesSwapped);
    // The first code is fixed for the family, while the other two follow the level. At level 2
    // they are 682 and 686 after the swap, 686 and 682 without it.
    const int codes[] = {rules.firstChestCode, (swapped ? 684 : 680) + d.level, (swapped ? 680 : 684) + d.level};
    // The table holds three codes, so the loop stops there. Chests beyond the third are covered by
    // the count reported above.
    for (int k = 0; k < chests && k < 3; ++k) {
        const int i = d.firstChest + k;
        const Spawn& chest = d.spawns[i];
        const std::string which = formatted("treasure chest {} (spawn {})", k + 1, i);
        mustEqual(c.out, spawnValueAt(c.r, i, 0), formatted("the code of {}{}", which, swapped && k > 0 ? ", under chest_codes_swapped," : ""), chest.code, codes[k]);
        mustEqual(c.out, spawnValueAt(c.r, i, 3), formatted("the fourth value of {}", which), chest.fourth, SPAWN_PLAIN);
        c.must(chest.y == boss.y, spawnValueAt(c.r, i, 2), "{} must stand on the boss chest's y {}: found {}", which, boss.y, chest.y);
        // The first two chests share the boss chest's exact x. The third is measured by its
        // distance, so it may stand on either side.
        if (k < 2) c.must(chest.x == boss.x, spawnValueAt(c.r, i, 1), "{} must stand on the boss chest's x {}: found {}", which, boss.x, chest.x);
        // A family without a third chest already hears of it as one too many.
        else if (beside)
            mustSpan(c.out, spawnValueAt(c.r, i, 1), formatted("{} must stand", which), std::abs(chest.x - boss.x), *beside,
                     formatted("px beside the boss chest at x {}, in x", boss.x));
    }
}

}  // namespace

void checkTreasureChests(const Check& c, const MissionDef& d) { treasureChests(c, d, std::nullopt); }

// The bound is dereferenced without a test: a static_assert over the family rows requires each row
// to set the bounds its relations name, and this relation's text names third_chest_beside.
void checkThreeTreasureChests(const Check& c, const MissionDef& d) { treasureChests(c, d, *c.f.limits.thirdChestBeside); }

// ---- the scenes

void checkOpening(const Check& c, const MissionDef& d) {
    // The scene checks dereference their scenes directly. They rely on withScenes, which runs them
    // only when all three scenes exist.
    const Scene& op = *d.scene(kOpening);
    const std::string name(kOpening);
    const auto hold = indexOf(op, Op::GameHold);
    const auto briefing = indexOf(op, Op::MesEnd);
    if (c.must(hold >= 0, stepAt(c.r, d, op, briefing), "{} must lift the mission hold with Game.Hold(0) after its briefing: it has no Game.Hold",
               name))
        c.must(briefing < hold, stepAt(c.r, d, op, hold),
               "{} must lift the mission hold after its briefing: Game.Hold comes before Script.MesEnd(){}", name, lineOf(op, briefing));
    // For a family without waves this list is empty, and the opening scene must then release no
    // spawn at all.
    const std::vector<int> waves = range(1, d.waves() + 1);
    mustChangeOnly(c.r, d, c.out, op, SPAWN_RELEASE, waves, "the waves");
    // Looks for the first release of any spawn, so a wrong spawn released too early is caught as
    // well. The order is judged only when both calls exist.
    const auto early = findStep(op, [](const SceneCall& call) { return isChange(call, SPAWN_RELEASE); });
    if (hold >= 0 && early >= 0)
        c.must(early > hold, stepAt(c.r, d, op, early), "{} must release the waves after Game.Hold(0){}: it releases one before", name,
               lineOf(op, hold));
}

void checkSuccess(const Check& c, const MissionDef& d) {
    const Scene& win = *d.scene(kSuccess);
    const std::string name(kSuccess);
    // The same spawns that Load2 holds besides the waves, in the same order: with treasure chests
    // at 4 to 6 the scene must release 0, 4, 5, 6.
    std::vector<int> freed = {0};
    for (int i = d.firstChest; i < d.chestEnd(); ++i) freed.push_back(i);
    mustChangeOnly(c.r, d, c.out, win, SPAWN_RELEASE, freed, "spawn 0 and then each treasure chest");
    const auto fade = indexOf(win, Op::FadeOut);
    const auto boss = findStep(win, [](const SceneCall& call) { return isAction(call, SPAWN_RELEASE, 0); });
    const std::string fadeHead = formatted("{} must release spawn 0 after Script.FadeOut()", name);
    // A scene that never releases spawn 0 was already reported by mustChangeOnly, so the order
    // against the fade is judged only when that release exists.
    if (c.must(fade >= 0, stepAt(c.r, d, win, boss), "{}: it has no Script.FadeOut()", fadeHead) && boss >= 0)
        c.must(boss > fade, stepAt(c.r, d, win, boss), "{}{}: it releases spawn 0 before it", fadeHead, lineOf(win, fade));
    std::ptrdiff_t close = -1;
    for (std::size_t i = 0; i < win.steps.size(); ++i)
        if (isAction(win.steps[i].call, OBJECT_CLOSE, MISSION_GATE_OBJECT)) close = static_cast<std::ptrdiff_t>(i);
    // The search starts at the fade, so a delay earlier in the scene does not count as the pause.
    // Without a fade it starts at the top, which still lets the gate be judged.
    const auto pause = indexOf(win, Op::SetDelay, fade < 0 ? 0 : static_cast<std::size_t>(fade));
    const std::string gateHead = formatted("{} must close gate 700 after its pause, a Script.SetDelay after its fade", name);
    // Stops here without a closing call, since an index of -1 would also fail the order test below
    // and give a second report.
    if (!c.must(close >= 0, stepAt(c.r, d, win, pause), "{}: it never closes the gate", gateHead)) return;
    if (c.must(pause >= 0, stepAt(c.r, d, win, close), "{}: it has no such pause", gateHead))
        c.must(pause < close, stepAt(c.r, d, win, close), "{}{}: it closes the gate before it", gateHead, lineOf(win, pause));
}

void checkTimeOut(const Check& c, const MissionDef& d) {
    const Scene& lose = *d.scene(kTimeOut);
    const std::string name(kTimeOut);
    // An empty list means that any release at all is a fault, reported at the first one.
    mustChangeOnly(c.r, d, c.out, lose, SPAWN_RELEASE, {}, "");
    // The action values are not looked at: opening the gate is refused here just as closing it is.
    const auto gate = findStep(lose, [](const SceneCall& call) {
        return call.op == Op::SetObjectAction && argOf(call, 0) == OBJECT_KIND_MAP && argOf(call, 1) == MISSION_GATE_OBJECT;
    });
    c.must(gate < 0, stepAt(c.r, d, lose, gate), "{} must leave gate 700 as it is: it sets the gate's action", name);
}

void checkEndScenes(const Check& c, const MissionDef& d) {
    const bool replays = d.rules.replaysArea;
    const std::vector<int> waves = range(1, d.waves() + 1);
    for (const Scene* s : {d.scene(kSuccess), d.scene(kTimeOut)}) {
        mustChangeOnly(c.r, d, c.out, *s, SPAWN_HOLD, waves, "every wave");
        const auto first = indexOf(*s, Op::SetScrollRect);
        const auto move = indexOf(*s, Op::NpcSetPosAllPlayer);
        // A scene that never moves the players has `move` at -1, so no rectangle counts as coming
        // before it.
        const bool before = first >= 0 && first < move;
        const bool replay = before && rectAt(*s, first) == d.playArea;
        // A replaying family needs its first rectangle before the move to equal the play area. Any
        // other family may set a rectangle there, as long as that first one is not the play area.
        if (replays)
            c.must(replay, stepAt(c.r, d, *s, before ? first : move), "{} must set the play area {} again before it moves the players: {}", s->name,
                   d.playArea, before ? formatted("it sets {}", rectAt(*s, first)) : text("it sets no scroll rectangle before"));
        else
            c.must(!replay, stepAt(c.r, d, *s, first), "{} must set no play area before it moves the players: it sets {}", s->name, d.playArea);
    }
}

void checkRewardRoom(const Check& c, const MissionDef& d) {
    const Scene& win = *d.scene(kSuccess);
    const Scene& lose = *d.scene(kTimeOut);
    const RewardRoom room = rewardRoomOf(win);
    const RewardRoom other = rewardRoomOf(lose);
    // The comparison covers point, facing, rectangle and whether a room was found. If both scenes
    // lack one they are equal here, and the next check reports it once, at the success scene.
    c.must(room == other, stepAt(c.r, d, lose, indexOf(lose, Op::NpcSetPosAllPlayer)),
           "{} must move the players to the reward room {} does, {}: it has {}", kTimeOut, kSuccess, roomText(room), roomText(other));
    const auto move = indexOf(win, Op::NpcSetPosAllPlayer);
    // Everything below reads the room's point and rectangle, which are mere defaults when no room
    // was found.
    if (!c.must(room.found, stepAt(c.r, d, win, move),
                "{} must move the players with NPC.SetPosAllPlayer and set the reward room rectangle right after: {}", kSuccess,
                move < 0 ? "it never moves them" : "the next call is no Script.SetScrollRect"))
        return;
    const Spawn& boss = d.spawns[0];
    const Place at = stepAt(c.r, d, win, move);
    const int tolerance = *c.f.limits.playersOffBossY;
    // The tolerance is inclusive and works both ways: a difference of exactly that many pixels
    // passes, above or below.
    c.must(std::abs(room.point.y - boss.y) <= tolerance, at,
           "the players must be placed within {} px of the boss chest's y {}: {} places them at y {}", tolerance, boss.y, kSuccess, room.point.y);
    mustSpan(c.out, at, "the players must stand", std::abs(room.point.x - boss.x), *c.f.limits.playersDistance,
             formatted("px beside the boss chest at x {}, in x", boss.x));
    // A scene call is not read as a facing: one that is neither faces nothing.
    if (c.must(isFacing(room.facing), at, "the players must face the boss chest: {} gives them the facing {}, neither left (0) nor right (1)",
               kSuccess, room.facing))
        playersMustFace(c.out, at, "the boss chest", room.facing, room.point.x, boss.x);
    // The step after the move exists and is the rectangle, as room.found has just shown. All
    // enclosure reports are placed there, at the call whose values would have to fit.
    const Place rect = stepAt(c.r, d, win, move + 1);
    mustHoldPoint(c.out, rect, room.rect, "the reward room rectangle", room.point, "the reward room point");
    mustHoldPoint(c.out, rect, room.rect, "the reward room rectangle", boss.pos(), "the boss chest (spawn 0)");
    for (int i = d.firstChest; i < d.chestEnd(); ++i)
        mustHoldPoint(c.out, rect, room.rect, "the reward room rectangle", d.spawns[i].pos(),
                      formatted("treasure chest {} (spawn {})", i - d.firstChest + 1, i));
}

}  // namespace ss::mission
