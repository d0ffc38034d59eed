// The Sura dungeon: five bosses in a row on one map and nothing else. Door 1 stands open from
// Load2; each half boss's death opens the next door. The players reaching a section's
// rectangle start its boss scene; only the fifth, the final boss's, changes the music.
#include <array>

#include "templates/common.hpp"
#include "templates/relations.hpp"
#include "templates/templates.hpp"

namespace ss {
namespace {

// Sizes the scene names, triggers, encounter rows and run state, and is also the expected number
// of spawns, since each section has one boss. The texts and the code rule in suraSpawns are
// written for five as well.
constexpr int kSections = 5;
// The order is what ties a scene to its section: section n uses entry n - 1.
constexpr std::array<std::string_view, kSections> kBossScenes{"SceneBoss1", "SceneBoss2", "SceneBoss3", "SceneBoss4",
                                                             "SceneBoss5"};

// Section n (1..5) closes door n; sections 1..4 hold half boss n, section 5 the final boss.
constexpr int bossOf(int section) { return section == kSections ? kFinalBoss : section; }

// parse fills the plain values first and derives sections from them through buildSections. The
// rows are copies, so changing a trigger or BGM afterwards does not reach them.
struct SuraDef : StageDef {
    Look look;                             // the head of Load
    int bossBgm = 0;                       // set right before the final boss's scene starts
    int bossDeathBgm = 0;                  // set when the final boss dies
    int bossFacing = DIR_LEFT;             // the way the held bosses face from Load2 on
    std::vector<Spawn> spawns;             // the final boss, then half bosses 1 to 4
    Rect scroll;                           // the scroll rectangle Load2 sets
    std::array<Rect, kSections> triggers;  // each section's boss trigger, section 1 first
    ExceptionSet exceptions;               // the deviations from the family's relations the stage names
    // The five sections' rows, built from the values above: section n closes door n.
    Encounters<kSections> sections;
};

// The stage's variables as its top level sets them: once[1..4] are event2..event5, halfBossLive[n]
// the flags halfBossLive..halfBossLive4 of sections 1..4; no section counts kills.
struct SuraState : EncounterState<kSections> {};
static_assert(kFitsInstance<SuraState>);

// Section n (1..5) closes door n; sections 1..4 hold half boss n, whose death opens door n + 1;
// only the fifth, the final boss's, changes the music.
void buildSections(SuraDef& d) {
    // Sections count from 1 and the arrays from 0, hence the n - 1. Section 2 fills row 1 with
    // spawn 2, door 2 and SceneBoss2, and its boss's death opens door 3; section 5 fills row 4
    // with spawn 0 and door 5.
    for (int n = 1; n <= kSections; ++n) {
        Encounter& e = d.sections[n - 1];
        // One number serves as spawn index and HP bar, so the final boss uses 0 for both although
        // it comes last.
        e.spawn = e.hpBar = bossOf(n);
        e.door = n;
        e.trigger = d.triggers[n - 1];
        e.bossScene = kBossScenes[n - 1];
        e.triggerNeedsDoor = false;
        // The music fields are set for the last row alone, and that row gets no door to open, as
        // there is no door 6.
        if (n == kSections) {
            e.bossBgm = d.bossBgm;
            e.deathBgm = d.bossDeathBgm;
        } else {
            e.opensOnDeath = n + 1;
        }
    }
    d.encounters = {d.sections};
}

constexpr Key kTrigger{.name = "boss-trigger rectangle", .type = KeyType::Tuple,
                       .meaning = "the section's boss scene starts on the first tick all players stand in it", .fields = shape::kRect};
// Points at kTrigger for the shape of each entry, which is why kTrigger does not appear in kKeys
// itself.
constexpr Key kTriggers{.name = "triggers", .type = KeyType::List, .meaning = "the five boss-trigger rectangles, section 1 first",
                        .element = &kTrigger};
constexpr const Key* kKeys[] = {&kTemplateKey,        &kScenesKey,     &kTimeAttackKey,     &keys::kSameScenesAs, &keys::kMap,    &keys::kStart,
                                &keys::kLayers,       &keys::kColors,  &keys::kBgm,          &keys::kBossBgm, &keys::kBossDeathBgm,
                                &keys::kBossFacing,   &keys::kSpawns,  &keys::kScroll,       &kTriggers,     &keys::kExceptions};

// A declared deviation swaps a check rather than dropping it: suraSections then wants rectangle 5
// to end before the final boss, and suraBossScenes wants SceneBoss5 to have its arena scroll
// rectangle.
enum class SuraException { FinalTriggerShortOfBoss, FinalArenaScroll };
constexpr Exception kExceptionList[] = {
    exception(SuraException::FinalTriggerShortOfBoss, "final_trigger_short_of_boss", "rectangle 5 ends short of the final boss"),
    exception(SuraException::FinalArenaScroll, "final_arena_scroll", "SceneBoss5 sets an arena scroll rectangle"),
};

// Indexes spawns 1 to 4 directly, so it relies on the five spawns that parse asks for.
void suraSpawns(const Check& c, const SuraDef& d) {
    const Spawn& fin = d.spawns[kFinalBoss];
    // The codes rise by one towards the final boss. If its code is 1005, half boss 1 must have
    // 1005 - 5 + 1 = 1001 and half boss 4 must have 1004.
    for (std::size_t i = 1; i < kSections; ++i)
        mustEqual(c.out, c.spawn(i),
                  formatted("half boss {}'s code, the final boss's minus {},", i, kSections - static_cast<int>(i)),
                  d.spawns[i].code, fin.code - kSections + static_cast<int>(i));
    // This loop takes in the final boss too: its fourth value needs the check, while its y is
    // merely compared with itself.
    for (std::size_t i = 0; i < d.spawns.size(); ++i) {
        mustEqual(c.out, c.spawn(i), formatted("spawn {}'s fourth value, as every boss's,", i), d.spawns[i].fourth, SPAWN_PLAIN);
        mustEqual(c.out, c.spawn(i), formatted("spawn {}'s y, the final boss's,", i), d.spawns[i].y, fin.y);
    }
}

// The allowed values for the three moments do not overlap, so a dungeon that passes changes its
// BGM both when the final scene starts and when the final boss dies.
void suraMusic(const Check& c, const SuraDef& d) {
    static constexpr int kStageBgm[] = {5, 6};
    mustBeOneOf(c.out, c.at("bgm"), "a Sura dungeon's stage BGM", d.look.bgm, kStageBgm);
    mustEqual(c.out, c.at("boss_bgm"), "the boss BGM", d.bossBgm, 1);
    mustEqual(c.out, c.at("boss_death_bgm"), "the boss-death BGM", d.bossDeathBgm, 4);
}

// The way into the dungeon runs from the start past half boss 1.
bool goesRight(const SuraDef& d) { return d.look.start.x < d.spawns[1].x; }

void suraStart(const Check& c, const SuraDef& d) {
    const int bossX = d.spawns[1].x;
    // One facing serves all five bosses, and measuring it at half boss 1 is enough: suraSections
    // requires the others to stand further along the same way, so the start lies on the same side
    // of each.
    mustFace(c.out, c.at("boss_facing"), "each boss", "the start", d.bossFacing, bossX, d.look.start.x);
    mustFace(c.out, c.at("start"), "the start", "half boss 1", d.look.startFacing, d.look.start.x, bossX);
    mustHoldPoint(c.r, c.out, d.scroll, "the scroll rectangle", d.look.start, "the start", "start", 0);
}

void suraSections(const Check& c, const SuraDef& d) {
    const bool right = goesRight(d);
    // Multiplying by the sign lets one comparison serve both directions. Going left, a boss at x
    // 900 after one at x 1200 gives -1 * -300 = 300, which is beyond.
    const int sign = right ? 1 : -1;
    for (int n = 1; n <= kSections; ++n) {
        const std::size_t bi = static_cast<std::size_t>(bossOf(n));
        const Spawn& boss = d.spawns[bi];
        const Rect& trig = d.triggers[n - 1];
        const std::string key = formatted("triggers[{}]", n - 1);
        const int prevN = n - 1;
        // Section 1 has no section before it, so order and overlap are judged from section 2 on.
        if (n > 1) {
            const Spawn& prev = d.spawns[static_cast<std::size_t>(bossOf(n - 1))];
            const Rect& pt = d.triggers[n - 2];
            c.must(sign * (boss.x - prev.x) > 0, c.spawn(bi), "the boss of section {} must stand beyond that of section {}, at x {}: found x {}", n,
                   prevN, prev.x, boss.x);
            // The comparison is strict, so rectangles that share an edge are reported: going
            // right, if one ends at x 800 the next may begin at x 801.
            c.must(right ? pt.x2 < trig.x1 : trig.x2 < pt.x1, c.at(key),
                   "rectangle {} must follow rectangle {} ({} to {}) without overlapping it: found {} to {}", n, prevN, pt.x1, pt.x2, trig.x1,
                   trig.x2);
        }
        // The exception affects section 5 alone. Going right with the final boss at x 5000, a
        // declared rectangle may end at 4999 but not at 5000, so a declaration that does not hold
        // is reported.
        if (n < kSections || !d.exceptions.has(SuraException::FinalTriggerShortOfBoss))
            bossInsideTrigger(c.out, c.spawn(bi), boss.x, trig);
        else
            c.must(sign * (boss.x - (right ? trig.x2 : trig.x1)) > 0, c.at(key),
                   "rectangle 5, declared to end short of the final boss at x {}, must end before it: found {} to {}", boss.x, trig.x1, trig.x2);
    }
}

// Each scene is judged on its own: when one has no usable boss form, the loop moves on to the
// next.
void suraBossScenes(const Check& c, const SuraDef& d) {
    for (int n = 1; n <= kSections; ++n) {
        const std::string_view scene = kBossScenes[n - 1];
        const BossForm* b = bossFormOf(c.r, c.out, d, scene, n, bossOf(n));
        if (!b) continue;
        const Spawn& boss = d.spawns[bossOf(n)];
        // The players stand on the start's side, which is the right exactly when the way in does
        // not go right; hence the negated goesRight.
        bossSceneSet(c.out, bossSceneAt(c.r, d, scene), *b, c.f.bossScene, standOf(c.f.limits, boss.pos(), !goesRight(d), d.triggers[n - 1], "a Sura dungeon"));
        const bool mayScroll = n == kSections && d.exceptions.has(SuraException::FinalArenaScroll);
        // The message values are worked out even when the check passes, so value_or supplies an
        // empty rectangle for a scene that sets none.
        c.must(!b->arenaScroll || mayScroll, bossSceneAt(c.r, d, scene).arena,
               "only a final boss scene declared so may set an arena scroll rectangle: {} sets {}", scene, b->arenaScroll.value_or(Rect{}));
        // Together with the check above this makes the declaration exact: undeclared scenes must
        // not set the rectangle, and a declared SceneBoss5 must.
        if (mayScroll)
            must(c.out, b->arenaScroll.has_value(), c.at("exceptions"),
                 "with final_arena_scroll declared, SceneBoss5 must set an arena scroll rectangle: it sets none");
    }
}

// Each text restates its function's rule, numbers included, so a change such as another allowed
// BGM has to be made in both places.
constexpr Relation<SuraDef> kRelations[] = {
    {suraSpawns, "half boss i takes the final boss's code minus 5 - i; every boss takes the fourth value -1 and stands on the final boss's y"},
    {suraMusic, "the stage BGM is 5 or 6, the boss BGM 1, the boss-death BGM 4"},
    {suraStart, "the bosses face the start, the start faces the way in, and the scroll rectangle holds the start"},
    {suraSections,
     "each section's boss stands beyond the one before and inside its rectangle's x range; each rectangle follows the one before without overlap"},
    {suraBossScenes,
     "each boss scene: the effect 2 point {effect2_off_boss} of its boss, the focus {focus_above} straight above it, the players "
     "{players_off_boss_y} of the boss's y, {players_distance} from it on the start's side, facing it; no weather; only SceneBoss5, "
     "declared so, sets an arena scroll rectangle"},
};

// The zero limits leave no tolerance: the effect 2 point and the players' y must match the boss
// exactly. The arena setting covers the whole family, and suraBossScenes narrows it to a declared
// SceneBoss5.
constexpr FamilyOf<SuraDef> kFamily{
    .row = {.name = "sura",
            .meaning = "five bosses in a row on one map",
            .limits = {.focusAbove = Span{1, 1000}, .effect2OffBoss = 0, .playersDistance = Span{1, 1000}, .playersOffBossY = 0},
            .exceptions = kExceptionList,
            .bossScene = {.arena = true}},
    .relations = kRelations,
};
constexpr const FamilyOf<SuraDef>* kFamilies[] = {&kFamily};
static_assert(kFamily.boundsSet());

// Holds no data of its own. The entry methods take the definition as const, so whatever changes
// during a run lives in the state or behind the host.
class Sura {
public:
    static constexpr HeadOf<SuraDef, SuraState> kHead{.name = "sura", .keys = kKeys, .families = kFamilies};

    void parse(const Reader& r, const toml::table& t, SuraDef* d) const {
        d->look = readLook(r);
        d->bossBgm = readBgm(r, t, keys::kBossBgm);
        d->bossDeathBgm = readBgm(r, t, keys::kBossDeathBgm);
        d->bossFacing = r.facing(t, keys::kBossFacing);
        d->spawns = readSpawns(r, t, keys::kSpawns);
        // Every later use of spawns by fixed index, from buildSections's rows to Load's final
        // boss, depends on this count.
        if (d->spawns.size() != kSections)
            r.problem(&r.need(t, keys::kSpawns), "a Sura dungeon has exactly five spawns: the final boss and four half bosses");
        d->scroll = r.rect(t, keys::kScroll);
        const auto& trig = r.array(t, kTriggers);
        if (trig.size() != kSections && !Reader::standIn(trig))
            r.problem(&trig, formatted("triggers holds the five boss-trigger rectangles, section 1 first: found {}", trig.size()));
        // Stops at the shorter of the two lengths: surplus rectangles are not read, and a short
        // list leaves the remaining triggers as they were.
        for (std::size_t i = 0; i < kSections && i < trig.size(); ++i) d->triggers[i] = r.rect(*trig.get(i), kTrigger.name);
        d->exceptions = readExceptions(r, t, keys::kExceptions, kFamily.row);
        // Has to come after the BGMs and triggers are read, because the rows copy them.
        buildSections(*d);
    }

    std::vector<std::string> startedScenes(const SuraDef&) const { return {kBossScenes.begin(), kBossScenes.end()}; }

    EntryResult Load(const SuraDef& d, const Choice&, SuraState&, Host& h, double) const {
        emitLook(d.look, d.name, h.script);
        emitSpawns(d.spawns, h.script);
        // Takes the code from the first spawn entry, where the final boss stands although it is
        // fought last.
        h.script.SetFinalBoss(d.spawns[kFinalBoss].code);
        return 0;
    }

    EntryResult Load2(const SuraDef& d, const Choice&, SuraState&, Host& h, double) const {
        const Rect& s = d.scroll;
        h.script.SetScrollRect(s.x1, s.y1, s.x2, s.y2);
        holdBosses(h.script, kSections);
        // Section 1 stands open from the start, without a door scene.
        h.script.SetObjectAction(OBJECT_OPEN.kind, d.sections[0].door, OBJECT_OPEN.a, OBJECT_OPEN.b);
        // The count covers all five bosses, the final one included, and gives them the single
        // facing that suraStart checks.
        faceBosses(h.script, kSections, d.bossFacing);
        return 0;
    }

    // All five sections go through the shared encounter code with the rows from buildSections, so
    // a change in how a section runs starts in those rows.
    EntryResult Update(const SuraDef& d, const Choice&, SuraState& st, Host& h, double dt) const {
        encounterTick(d.sections, st, h, dt);
        return 0;
    }

    // Only the event number and the first parameter are passed on; the other two values are left
    // unnamed and unused.
    EntryResult EventCall(const SuraDef& d, const Choice&, SuraState& st, Host& h, std::int64_t event, std::int64_t,
                          std::int64_t parm1, std::int64_t) const {
        encounterEvent(d.sections, st, h, event, parm1);
        return 0;
    }

};


}  // namespace


// The one instance is created on the first call and lives until the program ends, so callers may
// keep the reference.
const Template& suraTemplate() {
    static const TemplateOf<Sura> t;
    return t;
}

}  // namespace ss
