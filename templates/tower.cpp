// A King's Road floor: three counted sections in a row on one map, under a boss time attack.
// Each section's kill counter opens its door (1, 3, 5) with a door scene; behind it a boss
// waits held for the players: half boss 1, half boss 2, then the final boss. A half boss's death
// opens the door on into the next section (2, then 4).
#include <array>
#include <set>

#include "templates/common.hpp"
#include "templates/templates.hpp"

namespace ss {
namespace {

constexpr int kSections = 3;
constexpr int kBosses = 3;  // spawn 0 the final boss, 1 and 2 the half bosses
constexpr int kFirstRegular = kBosses;
constexpr int kTimeAttackMs = 300000;

// What each section joins that no floor changes.
struct SectionRule {
    std::string_view doorScene;
    int door;
    std::string_view bossScene;
    int boss;     // spawn index, also the HP-bar slot
    int bossBgm;  // set right before the boss scene starts
    int nextDoor;  // opened by the half boss's death; 0 for the final boss
};
constexpr std::array<SectionRule, kSections> kRules{{
    {"DoorScene1", 1, "SceneBoss1", 1, 5, 2},
    {"DoorScene2", 3, "SceneBoss2", 2, 5, 4},
    {"DoorScene3", 5, "SceneBoss3", 0, 1, 0},
}};

struct TowerDef : StageDef {
    Look look;
    int bossFacing = DIR_LEFT;
    int weather = 0;
    std::vector<Spawn> spawns;
    Rect scroll;
    std::vector<std::string> exceptions;
    Encounters<kSections> sections;
};

// The floor's variables as its top level sets them, section by section: MonCount, MonCount1,
// MonCount2; Check, Check1, Check2; pal1, pal3, pal5 (named by their doors); once[1], once[2]
// are event1 and event2; halfBossLive[0], halfBossLive[1] the half-boss flags halfBossLive and
// halfBossLive2.
struct TowerState : EncounterState<kSections> {};
static_assert(kFitsInstance<TowerState>);

constexpr Key kWeather{.name = "weather", .type = KeyType::Integer, .meaning = "the weather element set in Load2",
                       .lo = WEATHER_FIRE, .hi = WEATHER_WIND};
constexpr const Key* kSectionFields[] = {&keys::kCounted, &keys::kDoorThreshold, &keys::kBossTrigger};
constexpr Key kSectionsKey{.name = "sections", .type = KeyType::TableList,
                        .meaning = "the floor's three sections ([[sections]]), section 1 first: doors 1, 3 and 5", .fields = kSectionFields};
constexpr const Key* kKeys[] = {&kTemplateKey,   &kScenesKey,        &kTimeAttackKey,        &keys::kSameScenesAs, &keys::kMap,    &keys::kStart,
                                &keys::kLayers,  &keys::kColors,     &keys::kBgm,          &keys::kBossFacing, &kWeather,
                                &keys::kSpawns,  &keys::kScroll,     &kSectionsKey,           &keys::kExceptions};
constexpr Named kExceptions[] = {
    {"half_boss_codes_swapped", "half boss 1 takes the code after half boss 2's"},
    {"long_floor", "the floor has 56 spawns"},
};

class Tower {
public:
    using Def = TowerDef;
    using State = TowerState;

    std::string_view name() const { return "tower"; }

    Keys keys() const { return kKeys; }
    std::span<const Named> exceptions() const { return kExceptions; }

    std::unique_ptr<StageDef> parse(const Reader& r) const {
        const auto& t = r.root();
        auto d = std::make_unique<TowerDef>();
        d->look = readLook(r);
        d->bossFacing = r.facing(t, keys::kBossFacing);
        d->weather = r.integer(t, kWeather);
        d->spawns = readSpawns(r, t, keys::kSpawns);
        if (d->spawns.size() <= kBosses) r.problem(&r.need(t, keys::kSpawns), "a floor has its three bosses and its regular monsters");
        const int last = static_cast<int>(d->spawns.size()) - 1;
        d->scroll = r.rect(t, keys::kScroll);
        const auto& secs = r.array(t, kSectionsKey);
        if (secs.size() != kSections && !Reader::standIn(secs)) r.problem(&secs, "a floor has three [[sections]], section 1 first");
        for (std::size_t i = 0; i < kSections && i < secs.size(); ++i) {
            const auto& s = r.table(*secs.get(i), "section");
            r.onlyKeys(s, kSectionFields);
            const SectionRule& rule = kRules[i];
            Encounter& e = d->sections[i];
            readCounting(r, s, last, e);
            e.spawn = e.hpBar = rule.boss;
            e.door = rule.door;
            e.bossBgm = rule.bossBgm;
            e.doorScene = rule.doorScene;
            e.bossScene = rule.bossScene;
            e.opensOnDeath = rule.nextDoor;
            // A half boss is fought under a boss BGM; the floor's own comes back at its death.
            if (rule.nextDoor != 0) e.deathBgm = d->look.bgm;
        }
        d->encounters = {d->sections};
        d->exceptions = readExceptions(r, t, keys::kExceptions, kExceptions);
        readSameScenesAs(r, *d);
        return d;
    }

    std::vector<std::string> startedScenes(const TowerDef&) const {
        std::vector<std::string> out;
        for (const auto& s : kRules) out.emplace_back(s.doorScene);
        for (const auto& s : kRules) out.emplace_back(s.bossScene);
        return out;
    }

    EntryResult Load(const TowerDef& d, const Choice&, TowerState&, Host& h, double) const {
        emitLook(d.look, d.name, h.script);
        emitSpawns(d.spawns, h.script);
        h.script.SetFinalBoss(d.spawns[0].code);
        return 0;
    }

    EntryResult Load2(const TowerDef& d, const Choice&, TowerState&, Host& h, double) const {
        const Rect& s = d.scroll;
        h.script.SetScrollRect(s.x1, s.y1, s.x2, s.y2);
        holdBosses(h.script, kBosses);
        faceBosses(h.script, kBosses, d.bossFacing);
        h.script.WeatherEffect(d.weather, 0);
        return 0;
    }

    EntryResult Update(const TowerDef& d, const Choice&, TowerState& st, Host& h, double dt) const {
        encounterTick(d.sections, st, h, dt);
        return 0;
    }

    EntryResult EventCall(const TowerDef& d, const Choice&, TowerState& st, Host& h, std::int64_t event, std::int64_t,
                          std::int64_t parm1, std::int64_t) const {
        encounterEvent(d.sections, st, h, event, parm1);
        return 0;
    }

    void check(const Reader& r, const TowerDef& d, Problems& out) const;
};

namespace {
// "right (1)", as a designer reads a facing and writes it.
std::string facingName(int f) { return f == DIR_RIGHT ? "right (1)" : "left (0)"; }
}  // namespace

// The spawn count, the sections' counted ranges and thresholds, from the first regular monster
// to the last spawn, one section after the other.
void towerCounting(const Reader& r, const TowerDef& d, Problems& out, bool longFloor) {
    const int count = static_cast<int>(d.spawns.size());
    if (longFloor)
        relation(r, out, count == 56, "spawns", "a long floor must have 56 spawns: it has " + std::to_string(count));
    else
        relation(r, out, count == 43 || count == 48, "spawns", "a floor must have 43 or 48 spawns: it has " + std::to_string(count));
    int next = kFirstRegular;
    for (std::size_t i = 0; i < kSections; ++i) {
        const Encounter& s = d.sections[i];
        const std::string key = "sections[" + std::to_string(i) + "]";
        const std::string n = std::to_string(i + 1);
        relation(r, out, s.countedLo == next, key + ".counted",
                 "section " + n + "'s counted range must start at spawn " + std::to_string(next) + ": it starts at " + std::to_string(s.countedLo));
        const int regulars = s.countedHi - s.countedLo + 1;
        relation(r, out, s.doorThreshold == regulars, key + ".door_threshold",
                 "section " + n + "'s door threshold must equal the number of its regular monsters (" + std::to_string(regulars) + "): it is " +
                     std::to_string(s.doorThreshold));
        next = s.countedHi + 1;
    }
    relation(r, out, next == count, "sections[2].counted",
             "section 3's counted range must end at the last spawn (" + std::to_string(count - 1) + "): it ends at " + std::to_string(next - 1));
}

// Four consecutive regular codes, the bosses' three after them, and the highest regular code,
// the elite, on two spawns of two different sections.
void towerCodes(const Reader& r, const TowerDef& d, Problems& out, bool swapped) {
    const int count = static_cast<int>(d.spawns.size());
    std::set<int> regular;
    for (int i = kFirstRegular; i < count; ++i) regular.insert(d.spawns[static_cast<std::size_t>(i)].code);
    std::string codes;
    for (int c : regular) codes += (codes.empty() ? "" : ", ") + std::to_string(c);
    const int c0 = regular.empty() ? 0 : *regular.begin();
    relation(r, out, regular.size() == 4 && *regular.rbegin() == c0 + 3, "spawns",
             "the regular monsters must take four consecutive codes: they take " + codes);
    const int first = c0 + (swapped ? 5 : 4), second = c0 + (swapped ? 4 : 5);
    const std::string want = std::to_string(first) + ", " + std::to_string(second) + " and " + std::to_string(c0 + 6);
    relation(r, out, d.spawns[1].code == first && d.spawns[2].code == second && d.spawns[0].code == c0 + 6, "spawns",
             std::string(swapped ? "half boss 1 must take the code after half boss 2's, then the final boss's follows ("
                                 : "half boss 1, half boss 2 and the final boss must take the three codes after the regular ones (") +
                 want + "): they take " + std::to_string(d.spawns[1].code) + ", " + std::to_string(d.spawns[2].code) + " and " +
                 std::to_string(d.spawns[0].code));
    std::set<std::size_t> eliteSections;
    int elites = 0;
    for (std::size_t s = 0; s < kSections; ++s)
        for (int i = d.sections[s].countedLo; i <= d.sections[s].countedHi && i < count; ++i)
            if (d.spawns[static_cast<std::size_t>(i)].code == c0 + 3) ++elites, eliteSections.insert(s);
    relation(r, out, elites == 2 && eliteSections.size() == 2, "spawns",
             "the highest regular code (" + std::to_string(c0 + 3) + ") must stand on two spawns, in two different sections: it stands on " +
                 std::to_string(elites) + " in " + std::to_string(eliteSections.size()));
}

// The bosses pass -1; the regular monsters all one value, -1 or 150000.
void towerFourths(const Reader& r, const TowerDef& d, Problems& out) {
    const int count = static_cast<int>(d.spawns.size());
    for (std::size_t i = 0; i < kBosses; ++i)
        relation(r, out, d.spawns[i].fourth == SPAWN_PLAIN, spawnAt(i),
                 "spawn " + std::to_string(i) + ", a boss, must take the fourth value -1: it takes " + std::to_string(d.spawns[i].fourth));
    const int fourth = d.spawns[kFirstRegular].fourth;
    relation(r, out, fourth == -1 || fourth == 150000, spawnAt(kFirstRegular),
             "the regular monsters must take the fourth value -1 or 150000: spawn " + std::to_string(kFirstRegular) + " takes " + std::to_string(fourth));
    for (int i = kFirstRegular; i < count; ++i) {
        const int f = d.spawns[static_cast<std::size_t>(i)].fourth;
        relation(r, out, f == fourth, spawnAt(static_cast<std::size_t>(i)),
                 "every regular monster of a floor must take spawn " + std::to_string(kFirstRegular) + "'s fourth value (" + std::to_string(fourth) +
                     "): spawn " + std::to_string(i) + " takes " + std::to_string(f));
    }
}

void towerMusicAndWeather(const Reader& r, const TowerDef& d, Problems& out) {
    relation(r, out, d.timeAttackMs == kTimeAttackMs, "time_attack",
             "a floor must run a boss time attack of " + std::to_string(kTimeAttackMs) + " ms: it runs " +
                 (d.timeAttackMs ? std::to_string(*d.timeAttackMs) + " ms" : std::string("none")));
    relation(r, out, d.look.bgm == 2 || d.look.bgm == 6, "bgm", "a floor's stage BGM must be 2 or 6: it is " + std::to_string(d.look.bgm));
    relation(r, out, d.weather <= WEATHER_EARTH, "weather", "a floor's weather must be element 0 to 2: it is " + std::to_string(d.weather));
}

// Section i's door: its focus just outside the section's rectangle on the start side, and the
// section's regular monsters between where the section begins (`from`) and that door.
void towerDoor(const Reader& r, const TowerDef& d, Problems& out, std::size_t i, int from) {
    const SectionRule& rule = kRules[i];
    const Encounter& sec = d.sections[i];
    const DoorForm* door = doorFormOf(r, out, d, rule.doorScene);
    if (!door) return;
    const bool startRight = d.look.startFacing == DIR_LEFT;
    const int sign = startRight ? -1 : 1;
    const std::string n = std::to_string(i + 1);
    const int beyond = startRight ? door->focus.x - sec.trigger.x2 : sec.trigger.x1 - door->focus.x;
    relationRange(r, out, beyond, 58, 132, "scenes." + std::string(rule.doorScene) + ".focus",
                  "the door focus point must lie 58 to 132 px outside section " + n + "'s rectangle, on the start side");
    const int count = static_cast<int>(d.spawns.size());
    for (int k = sec.countedLo; k <= sec.countedHi && k < count; ++k) {
        const Spawn& m = d.spawns[static_cast<std::size_t>(k)];
        relation(r, out, sign * (m.x - from) > 0 && sign * (door->focus.x - m.x) > 0 && inside(d.scroll, m.pos()), spawnAt(static_cast<std::size_t>(k)),
                 "spawn " + std::to_string(k) + " must stand inside section " + n + ", from x " + std::to_string(from) + " to its door at x " +
                     std::to_string(door->focus.x) + ", and inside the scroll rectangle " + str(d.scroll) + ": it stands at " + str(m.pos()));
    }
}

// Section i's boss inside its rectangle and the scroll rectangle, and its boss scene.
void towerBoss(const Reader& r, const TowerDef& d, Problems& out, std::size_t i) {
    const SectionRule& rule = kRules[i];
    const Rect& trig = d.sections[i].trigger;
    const Spawn& boss = d.spawns[static_cast<std::size_t>(rule.boss)];
    const std::string n = std::to_string(i + 1);
    const std::string bossAt = spawnAt(static_cast<std::size_t>(rule.boss));
    relation(r, out, boss.x >= trig.x1 && boss.x <= trig.x2, bossAt,
             "section " + n + "'s boss must stand within its rectangle's x range, " + std::to_string(trig.x1) + " to " + std::to_string(trig.x2) +
                 ": it stands at x " + std::to_string(boss.x));
    relation(r, out, inside(d.scroll, boss.pos()), bossAt,
             "section " + n + "'s boss must stand inside the scroll rectangle " + str(d.scroll) + ": it stands at " + str(boss.pos()));
    const BossForm* b = bossFormOf(r, out, d, rule.bossScene, rule.door, rule.boss);
    if (!b) return;
    const bool startRight = d.look.startFacing == DIR_LEFT;
    checkBossScene(r, out, rule.bossScene, *b, static_cast<std::size_t>(rule.boss), boss, startRight, {170, 234, 254, 437});
    const std::string key = "scenes." + std::string(rule.bossScene);
    relation(r, out, b->players.x >= trig.x1 && b->players.x <= trig.x2 && b->playersFacing == d.look.startFacing, key + ".players",
             "the players must be placed within the rectangle's x range, " + std::to_string(trig.x1) + " to " + std::to_string(trig.x2) +
                 ", facing as the start does, " + facingName(d.look.startFacing) + ": " + std::string(rule.bossScene) + " places them at x " +
                 std::to_string(b->players.x) + ", facing " + facingName(b->playersFacing));
    relation(r, out, !b->arenaScroll, key + ".arena_scroll", "no floor may set an arena scroll rectangle: " + std::string(rule.bossScene) + " sets one");
}

void Tower::check(const Reader& r, const TowerDef& d, Problems& out) const {
    auto ex = [&](std::string_view e) { return hasException(d.exceptions, e); };
    towerCounting(r, d, out, ex("long_floor"));
    towerCodes(r, d, out, ex("half_boss_codes_swapped"));
    towerFourths(r, d, out);
    towerMusicAndWeather(r, d, out);
    relation(r, out, d.bossFacing != d.look.startFacing, "boss_facing",
             "the bosses must face opposite to the start: they face " + facingName(d.bossFacing) + ", as the start does");
    scrollHolds(r, out, d.scroll, d.look.start, "start", 0, "the start");
    // The players walk from the start toward the far end: section 1, its door, its boss, ...
    int from = d.look.start.x;
    for (std::size_t i = 0; i < kSections; ++i) {
        towerDoor(r, d, out, i, from);
        towerBoss(r, d, out, i);
        // The next section begins beyond this one's boss arena.
        from = d.look.startFacing == DIR_LEFT ? d.sections[i].trigger.x1 : d.sections[i].trigger.x2;
    }
}

}  // namespace

const Template& towerTemplate() {
    static const TemplateOf<Tower> t;
    return t;
}

}  // namespace ss
