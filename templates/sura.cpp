// The Sura dungeon: five bosses in a row on one map and nothing else. Door 1 stands open from
// Load2; each half boss's death opens the next door. The players reaching a section's
// rectangle start its boss scene; only the fifth, the final boss's, changes the music.
#include <array>

#include "templates/common.hpp"
#include "templates/templates.hpp"

namespace ss {
namespace {

constexpr int kSections = 5;
constexpr std::array<std::string_view, kSections> kBossScenes{"SceneBoss1", "SceneBoss2", "SceneBoss3", "SceneBoss4",
                                                             "SceneBoss5"};

// Section n (1..5) closes door n; sections 1..4 hold half boss n, section 5 the final boss.
constexpr int bossOf(int section) { return section == kSections ? kFinalBoss : section; }

struct SuraDef : StageDef {
    Look look;                             // the head of Load
    int bossBgm = 0;                       // set right before the final boss's scene starts
    int bossDeathBgm = 0;                  // set when the final boss dies
    int bossFacing = DIR_LEFT;             // the way the held bosses face from Load2 on
    std::vector<Spawn> spawns;             // the final boss, then half bosses 1 to 4
    Rect scroll;                           // the scroll rectangle Load2 sets
    std::array<Rect, kSections> triggers;  // each section's boss trigger, section 1 first
    std::vector<std::string> exceptions;   // the deviations from the family's relations the stage names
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
    for (int n = 1; n <= kSections; ++n) {
        Encounter& e = d.sections[static_cast<std::size_t>(n - 1)];
        e.spawn = e.hpBar = bossOf(n);
        e.door = n;
        e.trigger = d.triggers[static_cast<std::size_t>(n - 1)];
        e.bossScene = kBossScenes[static_cast<std::size_t>(n - 1)];
        e.triggerNeedsDoor = false;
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
constexpr Key kTriggers{.name = "triggers", .type = KeyType::List, .meaning = "the five boss-trigger rectangles, section 1 first",
                        .element = &kTrigger};
constexpr const Key* kKeys[] = {&kTemplateKey,        &kScenesKey,     &kTimeAttackKey,     &keys::kSameScenesAs, &keys::kMap,    &keys::kStart,
                                &keys::kLayers,       &keys::kColors,  &keys::kBgm,          &keys::kBossBgm, &keys::kBossDeathBgm,
                                &keys::kBossFacing,   &keys::kSpawns,  &keys::kScroll,       &kTriggers,     &keys::kExceptions};
constexpr Named kExceptions[] = {
    {"final_trigger_short_of_boss", "rectangle 5 ends short of the final boss"},
    {"final_arena_scroll", "SceneBoss5 sets an arena scroll rectangle"},
};

class Sura {
public:
    static constexpr TemplateHead<SuraDef, SuraState> kHead{.name = "sura", .keys = kKeys, .exceptions = kExceptions};

    void parse(const Reader& r, const toml::table& t, SuraDef* d) const {
        d->look = readLook(r);
        d->bossBgm = readBgm(r, t, keys::kBossBgm);
        d->bossDeathBgm = readBgm(r, t, keys::kBossDeathBgm);
        d->bossFacing = r.facing(t, keys::kBossFacing);
        d->spawns = readSpawns(r, t, keys::kSpawns);
        if (d->spawns.size() != kSections)
            r.problem(&r.need(t, keys::kSpawns), "a Sura dungeon has exactly five spawns: the final boss and four half bosses");
        d->scroll = r.rect(t, keys::kScroll);
        const auto& trig = r.array(t, kTriggers);
        if (trig.size() != kSections && !Reader::standIn(trig))
            r.problem(&trig, "triggers holds the five boss-trigger rectangles, section 1 first");
        for (std::size_t i = 0; i < kSections && i < trig.size(); ++i) d->triggers[i] = r.rect(*trig.get(i), kTrigger.name);
        d->exceptions = readExceptions(r, t, keys::kExceptions, kExceptions);
        readSameScenesAs(r, *d);
        buildSections(*d);
    }

    std::vector<std::string> startedScenes(const SuraDef&) const { return {kBossScenes.begin(), kBossScenes.end()}; }

    EntryResult Load(const SuraDef& d, const Choice&, SuraState&, Host& h, double) const {
        emitLook(d.look, d.name, h.script);
        emitSpawns(d.spawns, h.script);
        h.script.SetFinalBoss(d.spawns[kFinalBoss].code);
        return 0;
    }

    EntryResult Load2(const SuraDef& d, const Choice&, SuraState&, Host& h, double) const {
        const Rect& s = d.scroll;
        h.script.SetScrollRect(s.x1, s.y1, s.x2, s.y2);
        holdBosses(h.script, kSections);
        // Section 1 stands open from the start, without a door scene.
        h.script.SetObjectAction(OBJECT_OPEN.kind, d.sections[0].door, OBJECT_OPEN.a, OBJECT_OPEN.b);
        faceBosses(h.script, kSections, d.bossFacing);
        return 0;
    }

    EntryResult Update(const SuraDef& d, const Choice&, SuraState& st, Host& h, double dt) const {
        encounterTick(d.sections, st, h, dt);
        return 0;
    }

    EntryResult EventCall(const SuraDef& d, const Choice&, SuraState& st, Host& h, std::int64_t event, std::int64_t,
                          std::int64_t parm1, std::int64_t) const {
        encounterEvent(d.sections, st, h, event, parm1);
        return 0;
    }

    void check(const Reader& r, const SuraDef& d, Problems& out) const;
};

void Sura::check(const Reader& r, const SuraDef& d, Problems& out) const {
    auto ex = [&](std::string_view e) { return hasException(d.exceptions, e); };
    const Spawn& fin = d.spawns[kFinalBoss];
    const int F = fin.code;
    for (int i = 1; i < kSections; ++i)
        relation(r, out, d.spawns[static_cast<std::size_t>(i)].code == F - kSections + i, spawnAt(static_cast<std::size_t>(i)),
                 "half boss " + std::to_string(i) + " takes code " + std::to_string(F - kSections + i) + " (final boss code - " +
                     std::to_string(kSections - i) + "); found " + std::to_string(d.spawns[static_cast<std::size_t>(i)].code));
    for (std::size_t i = 0; i < d.spawns.size(); ++i) {
        relation(r, out, d.spawns[i].fourth == SPAWN_PLAIN, spawnAt(i),
                 "spawn " + std::to_string(i) + ": every boss takes the fourth value -1; found " + std::to_string(d.spawns[i].fourth));
        relation(r, out, d.spawns[i].y == fin.y, spawnAt(i),
                 "spawn " + std::to_string(i) + ": all five bosses stand on one y; found " + std::to_string(d.spawns[i].y) + ", the final boss's is " +
                     std::to_string(fin.y));
    }
    relation(r, out, d.look.bgm == 5 || d.look.bgm == 6, "bgm", "a Sura dungeon's stage BGM is 5 or 6");
    relation(r, out, d.bossBgm == 1, "boss_bgm", "the boss BGM is 1; found " + std::to_string(d.bossBgm));
    relation(r, out, d.bossDeathBgm == 4, "boss_death_bgm", "the boss-death BGM is 4; found " + std::to_string(d.bossDeathBgm));

    // Along the way from the start: bosses in section order, rectangles in the same order.
    const bool goRight = d.look.start.x < d.spawns[1].x;
    const int sign = goRight ? 1 : -1;
    relation(r, out, d.bossFacing == (goRight ? DIR_LEFT : DIR_RIGHT), "boss_facing", "the bosses face the start side");
    relation(r, out, d.look.startFacing == (goRight ? DIR_RIGHT : DIR_LEFT), "start", "the start faces the way into the dungeon");
    scrollHolds(r, out, d.scroll, d.look.start, "start", 0, "the start");
    for (int n = 1; n <= kSections; ++n) {
        const Spawn& boss = d.spawns[static_cast<std::size_t>(bossOf(n))];
        const Rect& trig = d.triggers[static_cast<std::size_t>(n - 1)];
        const std::string key = "triggers[" + std::to_string(n - 1) + "]";
        if (n > 1) {
            const Spawn& prev = d.spawns[static_cast<std::size_t>(bossOf(n - 1))];
            const Rect& pt = d.triggers[static_cast<std::size_t>(n - 2)];
            relation(r, out, sign * (boss.x - prev.x) > 0, spawnAt(static_cast<std::size_t>(bossOf(n))),
                     "the boss of section " + std::to_string(n) + " stands beyond that of section " + std::to_string(n - 1) + "; found x " +
                         std::to_string(boss.x) + " after x " + std::to_string(prev.x));
            relation(r, out, goRight ? pt.x2 < trig.x1 : trig.x2 < pt.x1, key,
                     "rectangle " + std::to_string(n) + " follows rectangle " + std::to_string(n - 1) + " without overlapping it");
        }
        const bool bossInside = boss.x >= trig.x1 && boss.x <= trig.x2;
        if (n == kSections && ex("final_trigger_short_of_boss"))
            relation(r, out, !bossInside && sign * (boss.x - (goRight ? trig.x2 : trig.x1)) > 0, key,
                     "rectangle 5 is declared to end short of the final boss");
        else
            relation(r, out, bossInside, spawnAt(static_cast<std::size_t>(bossOf(n))),
                     "the boss of section " + std::to_string(n) + " stands within rectangle " + std::to_string(n) + "'s x range; found x " +
                         std::to_string(boss.x) + ", the rectangle spans " + std::to_string(trig.x1) + " to " + std::to_string(trig.x2));

        const std::string_view scene = kBossScenes[static_cast<std::size_t>(n - 1)];
        const BossForm* b = bossFormOf(r, out, d, scene, n, bossOf(n));
        if (!b) continue;
        checkBossScene(r, out, scene, *b, static_cast<std::size_t>(bossOf(n)), boss, !goRight, {1, 1000, 1, 1000});
        const bool mayScroll = n == kSections && ex("final_arena_scroll");
        relation(r, out, !b->arenaScroll || mayScroll, "scenes." + std::string(scene) + ".arena_scroll",
                 "only a final boss scene declared so sets an arena scroll rectangle");
        if (mayScroll) relation(r, out, b->arenaScroll.has_value(), "exceptions", "final_arena_scroll is declared, but SceneBoss5 sets none");
    }
}

}  // namespace

const Template& suraTemplate() {
    static const TemplateOf<Sura> t;
    return t;
}

}  // namespace ss
