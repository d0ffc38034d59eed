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
    Look look;                            // the head of Load
    int bossFacing = DIR_LEFT;            // the way the held bosses face from Load2 on
    int weather = 0;                      // the weather element Load2 sets
    std::vector<Spawn> spawns;            // the final boss, half bosses 1 and 2, then the regular monsters
    Rect scroll;                          // the scroll rectangle Load2 sets
    std::vector<std::string> exceptions;  // the deviations from the family's relations the stage names
    // The three sections' rows: counted range, door threshold and boss trigger from the data, the rest from kRules.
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
    static constexpr TemplateHead<TowerDef, TowerState> kHead{.name = "tower", .keys = kKeys, .exceptions = kExceptions};

    void parse(const Reader& r, const toml::table& t, TowerDef* d) const {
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

void Tower::check(const Reader& r, const TowerDef& d, Problems& out) const {
    auto ex = [&](std::string_view e) { return hasException(d.exceptions, e); };
    const int last = static_cast<int>(d.spawns.size()) - 1;
    const int count = last + 1;
    if (ex("long_floor"))
        relation(r, out, count == 56, "spawns", "a long floor has 56 spawns; found " + std::to_string(count));
    else
        relation(r, out, count == 43 || count == 48, "spawns", "a floor has 43 or 48 spawns; found " + std::to_string(count));

    // Counted ranges: one after the other from the first regular monster to the last spawn.
    int next = kFirstRegular;
    for (std::size_t i = 0; i < kSections; ++i) {
        const Encounter& s = d.sections[i];
        const std::string key = "sections[" + std::to_string(i) + "]";
        relation(r, out, s.countedLo == next, key + ".counted",
                 "section " + std::to_string(i + 1) + "'s counted range starts at spawn " + std::to_string(next) + "; found " +
                     std::to_string(s.countedLo));
        relation(r, out, s.doorThreshold == s.countedHi - s.countedLo + 1, key + ".door_threshold",
                 "section " + std::to_string(i + 1) + "'s door threshold equals the number of its regular monsters (" +
                     std::to_string(s.countedHi - s.countedLo + 1) + "); found " + std::to_string(s.doorThreshold));
        next = s.countedHi + 1;
    }
    relation(r, out, next == count, "sections[2].counted",
             "section 3's counted range ends at the last spawn (" + std::to_string(last) + "); found " + std::to_string(next - 1));

    // Monster codes: four regular codes, then half boss 1, half boss 2 and the final boss.
    std::set<int> regular;
    for (int i = kFirstRegular; i < count; ++i) regular.insert(d.spawns[static_cast<std::size_t>(i)].code);
    const int c0 = regular.empty() ? 0 : *regular.begin();
    relation(r, out, regular.size() == 4 && *regular.rbegin() == c0 + 3, "spawns", "the regular monsters take four consecutive codes");
    const bool swapped = ex("half_boss_codes_swapped");
    relation(r, out, d.spawns[1].code == c0 + (swapped ? 5 : 4) && d.spawns[2].code == c0 + (swapped ? 4 : 5) && d.spawns[0].code == c0 + 6,
             "spawns",
             swapped ? "half boss 1 takes the code after half boss 2's, then the final boss's follows"
                     : "half boss 1, half boss 2 and the final boss take the three codes after the regular ones");
    // The elites: the highest regular code on two spawns of two different sections.
    std::set<std::size_t> eliteSections;
    int elites = 0;
    for (std::size_t s = 0; s < kSections; ++s)
        for (int i = d.sections[s].countedLo; i <= d.sections[s].countedHi && i < count; ++i)
            if (d.spawns[static_cast<std::size_t>(i)].code == c0 + 3) ++elites, eliteSections.insert(s);
    relation(r, out, elites == 2 && eliteSections.size() == 2, "spawns", "the highest regular code stands on two spawns, in two different sections");

    for (int i = 0; i < kBosses; ++i)
        relation(r, out, d.spawns[static_cast<std::size_t>(i)].fourth == SPAWN_PLAIN, spawnAt(static_cast<std::size_t>(i)),
                 "spawn " + std::to_string(i) + ": a boss takes the fourth value -1; found " + std::to_string(d.spawns[static_cast<std::size_t>(i)].fourth));
    const int fourth = d.spawns[kFirstRegular].fourth;
    relation(r, out, fourth == -1 || fourth == 150000, spawnAt(kFirstRegular), "the regular monsters take -1 or 150000; found " + std::to_string(fourth));
    for (int i = kFirstRegular; i < count; ++i)
        relation(r, out, d.spawns[static_cast<std::size_t>(i)].fourth == fourth, spawnAt(static_cast<std::size_t>(i)),
                 "spawn " + std::to_string(i) + ": every regular monster of a floor takes the same fourth value; found " +
                     std::to_string(d.spawns[static_cast<std::size_t>(i)].fourth) + ", spawn " + std::to_string(kFirstRegular) + " takes " +
                     std::to_string(fourth));

    relation(r, out, d.timeAttackMs == kTimeAttackMs, "time_attack", "a floor runs a boss time attack of " + std::to_string(kTimeAttackMs) + " ms");
    relation(r, out, d.look.bgm == 2 || d.look.bgm == 6, "bgm", "a floor's stage BGM is 2 or 6");
    relation(r, out, d.weather <= WEATHER_EARTH, "weather", "a floor's weather is element 0 to 2");
    relation(r, out, d.bossFacing != d.look.startFacing, "boss_facing", "the bosses face opposite to the start");
    scrollHolds(r, out, d.scroll, d.look.start, "start", 0, "the start");

    // The players walk from the start toward the far end: section 1, its door, its boss, ...
    const bool startRight = d.look.startFacing == DIR_LEFT;
    const int sign = startRight ? -1 : 1;
    int from = d.look.start.x;
    for (std::size_t i = 0; i < kSections; ++i) {
        const SectionRule& rule = kRules[i];
        const Encounter& sec = d.sections[i];
        const Rect& trig = sec.trigger;
        const Spawn& boss = d.spawns[static_cast<std::size_t>(rule.boss)];
        const std::string n = std::to_string(i + 1);
        const std::string bossAt = spawnAt(static_cast<std::size_t>(rule.boss));
        relation(r, out, boss.x >= trig.x1 && boss.x <= trig.x2, bossAt,
                 "section " + n + "'s boss stands within its rectangle's x range; found x " + std::to_string(boss.x) + ", the rectangle spans " +
                     std::to_string(trig.x1) + " to " + std::to_string(trig.x2));
        relation(r, out, inside(d.scroll, boss.pos()), bossAt, "section " + n + "'s boss stands inside the scroll rectangle; found " + str(boss.pos()));
        const DoorForm* door = doorFormOf(r, out, d, rule.doorScene);
        if (door) {
            const int beyond = startRight ? door->focus.x - trig.x2 : trig.x1 - door->focus.x;
            relationRange(r, out, beyond, 58, 132, "scenes." + std::string(rule.doorScene) + ".focus",
                          "the door focus point lies 58 to 132 px outside section " + n + "'s rectangle, on the start side");
            // Each section's regular monsters stand between where the section begins and its door.
            for (int k = sec.countedLo; k <= sec.countedHi && k < count; ++k) {
                const Spawn& m = d.spawns[static_cast<std::size_t>(k)];
                relation(r, out, sign * (m.x - from) > 0 && sign * (door->focus.x - m.x) > 0 && inside(d.scroll, m.pos()),
                         spawnAt(static_cast<std::size_t>(k)),
                         "spawn " + std::to_string(k) + " stands outside section " + n + ": found x " + std::to_string(m.x) + ", the section runs from x " +
                             std::to_string(from) + " to its door at x " + std::to_string(door->focus.x));
            }
        }
        if (const BossForm* b = bossFormOf(r, out, d, rule.bossScene, rule.door, rule.boss)) {
            checkBossScene(r, out, rule.bossScene, *b, static_cast<std::size_t>(rule.boss), boss, startRight, {170, 234, 254, 437});
            const std::string key = "scenes." + std::string(rule.bossScene);
            relation(r, out, b->players.x >= trig.x1 && b->players.x <= trig.x2 && b->playersFacing == d.look.startFacing,
                     key + ".players", "the players are placed within the rectangle's x range, with the start facing");
            relation(r, out, !b->arenaScroll, key + ".arena_scroll", "no floor sets an arena scroll rectangle");
        }
        // The next section begins beyond this one's boss arena.
        from = startRight ? trig.x1 : trig.x2;
    }
}

}  // namespace

const Template& towerTemplate() {
    static const TemplateOf<Tower> t;
    return t;
}

}  // namespace ss
