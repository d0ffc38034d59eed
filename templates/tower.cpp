// A King's Road floor: three counted sections in a row on one map, under a boss time attack.
// Each section's kill counter opens its door (1, 3, 5) with a door scene; behind it a boss
// waits held for the players: half boss 1, half boss 2, then the final boss. A half boss's death
// opens the door on into the next section (2, then 4).
#include <array>
#include <set>

#include "templates/common.hpp"
#include "templates/relations.hpp"
#include "templates/templates.hpp"

namespace ss {
namespace {

// Turns one floor's table into a TowerDef, judges it against the family's rules and plays it.
// Tower::parse joins what each section's data gives with the fixed row of kRules at the same
// index, and the functions listed in kRelations check the filled definition. Load and Load2 then
// set the floor up from it, while Update and EventCall pass the same sections and the same
// TowerState to the encounter helpers, so progress made in one is seen by the other. Nearly every
// step relies on the spawn order: the bosses at indexes 0 to 2, the regular monsters from 3 on.
constexpr int kSections = 3;
constexpr int kBosses = 3;  // spawn 0 the final boss, 1 and 2 the half bosses
// The bosses fill the first indexes, so their number is also the index of the first regular
// monster.
constexpr int kFirstRegular = kBosses;
constexpr int kTimeAttackMs = 300000;

// What each section joins that no floor changes.
struct SectionRule {
    std::string_view doorScene;
    int door;
    std::string_view bossScene;
    // Not the section number: sections 1, 2 and 3 use spawns 1, 2 and 0, because the final boss
    // comes first in the list.
    int boss;     // spawn index, also the HP-bar slot
    int bossBgm;  // set right before the boss scene starts
    int nextDoor;  // opened by the half boss's death; 0 for the final boss
};
// Row i belongs to d.sections[i], so the order matters. Row 0 reads: door 1 opens with DoorScene1,
// spawn 1 is fought in SceneBoss1 under BGM 5, and its death opens door 2.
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
    ExceptionSet exceptions;              // the deviations from the family's relations the stage names
    // The three sections' rows: counted range, door threshold and boss trigger from the data, the rest from kRules.
    Encounters<kSections> sections;
};

// The floor's variables as its top level sets them, section by section: MonCount, MonCount1,
// MonCount2; Check, Check1, Check2; pal1, pal3, pal5 (named by their doors); once[1], once[2]
// are event1 and event2; halfBossLive[0], halfBossLive[1] the half-boss flags halfBossLive and
// halfBossLive2.
struct TowerState : EncounterState<kSections> {};
// Checked at compile time, so a field added to the state that breaks the limit stops the build
// here.
static_assert(kFitsInstance<TowerState>);

// Wider than the family's rule: the reader takes elements up to wind, while towerMusicAndWeather
// stops at earth.
constexpr Key kWeather{.name = "weather", .type = KeyType::Integer, .meaning = "the weather element set in Load2",
                       .lo = WEATHER_FIRE, .hi = WEATHER_WIND};
// Serves twice: as the fields of kSectionsKey and as the keys parse allows in each section table.
constexpr const Key* kSectionFields[] = {&keys::kCounted, &keys::kDoorThreshold, &keys::kBossTrigger};
constexpr Key kSectionsKey{.name = "sections", .type = KeyType::TableList,
                        .meaning = "the floor's three sections ([[sections]]), section 1 first: doors 1, 3 and 5", .fields = kSectionFields};
constexpr const Key* kKeys[] = {&kTemplateKey,   &kScenesKey,        &kTimeAttackKey,        &keys::kSameScenesAs, &keys::kMap,    &keys::kStart,
                                &keys::kLayers,  &keys::kColors,     &keys::kBgm,          &keys::kBossFacing, &kWeather,
                                &keys::kSpawns,  &keys::kScroll,     &kSectionsKey,           &keys::kExceptions};
// Each value relaxes one check: HalfBossCodesSwapped changes the codes towerCodes expects,
// LongFloor the spawn count towerCounting expects.
enum class TowerException { HalfBossCodesSwapped, LongFloor };
constexpr Exception kExceptionList[] = {
    exception(TowerException::HalfBossCodesSwapped, "half_boss_codes_swapped", "half boss 1 takes the code after half boss 2's"),
    exception(TowerException::LongFloor, "long_floor", "the floor has 56 spawns"),
};

// Walks the sections with the index the next range has to start at. With 43 spawns and section 1
// counting 3 to 15, its threshold must be 13 and section 2 must start at 16; section 3 must end at
// 42.
void towerCounting(const Check& c, const TowerDef& d) {
    const int count = static_cast<int>(d.spawns.size());
    static constexpr int kFloor[] = {43, 48}, kLongFloor[] = {56};
    // The exception replaces the usual counts and does not add to them: a floor that names it
    // fails with 48 spawns.
    if (d.exceptions.has(TowerException::LongFloor)) mustBeOneOf(c.out, c.at("spawns"), "a long floor's number of spawns", count, kLongFloor);
    else mustBeOneOf(c.out, c.at("spawns"), "a floor's number of spawns", count, kFloor);
    int next = kFirstRegular;
    for (std::size_t i = 0; i < kSections; ++i) {
        const Encounter& s = d.sections[i];
        const std::string key = formatted("sections[{}]", i);
        const std::size_t n = i + 1;
        mustEqual(c.out, c.at(key + ".counted"), formatted("section {}'s counted range's first spawn, the one after section {}'s,", n, i),
                  s.countedLo, next);
        mustEqual(c.out, c.at(key + ".door_threshold"), formatted("section {}'s door threshold, the number of its regular monsters,", n),
                  s.doorThreshold, s.countedHi - s.countedLo + 1);
        // Follows the end the data gives, even if this section failed its check, so the next
        // section is judged against its real neighbour.
        next = s.countedHi + 1;
    }
    mustEqual(c.out, c.at("sections[2].counted"), "section 3's counted range's last spawn, the floor's last,", next - 1, count - 1);
}

// "1 spawn", "2 spawns".
std::string counted(int n, std::string_view what) { return formatted(n == 1 ? "{} {}" : "{} {}s", n, what); }

// Takes the lowest regular code as the base and derives the others from it. With regular codes 100
// to 103, half boss 1 must be 104, half boss 2 105 and the final boss 106; with the swap, half
// boss 1 is 105 and half boss 2 is 104.
void towerCodes(const Check& c, const TowerDef& d) {
    const int count = static_cast<int>(d.spawns.size());
    // A set drops repeats and sorts, so its first and last elements are the lowest and highest
    // codes in use.
    std::set<int> regular;
    for (int i = kFirstRegular; i < count; ++i) regular.insert(d.spawns[i].code);
    const int c0 = regular.empty() ? 0 : *regular.begin();
    // Four distinct codes whose highest is the lowest plus 3 can only be consecutive. The size
    // test comes first, so rbegin() is not read from an empty set.
    c.must(regular.size() == 4 && *regular.rbegin() == c0 + 3, c.at("spawns"), "the regular monsters must take four consecutive codes: found {}",
           joined(regular));
    const bool swapped = d.exceptions.has(TowerException::HalfBossCodesSwapped);
    const int first = c0 + (swapped ? 5 : 4), second = c0 + (swapped ? 4 : 5);
    const auto three = [](int a, int b, int z) { return formatted("{}, {} and {}", a, b, z); };
    c.must(d.spawns[1].code == first && d.spawns[2].code == second && d.spawns[0].code == c0 + 6, c.at("spawns"), "{}{}: found {}",
           swapped ? "half boss 1 must take the code after half boss 2's, and the final boss the next one, "
                   : "half boss 1, half boss 2 and the final boss must take the three codes after the regular ones, ",
           three(first, second, c0 + 6), three(d.spawns[1].code, d.spawns[2].code, d.spawns[0].code));
    // Keeps the sections apart from the spawn count: two such spawns in one section give 2 spawns
    // but 1 section, and the check fails.
    std::set<std::size_t> eliteSections;
    int elites = 0;
    for (std::size_t s = 0; s < kSections; ++s)
        for (int i = d.sections[s].countedLo; i <= d.sections[s].countedHi && i < count; ++i)
            if (d.spawns[i].code == c0 + 3) ++elites, eliteSections.insert(s);
    c.must(elites == 2 && eliteSections.size() == 2, c.at("spawns"),
           "the highest regular code, {}, must stand on two spawns in two different sections: found {} in {}", c0 + 3, counted(elites, "spawn"),
           counted(static_cast<int>(eliteSections.size()), "section"));
}

// Spawn 3's value is first held against the permitted ones, then serves as the measure for the
// other regular monsters, so a floor cannot mix -1 and 150000.
void towerFourths(const Check& c, const TowerDef& d) {
    for (std::size_t i = 0; i < kBosses; ++i)
        mustEqual(c.out, c.spawn(i), formatted("spawn {}'s fourth value, as every boss's,", i), d.spawns[i].fourth, SPAWN_PLAIN);
    const int fourth = d.spawns[kFirstRegular].fourth;
    static constexpr int kRegularFourths[] = {-1, 150000};
    mustBeOneOf(c.out, c.spawn(kFirstRegular), "the regular monsters' fourth value", fourth, kRegularFourths);
    for (std::size_t i = kFirstRegular; i < d.spawns.size(); ++i)
        mustEqual(c.out, c.spawn(i), formatted("spawn {}'s fourth value, spawn {}'s as on every floor,", i, kFirstRegular),
                  d.spawns[i].fourth, fourth);
}

void towerMusicAndWeather(const Check& c, const TowerDef& d) {
    // An unset time attack does not equal the number, so it fails too, and the message then says
    // "none".
    c.must(d.timeAttackMs == kTimeAttackMs, c.at("time_attack"), "a floor must run a boss time attack of {} ms: found {}", kTimeAttackMs,
           d.timeAttackMs ? formatted("{} ms", *d.timeAttackMs) : std::string("none"));
    static constexpr int kStageBgm[] = {2, 6};
    mustBeOneOf(c.out, c.at("bgm"), "a floor's stage BGM", d.look.bgm, kStageBgm);
    mustSpan(c.out, c.at("weather"), "a floor's weather must be element", d.weather, Span{WEATHER_FIRE, WEATHER_EARTH}, "(fire, water or earth)");
}

void towerStart(const Check& c, const TowerDef& d) {
    // The same facing decides in the door and boss checks which way the floor runs: a start facing
    // left lies at the right end.
    c.must(d.bossFacing != d.look.startFacing, c.at("boss_facing"), "the bosses must face opposite to the start, which faces {}: found {}",
           facingText(d.look.startFacing), facingText(d.bossFacing));
    mustHoldPoint(c.r, c.out, d.scroll, "the scroll rectangle", d.look.start, "the start", "start", 0);
}

// Where section i begins: the start, then the far edge of the section before's rectangle.
int sectionFrom(const TowerDef& d, std::size_t i) {
    // Section 1 has no rectangle before it. For the others the far edge depends on the direction
    // of travel: heading left, section 2 begins at x1 of section 1's rectangle; heading right, at
    // x2.
    if (i == 0) return d.look.start.x;
    const Rect& t = d.sections[i - 1].trigger;
    return d.look.startFacing == DIR_LEFT ? t.x1 : t.x2;
}

void towerDoors(const Check& c, const TowerDef& d) {
    const bool startRight = d.look.startFacing == DIR_LEFT;
    // Multiplying by the sign makes distances along the way positive in both directions, so one
    // comparison serves floors that run left and floors that run right.
    const int sign = startRight ? -1 : 1;
    for (std::size_t i = 0; i < kSections; ++i) {
        const Encounter& sec = d.sections[i];
        const DoorForm* door = doorFormOf(c.r, c.out, d, kRules[i].doorScene);
        // Without a door form there is no focus to measure from, so this section's monsters are
        // not checked either; the loop goes on with the next section.
        if (!door) continue;
        const std::size_t n = i + 1;
        // The gap between the door focus and the rectangle's near edge. Heading left, with x2 at
        // 1000 and the focus at 1080, it is 80, inside the 58 to 132 kFamily sets; a focus within
        // the rectangle gives a negative number.
        const int beyond = startRight ? door->focus.x - sec.trigger.x2 : sec.trigger.x1 - door->focus.x;
        mustSpan(c.out, sceneValueAt(c.r, d, kRules[i].doorScene, "focus", Op::SetFocus2), "the door focus point must lie", beyond, *c.f.limits.doorBeyond,
                 formatted("px outside section {}'s rectangle, on the start side", n));
        const int from = sectionFrom(d, i);
        // The second bound keeps a range that runs past the last spawn from reading beyond the
        // vector.
        for (int k = sec.countedLo; k <= sec.countedHi && k < static_cast<int>(d.spawns.size()); ++k) {
            const Spawn& m = d.spawns[k];
            // Both comparisons are strict: a monster exactly at the section's beginning or at the
            // door's x fails. Heading left from 2000 to a door at 1080, x must lie between 1081
            // and 1999.
            c.must(sign * (m.x - from) > 0 && sign * (door->focus.x - m.x) > 0 && inside(d.scroll, m.pos()), c.spawn(k),
                   "spawn {} must stand inside section {}, from x {} to its door at x {}, and inside the scroll rectangle {}: found {}", k, n, from,
                   door->focus.x, d.scroll, m.pos());
        }
    }
}

void towerBosses(const Check& c, const TowerDef& d) {
    const bool startRight = d.look.startFacing == DIR_LEFT;
    for (std::size_t i = 0; i < kSections; ++i) {
        const SectionRule& rule = kRules[i];
        const Rect& trig = d.sections[i].trigger;
        const Spawn& boss = d.spawns[rule.boss];
        const Place bossAt = c.spawn(rule.boss);
        // This and the scroll check need only the spawn, so they run before the scene is looked up
        // and still apply when no boss form comes back.
        bossInsideTrigger(c.out, bossAt, boss.x, trig);
        mustHoldPoint(c.out, bossAt, d.scroll, "the scroll rectangle", boss.pos(), formatted("section {}'s boss", i + 1));
        const BossForm* b = bossFormOf(c.r, c.out, d, rule.bossScene, rule.door, rule.boss);
        if (!b) continue;
        const BossSceneAt at = bossSceneAt(c.r, d, rule.bossScene);
        bossSceneSet(c.out, at, *b, c.f.bossScene, standOf(c.f.limits, boss.pos(), startRight, trig, "a floor"));
        c.must(b->playersFacing == d.look.startFacing, at.players, "the players must face as the start does, {}: {} turns them {}",
               facingText(d.look.startFacing), rule.bossScene, facingText(b->playersFacing));
    }
}

// Each function stands beside the text that states its rule. The texts repeat numbers such as 43,
// 48, 56 and 300000 by hand, so a changed check needs its text changed with it.
constexpr Relation<TowerDef> kRelations[] = {
    {towerCounting,
     "a floor has 43 or 48 spawns (a long floor 56); the sections' counted ranges follow one another from spawn 3 to the last, "
     "each door threshold the number of its monsters"},
    {towerCodes,
     "four consecutive regular codes, then half boss 1, half boss 2 and the final boss; the highest regular code on two spawns of two sections"},
    {towerFourths, "the bosses take the fourth value -1, the regular monsters one value, -1 or 150000"},
    {towerMusicAndWeather, "a boss time attack of 300000 ms, stage BGM 2 or 6, weather element 0 to 2"},
    {towerStart, "the bosses face opposite to the start; the scroll rectangle holds the start"},
    {towerDoors,
     "each door focus lies {door_beyond} outside its section's rectangle on the start side; each section's monsters stand between where it "
     "begins and its door"},
    {towerBosses,
     "each boss stands inside its rectangle and the scroll rectangle; its scene plays effect 2 {effect2_off_boss} of the boss, the focus "
     "{focus_above} straight above it, and places the players {players_off_boss_y} of the boss's y inside the rectangle, {players_distance} "
     "from the boss on the start's side, facing it as the start faces; no weather, no arena scroll"},
};

// The limits are the measured bounds the checks read through c.f: towerDoors takes doorBeyond, and
// towerBosses passes the whole set to standOf. doorBeyond is dereferenced there without a test, so
// it has to stay set.
constexpr FamilyOf<TowerDef> kFamily{
    .row = {.name = "tower",
            .meaning = "a floor of three counted sections under a boss time attack",
            .limits = {.doorBeyond = Span{58, 132}, .focusAbove = Span{170, 234}, .effect2OffBoss = 0, .playersDistance = Span{254, 437}, .playersOffBossY = 0},
            .exceptions = kExceptionList,
            .bossScene = {.insideTrigger = true}},
    .relations = kRelations,
};
constexpr const FamilyOf<TowerDef>* kFamilies[] = {&kFamily};
static_assert(kFamily.boundsSet());

class Tower {
public:
    static constexpr HeadOf<TowerDef, TowerState> kHead{.name = "tower", .keys = kKeys, .families = kFamilies};

    // The order matters: the look comes before the sections because a half boss's deathBgm copies
    // its BGM, and the spawns come first because their last index is passed to readCounting.
    void parse(const Reader& r, const toml::table& t, TowerDef* d) const {
        d->look = readLook(r);
        d->bossFacing = r.facing(t, keys::kBossFacing);
        d->weather = r.integer(t, kWeather);
        d->spawns = readSpawns(r, t, keys::kSpawns);
        // Needs at least four spawns: the relations index spawns 0 to 3 directly.
        if (d->spawns.size() <= kBosses) r.problem(&r.need(t, keys::kSpawns), "a floor has its three bosses and its regular monsters");
        const int last = static_cast<int>(d->spawns.size()) - 1;
        d->scroll = r.rect(t, keys::kScroll);
        const auto& secs = r.array(t, kSectionsKey);
        if (secs.size() != kSections && !Reader::standIn(secs)) r.problem(&secs, formatted("a floor has three [[sections]], section 1 first: found {}", secs.size()));
        // Bounded on both sides: with two tables section 3 keeps its defaults, and a fourth table
        // is not read.
        for (std::size_t i = 0; i < kSections && i < secs.size(); ++i) {
            const auto& s = r.table(*secs.get(i), "section");
            r.onlyKeys(s, kSectionFields);
            const SectionRule& rule = kRules[i];
            Encounter& e = d->sections[i];
            readCounting(r, s, last, e);
            // One index for both, so a boss's HP bar slot always equals its spawn index: 1, 2,
            // then 0.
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
        d->exceptions = readExceptions(r, t, keys::kExceptions, kFamily.row);
    }

    // Lists the door scenes, then the boss scenes, six names in all. They come from kRules alone,
    // so the definition is not consulted.
    std::vector<std::string> startedScenes(const TowerDef&) const {
        std::vector<std::string> out;
        for (const auto& s : kRules) out.emplace_back(s.doorScene);
        for (const auto& s : kRules) out.emplace_back(s.bossScene);
        return out;
    }

    // The final boss is named to the script by its code, not by its index 0.
    EntryResult Load(const TowerDef& d, const Choice&, TowerState&, Host& h, double) const {
        emitLook(d.look, d.name, h.script);
        emitSpawns(d.spawns, h.script);
        h.script.SetFinalBoss(d.spawns[0].code);
        return 0;
    }

    EntryResult Load2(const TowerDef& d, const Choice&, TowerState&, Host& h, double) const {
        const Rect& s = d.scroll;
        h.script.SetScrollRect(s.x1, s.y1, s.x2, s.y2);
        // Only a count is passed on, so holding and turning the right monsters depends on the
        // bosses being the first three spawns.
        holdBosses(h.script, kBosses);
        faceBosses(h.script, kBosses, d.bossFacing);
        h.script.WeatherEffect(d.weather, 0);
        return 0;
    }

    // Carries the fight forward by dt; what it changes in st is what EventCall works on next.
    EntryResult Update(const TowerDef& d, const Choice&, TowerState& st, Host& h, double dt) const {
        encounterTick(d.sections, st, h, dt);
        return 0;
    }

    // Only the event and parm1 are used; the other two numbers are ignored.
    EntryResult EventCall(const TowerDef& d, const Choice&, TowerState& st, Host& h, std::int64_t event, std::int64_t,
                          std::int64_t parm1, std::int64_t) const {
        encounterEvent(d.sections, st, h, event, parm1);
        return 0;
    }

};


}  // namespace


const Template& towerTemplate() {
    static const TemplateOf<Tower> t;
    return t;
}

}  // namespace ss
