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
    Look look;
    int bossBgm = 0;
    int bossDeathBgm = 0;
    int bossFacing = DIR_LEFT;
    std::vector<Spawn> spawns;
    Rect scroll;
    std::array<Rect, kSections> triggers;
    std::vector<std::string> exceptions;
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
    using Def = SuraDef;
    using State = SuraState;

    std::string_view name() const { return "sura"; }

    Keys keys() const { return kKeys; }
    std::span<const Named> exceptions() const { return kExceptions; }

    std::unique_ptr<StageDef> parse(const Reader& r) const {
        const auto& t = r.root();
        auto d = std::make_unique<SuraDef>();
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
        return d;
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

// "right (1)", as a designer reads a facing and writes it.
std::string facingName(int f) { return f == DIR_RIGHT ? "right (1)" : "left (0)"; }

// Half boss i takes the final boss's code minus 5 - i; every boss passes -1 and stands on one y.
void suraSpawns(const Reader& r, const SuraDef& d, Problems& out) {
    const Spawn& fin = d.spawns[kFinalBoss];
    for (std::size_t i = 1; i < kSections; ++i) {
        const int want = fin.code - kSections + static_cast<int>(i);
        relation(r, out, d.spawns[i].code == want, spawnAt(i),
                 "half boss " + std::to_string(i) + " must take code " + std::to_string(want) + ", the final boss's code minus " +
                     std::to_string(kSections - static_cast<int>(i)) + ": it takes " + std::to_string(d.spawns[i].code));
    }
    for (std::size_t i = 0; i < d.spawns.size(); ++i) {
        relation(r, out, d.spawns[i].fourth == SPAWN_PLAIN, spawnAt(i),
                 "spawn " + std::to_string(i) + ", a boss, must take the fourth value -1: it takes " + std::to_string(d.spawns[i].fourth));
        relation(r, out, d.spawns[i].y == fin.y, spawnAt(i),
                 "all five bosses must stand on the final boss's y, " + std::to_string(fin.y) + ": spawn " + std::to_string(i) + " stands at y " +
                     std::to_string(d.spawns[i].y));
    }
}

void suraMusic(const Reader& r, const SuraDef& d, Problems& out) {
    relation(r, out, d.look.bgm == 5 || d.look.bgm == 6, "bgm", "a Sura dungeon's stage BGM must be 5 or 6: it is " + std::to_string(d.look.bgm));
    relation(r, out, d.bossBgm == 1, "boss_bgm", "the boss BGM must be 1: it is " + std::to_string(d.bossBgm));
    relation(r, out, d.bossDeathBgm == 4, "boss_death_bgm", "the boss-death BGM must be 4: it is " + std::to_string(d.bossDeathBgm));
}

// Along the way from the start: section n's boss beyond section n - 1's, its rectangle after
// the one before without overlapping it, and the boss inside its rectangle's x range (the final
// boss beyond rectangle 5 where the stage declares it so).
void suraSection(const Reader& r, const SuraDef& d, Problems& out, int n, bool goRight, bool finalShort) {
    const int sign = goRight ? 1 : -1;
    const std::size_t bi = static_cast<std::size_t>(bossOf(n));
    const Spawn& boss = d.spawns[bi];
    const Rect& trig = d.triggers[static_cast<std::size_t>(n - 1)];
    const std::string key = "triggers[" + std::to_string(n - 1) + "]";
    const std::string sn = std::to_string(n), prevN = std::to_string(n - 1);
    if (n > 1) {
        const Spawn& prev = d.spawns[static_cast<std::size_t>(bossOf(n - 1))];
        const Rect& pt = d.triggers[static_cast<std::size_t>(n - 2)];
        relation(r, out, sign * (boss.x - prev.x) > 0, spawnAt(bi),
                 "the boss of section " + sn + " must stand beyond that of section " + prevN + ", at x " + std::to_string(prev.x) +
                     ": it stands at x " + std::to_string(boss.x));
        relation(r, out, goRight ? pt.x2 < trig.x1 : trig.x2 < pt.x1, key,
                 "rectangle " + sn + " must follow rectangle " + prevN + " without overlapping it: it spans " + std::to_string(trig.x1) + " to " +
                     std::to_string(trig.x2) + ", rectangle " + prevN + " " + std::to_string(pt.x1) + " to " + std::to_string(pt.x2));
    }
    const std::string spans = std::to_string(trig.x1) + " to " + std::to_string(trig.x2);
    const bool bossInside = boss.x >= trig.x1 && boss.x <= trig.x2;
    if (finalShort)
        relation(r, out, !bossInside && sign * (boss.x - (goRight ? trig.x2 : trig.x1)) > 0, key,
                 "rectangle 5 is declared to end short of the final boss, at x " + std::to_string(boss.x) + ": it spans " + spans);
    else
        relation(r, out, bossInside, spawnAt(bi),
                 "the boss of section " + sn + " must stand within rectangle " + sn + "'s x range, " + spans + ": it stands at x " + std::to_string(boss.x));
}

// Section n's boss scene; only the final boss's, declared so, sets an arena scroll rectangle.
void suraBossScene(const Reader& r, const SuraDef& d, Problems& out, int n, bool goRight, bool mayScroll) {
    const std::string_view scene = kBossScenes[static_cast<std::size_t>(n - 1)];
    const BossForm* b = bossFormOf(r, out, d, scene, n, bossOf(n));
    if (!b) return;
    const std::size_t bi = static_cast<std::size_t>(bossOf(n));
    checkBossScene(r, out, scene, *b, bi, d.spawns[bi], !goRight, {1, 1000, 1, 1000});
    relation(r, out, !b->arenaScroll || mayScroll, "scenes." + std::string(scene) + ".arena_scroll",
             "only a final boss scene declared so may set an arena scroll rectangle: " + std::string(scene) + " sets one");
    if (mayScroll)
        relation(r, out, b->arenaScroll.has_value(), "exceptions", "final_arena_scroll is declared, so SceneBoss5 must set an arena scroll rectangle: it sets none");
}

void Sura::check(const Reader& r, const SuraDef& d, Problems& out) const {
    auto ex = [&](std::string_view e) { return hasException(d.exceptions, e); };
    suraSpawns(r, d, out);
    suraMusic(r, d, out);
    const bool goRight = d.look.start.x < d.spawns[1].x;
    const int way = goRight ? DIR_RIGHT : DIR_LEFT;
    relation(r, out, d.bossFacing != way, "boss_facing",
             "the bosses must face the start side, " + facingName(1 - way) + ": they face " + facingName(d.bossFacing));
    relation(r, out, d.look.startFacing == way, "start",
             "the start must face the way into the dungeon, " + facingName(way) + ": it faces " + facingName(d.look.startFacing));
    scrollHolds(r, out, d.scroll, d.look.start, "start", 0, "the start");
    for (int n = 1; n <= kSections; ++n) {
        suraSection(r, d, out, n, goRight, n == kSections && ex("final_trigger_short_of_boss"));
        suraBossScene(r, d, out, n, goRight, n == kSections && ex("final_arena_scroll"));
    }
}

}  // namespace

const Template& suraTemplate() {
    static const TemplateOf<Sura> t;
    return t;
}

}  // namespace ss
