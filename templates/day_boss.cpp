// The single-boss stage whose map and monsters follow the day code. The day code modulo 3
// (floored) picks one of the stage's map variants, each with its own look, rectangles, music,
// scenes and chests; the exact day code picks the monster set. A stage with a fixed map has one
// variant and one monster set and never reads the day code.
#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "stage/names.hpp"
#include "templates/common.hpp"
#include "templates/relations.hpp"
#include "templates/templates.hpp"

namespace ss {
namespace {

// Three times kVariants, so the modulo gives each map variant three day codes: 0, 3 and 6 fall on
// A, 1, 4 and 7 on B, 2, 5 and 8 on C.
constexpr int kDays = 9;
constexpr int kVariants = 3;
constexpr int kSlots = 6;
// An index into slotCodes, and the last of the kSlots slots. It must stay below kSlots, because
// readSet reads slotCodes at this position.
constexpr int kSecondSpecialSlot = 5;

// One map variant as the stage file gives it. The per-spawn lists run in step: positions[i] and
// slots[i] belong to spawn i + 1, because spawn 0 is the boss. rareSpawns holds spawn numbers
// instead, so 1 there means positions[0].
struct DayVariant {
    Look look;                  // the head of Load on this variant
    Pos boss;                   // where spawn 0, the final boss, stands
    int bossFacing = DIR_LEFT;  // the way the held boss faces from Load2 on
    Rect scroll;                // the scroll rectangle Load2 sets
    // Counted range, door threshold, boss trigger, music and scenes of the variant's boss.
    Encounters<1> bosses;
    std::vector<Pos> positions;  // regular monsters, spawns 1..N
    std::vector<Spawn> chests;   // created after the monster set
    std::vector<int> slots;      // code slot of each regular spawn, where the stage has slots
    std::vector<int> rareSpawns;   // regular spawns taking the rare codes, where a set names none of its own
};

// One monster set, resolved against its map variant when it is read, so Load only walks spawns.
// The vector index in spawns is the spawn index: spawns[0] is the boss and spawns[i] takes
// regularCodes[i - 1]. The remaining lists are kept for the relations, which judge how the codes
// were chosen.
struct MonsterSet {
    int day = -1;      // -1 on a fixed map
    int variant = 0;   // the map variant it stands on, 0 for A
    int bossCode = 0;  // the final boss's monster code
    std::vector<Spawn> spawns;       // boss first, then the regular monsters
    std::vector<int> regularCodes;   // the code of each regular spawn, spawn 1 first, slots and overrides applied
    std::vector<int> rareSpawns;     // the regular spawns that take the rare codes: the set's own, else the variant's
    std::vector<int> slotCodes;      // the six code slots' codes, where the set gives them by slot
    std::vector<int> secondSpecial;  // the regular spawns that take slot 5's code
};

// The definition parse fills and the entry points read. The Choice handed to those entry points
// indexes variants and monsterSets. The inherited encounters are made from the bosses inside
// variants, so variants must not grow or be reordered after parse has built them.
struct DayBossDef : StageDef {
    bool byDay = true;                // the day code picks variant and set; false: one of each, whatever the day
    bool dirFirst = false;            // Load names the script directory and location before it loads the map
    bool finalBossAfterBoss = false;  // Script.SetFinalBoss right after the boss's creation, not after every spawn
    bool loadReturnsNothing = false;  // Load returns nothing instead of 0
    int regularFourth = -1;           // the fourth Script.CreateMon value of every regular spawn
    std::vector<DayVariant> variants;     // A, B and C by the day code modulo 3, or the one fixed map
    std::vector<MonsterSet> monsterSets;  // one per day code 0 to 8, or the one of a fixed map

    // A variant holds exactly one encounter, at position 0. The caller must pass an index below
    // variants.size(), as nothing here checks it.
    const Encounter& boss(std::size_t v) const { return variants[v].bosses[0]; }
};

// The state for one encounter, whichever variant is played. TemplateOf constructs it inside the
// instance's own storage, which is why its size is asserted below.
struct DayBossState : EncounterState<1> {};
static_assert(kFitsInstance<DayBossState>);

constexpr Key kBossSpot{.name = "boss", .type = KeyType::Tuple, .meaning = "where spawn 0, the final boss, stands", .fields = shape::kPos};
constexpr Key kDoorScene{.name = "door_scene", .type = KeyType::String, .meaning = "the scene the door opening starts"};
constexpr Key kBossScene{.name = "boss_scene", .type = KeyType::String, .meaning = "the scene the boss trigger starts"};
// The bounds here are the wide coordinate limits and do not describe valid spawn indexes. readRows
// does the real check, against the spawn the row must start from.
constexpr Key kRowFirst{.name = "first", .type = KeyType::Integer, .meaning = "the row's first spawn index", .lo = kCoordMin, .hi = kCoordMax};
constexpr Key kRowLast{.name = "last", .type = KeyType::Integer, .meaning = "the row's last spawn index", .lo = kCoordMin, .hi = kCoordMax};
constexpr const Key* kRowRangeFields[] = {&kRowFirst, &kRowLast};
constexpr Key kRowSpawns{.name = "spawns", .type = KeyType::Tuple,
                         .meaning = "the spawn indexes of the row, running on from the previous row's", .fields = kRowRangeFields};
constexpr Key kRowY{.name = "y", .type = KeyType::Integer, .meaning = "the y of every spawn of the row", .lo = kCoordMin, .hi = kCoordMax};
constexpr Key kRowX{.name = "x", .type = KeyType::Integer, .meaning = "the x of the row's first spawn", .lo = kCoordMin, .hi = kCoordMax,
                    .presence = Presence::Optional, .absent = "xs is given"};
// A negative step runs the row leftwards: x 1000 with step -50 places spawns at 1000, 950 and 900.
constexpr Key kRowStep{.name = "step", .type = KeyType::Integer, .meaning = "how far each further spawn stands from the one before",
                       .lo = -100000, .hi = 100000, .presence = Presence::Optional, .absent = "a row of one spawn"};
constexpr Key kRowXsElement{.name = "x", .type = KeyType::Integer, .meaning = "map x", .lo = kCoordMin, .hi = kCoordMax};
// Both this key and x are optional to the reader. That a row gives one of them and not both is
// enforced in readRows.
constexpr Key kRowXs{.name = "xs", .type = KeyType::List, .meaning = "one x per spawn of the row, in place of x and step",
                     .presence = Presence::Optional, .absent = "x (and step) are given", .element = &kRowXsElement};
constexpr const Key* kRowFields[] = {&kRowSpawns, &kRowY, &kRowX, &kRowStep, &kRowXs};
constexpr Key kRows{.name = "rows", .type = KeyType::TableList,
                    .meaning = "the regular monsters (spawns 1..N) in rows at one y: equally spaced, one spawn, or x by x", .fields = kRowFields};
constexpr Key kChests{.name = "chests", .type = KeyType::List, .meaning = "treasure chests created after the monster set",
                      .presence = Presence::Optional, .absent = "no chests", .element = &keys::kSpawn};
constexpr Key kSlot{.name = "code slot", .type = KeyType::Integer, .meaning = "which of a monster set's slot_codes the spawn takes",
                    .lo = 0, .hi = kSlots - 1};
constexpr Key kSlotsKey{.name = "slots", .type = KeyType::List, .meaning = "the code slot of each regular spawn, spawn 1 first",
                        .presence = Presence::Optional, .absent = "the monster sets give codes one by one", .element = &kSlot};
// The limit of 200 holds for any stage; readIndexList is given the variant's real number of
// regular spawns and narrows the range to that. rare_spawns and second_special share this element
// key.
constexpr Key kRareSpawn{.name = "spawn index", .type = KeyType::Integer, .meaning = "a regular spawn, each once", .lo = 1, .hi = 200};
constexpr Key kRareSpawns{.name = "rare_spawns", .type = KeyType::List, .meaning = "the regular spawns that take the rare codes",
                          .presence = Presence::Optional, .absent = "none (in a monster set: the map variant's)", .element = &kRareSpawn};
constexpr const Key* kVariantFields[] = {&keys::kMap,     &keys::kStart,        &keys::kLayers,      &keys::kColors,  &keys::kBgm,
                                         &kBossSpot,      &keys::kBossFacing,   &keys::kScroll,      &keys::kBossTrigger, &keys::kBossBgm,
                                         &keys::kBossDeathBgm, &keys::kCounted, &keys::kDoorThreshold, &kDoorScene,  &kBossScene,
                                         &kRows,          &kChests,             &kSlotsKey,          &kRareSpawns};
constexpr Key kVariantsKey{.name = "variants", .type = KeyType::TableList,
                        .meaning = "the map variants ([[variants]]): three (A, B, C) by the day code modulo 3, or one on a fixed map",
                        .fields = kVariantFields};

// Optional here because a fixed map must leave it out. For a stage dispatched by day, readSet
// reports its absence.
constexpr Key kDay{.name = "day", .type = KeyType::Integer, .meaning = "the day code that selects this monster set", .lo = 0,
                   .hi = kDays - 1, .presence = Presence::Optional, .absent = "on a fixed map, where it must be absent"};
constexpr Key kSetVariant{.name = "variant", .type = KeyType::Integer, .meaning = "the map variant the set stands on, 0 for A",
                          .lo = 0, .hi = kVariants - 1};
constexpr Key kSetBoss{.name = "boss", .type = KeyType::Integer, .meaning = "the final boss's monster code", .lo = 0, .hi = kCodeMax};
constexpr Key kCodes{.name = "codes", .type = KeyType::List, .meaning = "one monster code per regular spawn, spawn 1 first",
                     .presence = Presence::Optional, .absent = "slot_codes is given", .element = &keys::kMonsterCode};
constexpr Key kSlotCodes{.name = "slot_codes", .type = KeyType::List,
                         .meaning = "the monster codes of the six code slots of the variant's slots; slot 5 the second special",
                         .presence = Presence::Optional, .absent = "codes is given", .element = &keys::kMonsterCode};
constexpr Key kSecondSpecial{.name = "second_special", .type = KeyType::List, .meaning = "the regular spawns that take slot 5's code",
                             .presence = Presence::Optional, .absent = "none", .element = &kRareSpawn};
constexpr Key kOverrideSpawn{.name = "spawn", .type = KeyType::Integer, .meaning = "a regular spawn", .lo = 1, .hi = 200};
constexpr const Key* kOverrideFields[] = {&kOverrideSpawn, &keys::kMonsterCode};
constexpr Key kOverride{.name = "override", .type = KeyType::Tuple, .meaning = "a spawn whose code differs from its slot's",
                        .fields = kOverrideFields};
// Applied after the slots and the second special, so an override has the last word on a spawn's
// code. readSet accepts overrides beside plain codes too.
constexpr Key kOverrides{.name = "overrides", .type = KeyType::List, .meaning = "codes given spawn by spawn, over the slots' codes",
                         .presence = Presence::Optional, .absent = "none", .element = &kOverride};
constexpr const Key* kSetFields[] = {&kDay, &kSetVariant, &kSetBoss, &kCodes, &kSlotCodes, &kSecondSpecial, &kOverrides, &kRareSpawns};
constexpr Key kDaysKey{.name = "days", .type = KeyType::TableList,
                       .meaning = "the monster sets ([[days]]): one per day code 0 to 8, or one on a fixed map", .fields = kSetFields};

// The order of the entries matters: parse compares the position of the chosen entry, and 0 means
// dispatch by day. The load-order and final-boss choices below work the same way, with position 1
// switching their flag on.
constexpr Named kDispatchChoices[] = {{"day", "map variant by the day code modulo 3, monster set by the exact day code"},
                                      {"fixed", "one map variant and one monster set, whatever the day code"}};
constexpr Key kDispatch{.name = "dispatch", .type = KeyType::Choice, .meaning = "what selects the map and the monsters",
                        .choices = kDispatchChoices};
constexpr Named kLoadOrderChoices[] = {{"map_first", "Load begins with Script.LoadMap"},
                                       {"dir_first", "Load names the script directory and location first, then loads the map"}};
constexpr Key kLoadOrder{.name = "load_order", .type = KeyType::Choice, .meaning = "the order of Load's first calls",
                         .choices = kLoadOrderChoices};
constexpr Named kFinalBossChoices[] = {{"last", "Script.SetFinalBoss after every spawn"},
                                       {"after_boss", "Script.SetFinalBoss right after the boss's Script.CreateMon"}};
constexpr Key kFinalBossKey{.name = "final_boss", .type = KeyType::Choice, .meaning = "where Load names the final boss",
                         .choices = kFinalBossChoices};
constexpr Named kLoadResultChoices[] = {{"none", "Load returns nothing"}};
constexpr Key kLoadResult{.name = "load_result", .type = KeyType::Choice, .meaning = "what Load returns",
                          .presence = Presence::Optional, .absent = "Load returns 0", .choices = kLoadResultChoices};
constexpr Key kRegularFourth{.name = "regular_fourth", .type = KeyType::Integer,
                             .meaning = "the fourth Script.CreateMon value of every regular spawn (the host's meaning)", .lo = -1,
                             .hi = 10'000'000};
constexpr Key kTriggerNeedsDoor{.name = "boss_trigger_needs_door", .type = KeyType::Boolean,
                                .meaning = "false: the boss trigger starts the boss scene without waiting for the door",
                                .presence = Presence::Default, .fallback = 1};
// Neither kSameScenesAsKey nor kLikeKey is listed, so readLink finds no match in this table and
// leaves both links of a stage empty. A key added to the constants above must also be added here
// before a stage file may use it.
constexpr const Key* kKeys[] = {&kTemplateKey, &kScenesKey, &kTimeAttackKey, &kDispatch,         &kLoadOrder, &kFinalBossKey,
                                &kLoadResult,  &kRegularFourth, &kTriggerNeedsDoor, &kVariantsKey, &kDaysKey};

// Reads spawn numbers from 1 to hi inclusive, in file order. A repeated number is reported and
// kept once: [3, 5, 3] gives 3 and 5 with one problem. Callers subtract 1 from the results to
// index their lists, so nothing outside the range may get through.
std::vector<int> readIndexList(const Reader& r, const toml::table& t, const Key& key, int hi) {
    std::vector<int> out;
    for (const auto& n : r.array(t, key)) {
        const std::size_t before = r.problems().size();
        const int i = r.integer(n, key.name, 1, hi);
        // An index out of range is reported once, and never indexes the spawns.
        if (r.problems().size() != before) {
            r.leftOut();
            continue;
        }
        if (std::find(out.begin(), out.end(), i) != out.end())
            r.problem(&n, formatted("{}: spawn {} given twice", key.name, i));
        else out.push_back(i);
    }
    return out;
}

std::string sceneName(const Reader& r, const toml::table& t, const Key& key) {
    std::string s = r.string(t, key);
    // An empty string passes through without a report here. A name with other characters is
    // reported and then cleared, so the rejected text does not travel on into the definition.
    if (!s.empty() && !validSceneName(s)) {
        r.problem(&r.need(t, key), formatted("scene name '{}' must be letters, digits and '_'", s));
        s.clear();
    }
    return s;
}

// Rows of regular monsters at one y, spawn-index ranges in order from spawn 1: equally spaced
// (x and step), one spawn (x alone), or x values listed one by one (xs).
std::vector<Pos> readRows(const Reader& r, const toml::table& t) {
    std::vector<Pos> out;
    const auto& rows = r.array(t, kRows);
    for (const auto& n : rows) {
        const auto& row = r.table(n, "row");
        if (Reader::standIn(row)) continue;
        r.onlyKeys(row, kRowFields);
        const std::size_t before = r.problems().size();
        const auto range = r.ints(row, kRowSpawns);
        // The spawn index this row must start from. After rows [1, 4] and [5, 9] nine positions
        // are placed, so the next row must start at 10.
        const int first = static_cast<int>(out.size()) + 1;
        // Judged only if both numbers were read without a problem. A row of one spawn is written
        // [10, 10]. The count below is capped at 201, one more than the limit, so a range such as
        // [1, 100000] still trips the limit check at the end of the loop without building a huge
        // list.
        if (r.problems().size() == before && (range[0] != first || range[1] < range[0]))
            r.problem(&r.need(row, kRowSpawns), formatted("rows must run on from spawn {} without gaps", first));
        // A row out of place still places its spawns, so the rows after it are judged on their own.
        const int count = r.problems().size() == before || range[1] >= range[0] ? std::min(range[1] - range[0] + 1, 201) : 0;
        const int y = r.integer(row, kRowY);
        if (r.has(row, kRowXs)) {
            if (r.has(row, kRowX) || r.has(row, kRowStep)) r.problem(&n, "a row gives either xs or x (and step)");
            const auto& xs = r.array(row, kRowXs);
            // A wrong number of x values is reported, but the row still places exactly count
            // spawns, so later rows keep their indexes. Missing values become 0 and surplus ones
            // are ignored: spawns [1, 3] with xs [100, 200] gives x 100, 200 and 0.
            if (static_cast<int>(xs.size()) != count && count > 0) r.problem(&xs, "xs must hold one x per spawn of the row");
            for (int k = 0; k < count; ++k)
                out.push_back({k < static_cast<int>(xs.size()) ? r.integer(*xs.get(static_cast<std::size_t>(k)), "x", kCoordMin, kCoordMax) : 0, y});
        } else {
            const int x = r.integer(row, kRowX);
            // The key is optional because xs can replace it, so its absence has to be reported
            // here, where xs is known to be missing.
            if (!r.has(row, kRowX)) r.problem(&row, "missing key 'x'");
            const auto step = r.optInteger(row, kRowStep);
            if (!r.has(row, kRowStep) && count > 1) r.problem(&n, "a row of more than one spawn needs a step");
            // Spawns [5, 7] with x 100 and step 50 stand at 100, 150 and 200. Without a step they
            // share one x, which is right for a single spawn and was reported above for more.
            for (int k = 0; k < count; ++k) out.push_back({x + k * step.value_or(0), y});
        }
        // Refused, they place nothing: what is counted against them is not judged again.
        if (out.size() > 200) {
            r.problem(&n, formatted("more than 200 regular monsters: the rows reach spawn {}", range[1]));
            out.clear();
            return out;
        }
    }
    // Rows were given but placed nothing, so the complaint about a variant without monsters is
    // kept for a list that is really empty.
    if (out.empty() && !rows.empty()) return out;
    if (out.empty() && !Reader::standIn(rows)) r.problem(&rows, "a map variant places at least one regular monster");
    return out;
}

// Reads one [[variants]] table. The rows come before slots and rare_spawns, because both are
// measured against the number of regular monsters the rows placed. The trigger's door condition is
// not read here; parse sets it afterwards from a stage-wide key.
DayVariant readVariant(const Reader& r, const toml::table& t) {
    r.onlyKeys(t, kVariantFields);
    DayVariant v;
    v.look = readLook(r, t);
    v.boss = r.pos(t, kBossSpot);
    v.bossFacing = r.facing(t, keys::kBossFacing);
    v.scroll = r.rect(t, keys::kScroll);
    v.positions = readRows(r, t);
    const int n = static_cast<int>(v.positions.size());
    Encounter& f = v.bosses[0];
    // The counted range is held only to the general spawn limit at this point. That it covers
    // exactly this variant's monsters is judged later, in variantCounting, once the definition is
    // complete.
    readCounting(r, t, kMaxSpawns, f);
    f.bossBgm = readBgm(r, t, keys::kBossBgm);
    f.deathBgm = readBgm(r, t, keys::kBossDeathBgm);
    f.doorScene = sceneName(r, t, kDoorScene);
    f.bossScene = sceneName(r, t, kBossScene);
    v.chests = readSpawns(r, t, kChests);
    if (r.has(t, kSlotsKey)) {
        const auto& a = r.array(t, kSlotsKey);
        // Slots of the wrong count read as slot 0 each, so the monster sets still read; against
        // rows already reported as placing nothing, the count is not reported again.
        if (static_cast<int>(a.size()) != n && n > 0)
            r.problem(&a, formatted("slots must give one code slot per regular monster ({}): found {}", n, a.size()));
        for (int i = 0; i < n; ++i)
            v.slots.push_back(i < static_cast<int>(a.size()) ? r.integer(*a.get(static_cast<std::size_t>(i)), kSlot.name, 0, kSlots - 1) : 0);
    }
    // With no regular monsters the allowed range would be 1 to 0 and refuse every entry, so the
    // list is left unread.
    if (n > 0) v.rareSpawns = readIndexList(r, t, kRareSpawns, n);
    return v;
}

// Builds one monster set and resolves its codes in a fixed order: codes or slot codes first, then
// the second special, then overrides. It relies on byDay, regularFourth and variants of d being
// filled already, so parse must read those first.
MonsterSet readSet(const Reader& r, const toml::table& t, const DayBossDef& d) {
    r.onlyKeys(t, kSetFields);
    MonsterSet m;
    if (d.byDay) {
        m.day = r.integer(t, kDay);
        if (!r.has(t, kDay)) r.problem(&t, "missing key 'day'");
    } else if (r.has(t, kDay)) {
        r.problem(&r.need(t, kDay), "a stage on a fixed map has one monster set for every day code");
    }
    // Without a variant there is nothing to index. The set goes back with no spawns at all, not
    // even the boss.
    if (d.variants.empty()) return m;
    // The upper bound is the number of variants actually read, not kVariants, because the value
    // indexes d.variants on the next line. With two variants read, 2 is refused.
    m.variant = r.integer(r.need(t, kSetVariant), kSetVariant.name, 0, static_cast<long long>(d.variants.size()) - 1);
    const DayVariant& v = d.variants[m.variant];
    const int n = static_cast<int>(v.positions.size());
    m.bossCode = r.integer(t, kSetBoss);
    // A variant without regular monsters is reported at its rows; its sets name spawns that do
    // not stand, so they are not judged against it.
    if (n == 0) {
        m.spawns.push_back({m.bossCode, v.boss.x, v.boss.y, SPAWN_PLAIN});
        return m;
    }
    // The two tests are equal when both keys are given and when neither is, so one comparison
    // catches both mistakes. If both are given, codes is the one that gets read.
    if (r.has(t, kCodes) == r.has(t, kSlotCodes)) r.problem(&t, "a monster set gives either codes or slot_codes");
    if (r.has(t, kCodes)) {
        const auto& a = r.array(t, kCodes);
        if (static_cast<int>(a.size()) != n) r.problem(&a, formatted("codes must give one code per regular monster ({}): found {}", n, a.size()));
        for (const auto& c : a) m.regularCodes.push_back(r.integer(c, keys::kMonsterCode.name, 0, kCodeMax));
        if (r.has(t, kSecondSpecial)) r.problem(&r.need(t, kSecondSpecial), "second_special goes with slot_codes");
    } else if (r.has(t, kSlotCodes)) {
        const auto& a = r.array(t, kSlotCodes);
        if (v.slots.empty()) r.problem(&a, "slot_codes needs the map variant's slots");
        else if (a.size() != kSlots)
            r.problem(&a, formatted("slot_codes gives the codes of the {} code slots", kSlots));
        for (const auto& c : a) m.slotCodes.push_back(r.integer(c, keys::kMonsterCode.name, 0, kCodeMax));
        // Brings the list to six entries, missing ones as 0, so any slot number from 0 to 5 can
        // index it whatever length the file gave.
        m.slotCodes.resize(kSlots);
        // With slot_codes [11, 12, 13, 14, 15, 16] and slots [0, 2, 5], spawns 1 to 3 take codes
        // 11, 13 and 16.
        for (int s : v.slots) m.regularCodes.push_back(m.slotCodes[s]);
        // Must come before the second special is applied. If the variant has no slots the list is
        // still empty here, and the writes below need n entries to land in.
        m.regularCodes.resize(static_cast<std::size_t>(n));
        m.secondSpecial = readIndexList(r, t, kSecondSpecial, n);
        // Spawn numbers start at 1 and the list at 0, so spawn 3 changes regularCodes[2]. This
        // replaces whatever code the spawn's own slot gave.
        for (int i : m.secondSpecial) m.regularCodes[i - 1] = m.slotCodes[kSecondSpecialSlot];
    }
    // Codes of the wrong count are reported above; the set still reads spawn by spawn.
    m.regularCodes.resize(static_cast<std::size_t>(n));
    for (const auto& o : r.array(t, kOverrides)) {
        const auto& pair = r.array(o, kOverride.name);
        if (Reader::standIn(pair)) continue;
        if (pair.size() != 2) {
            r.problem(&o, "an override is [spawn, code]");
            continue;
        }
        // The range 1 to n keeps the index below inside regularCodes. If two overrides name the
        // same spawn, the later one stands; no problem is raised for that here.
        const int i = r.integer(*pair.get(0), kOverrideSpawn.name, 1, n);
        m.regularCodes[i - 1] = r.integer(*pair.get(1), keys::kMonsterCode.name, 0, kCodeMax);
    }
    // A set that gives the key replaces the variant's list outright; the two are not merged.
    m.rareSpawns = r.has(t, kRareSpawns) ? readIndexList(r, t, kRareSpawns, n) : v.rareSpawns;
    m.spawns.push_back({m.bossCode, v.boss.x, v.boss.y, SPAWN_PLAIN});
    // Appended after the boss in position order, so regular monster i lands at spawns[i + 1]. Load
    // creates them in this order, and the spawn numbers in the counted range and the rare lists
    // depend on it.
    for (int i = 0; i < n; ++i) {
        const Pos p = v.positions[i];
        m.spawns.push_back({m.regularCodes[i], p.x, p.y, d.regularFourth});
    }
    return m;
}

// Where a variant's problems are reported, and how its reports name it.
struct VariantAt {
    // A reference into the definition, so a VariantAt must not outlive it. eachVariant makes one
    // as a temporary for a single call of fn.
    const DayVariant& v;
    std::string at;   // "variants[i]"
    std::string tag;  // "map variant A: ", or nothing on a fixed map
    // For the second variant and "rows" this gives the path "variants[1].rows".
    Place key(const Reader& r, std::string_view k) const { return keyAt(r, at + "." + std::string(k)); }
};

// Calls fn once per variant in index order. Index 1 of a day-dispatched stage arrives as
// "variants[1]" with the tag "map variant B: "; on a fixed map the tag is empty. A return inside
// fn ends the work on that variant alone, and the next one is still checked.
template <class Fn>
void eachVariant(const DayBossDef& d, Fn fn) {
    for (std::size_t i = 0; i < d.variants.size(); ++i)
        fn(VariantAt{d.variants[i], formatted("variants[{}]", i),
                     d.byDay ? formatted("map variant {}: ", std::string(1, static_cast<char>('A' + i))) : std::string()});
}

// A report on a variant names it first.
bool mustIn(Problems& out, const VariantAt& w, bool ok, const Place& at, const std::string& message) {
    // The message goes in as a value and not as part of the pattern, so braces it contains are not
    // filled a second time.
    return must(out, ok, at, formatted("{}{}", w.tag, message));
}

// Uses the table parse built, where an entry is a position in monsterSets. Position 0 is therefore
// a real set, and a negative entry means the day has none.
void dayCoverage(const Check& c, const DayBossDef& d) {
    if (!d.byDay) return;
    for (int day = 0; day < kDays; ++day)
        c.must(d.sets.ofDay[day] >= 0, c.at("days"), "every day code 0 to 8 must have a monster set: day code {} has none",
               day);
}

void variantCounting(const Check& c, const DayBossDef& d) {
    eachVariant(d, [&](const VariantAt& w) {
        const Encounter& f = w.v.bosses[0];
        const int n = static_cast<int>(w.v.positions.size());
        // The shared checks know nothing of variants, so their reports are gathered in a list of
        // their own, given the variant's tag and then moved to the common list.
        Problems mine;
        // With 40 regular monsters the counted range has to cover spawns 1 to 40 and the door
        // threshold has to be 40. Spawn 0, the boss, is not part of the count.
        countedCovers(mine, w.key(c.r, "counted"), f, 1, n);
        doorThresholdEquals(mine, w.key(c.r, "door_threshold"), f, n);
        bossInsideTrigger(mine, w.key(c.r, "boss"), w.v.boss.x, f.trigger);
        for (auto& p : mine) p.message = w.tag + p.message;
        c.out.insert(c.out.end(), mine.begin(), mine.end());
    });
}

void variantScroll(const Check& c, const DayBossDef& d) {
    eachVariant(d, [&](const VariantAt& w) {
        const DayVariant& v = w.v;
        const std::string area = "the scroll rectangle";
        mustHoldPoint(c.r, c.out, v.scroll, area, v.look.start, formatted("{}the start", w.tag), formatted("{}.start", w.at), 0);
        mustHoldPoint(c.out, w.key(c.r, "boss"), v.scroll, area, v.boss, formatted("{}the boss spot", w.tag));
        for (std::size_t i = 0; i < v.positions.size(); ++i)
            mustHoldPoint(c.out, w.key(c.r, "rows"), v.scroll, area, v.positions[i], formatted("{}spawn {}", w.tag, i + 1));
        for (std::size_t i = 0; i < v.chests.size(); ++i) {
            // Chests are reported entry by entry, while the regular spawns above share the place
            // of the whole rows key, since one row can stand for many spawns.
            const Place chestAt = w.key(c.r, formatted("chests[{}]", i));
            mustHoldPoint(c.out, chestAt, v.scroll, area, v.chests[i].pos(), formatted("{}chest {}", w.tag, i + 1));
            mustEqual(c.out, chestAt, formatted("{}a chest's fourth value", w.tag), v.chests[i].fourth, SPAWN_PLAIN);
        }
        const Rect& t = v.bosses[0].trigger;
        // Compares the x range alone, and the edges may coincide. Nothing is said here about the
        // trigger's y range.
        mustIn(c.out, w, v.scroll.x1 <= t.x1 && t.x2 <= v.scroll.x2, w.key(c.r, "scroll"),
               formatted("the scroll rectangle {} must hold the boss-trigger rectangle's x range: found {} to {}", v.scroll, t.x1, t.x2));
    });
}

// For a spawn whose slot is 5, looks through the sets on the same variant and reports those whose
// second_special leaves it out. s counts from 0 and spawn numbers from 1, hence the s + 1.
void variantSlots(const Check& c, const DayBossDef& d) {
    eachVariant(d, [&](const VariantAt& w) {
        for (int s = 0; s < static_cast<int>(w.v.slots.size()); ++s) {
            if (w.v.slots[s] != kSecondSpecialSlot) continue;
            // The set belongs to this variant when both refer to the same element, so addresses
            // are compared and not contents. Sets that give plain codes have no slotCodes and are
            // passed over.
            for (const auto& m : d.monsterSets)
                if (&d.variants[m.variant] == &w.v && !m.slotCodes.empty())
                    mustIn(c.out, w, std::find(m.secondSpecial.begin(), m.secondSpecial.end(), s + 1) != m.secondSpecial.end(), w.key(c.r, "slots"),
                           formatted("spawn {}, of code slot 5, must take the second special on every day: day code {} leaves it out", s + 1, m.day));
        }
    });
}

void variantDoor(const Check& c, const DayBossDef& d) {
    eachVariant(d, [&](const VariantAt& w) {
        const Encounter& f = w.v.bosses[0];
        const Scene* door = d.scene(f.doorScene);
        // Without a door form there is no door position to compare with. The missing form is
        // reported and the rest of this variant's door checks are skipped.
        if (!door || !door->door()) {
            c.out.push_back(sceneAt(c.r, d, f.doorScene, "", formatted("{}{} must be declared with form \"door\"", w.tag, f.doorScene)));
            return;
        }
        const int doorX = door->door()->focus.x, bossX = w.v.boss.x;
        mustFace(c.out, w.key(c.r, "boss_facing"), formatted("{}the boss", w.tag), "its door", w.v.bossFacing, bossX, doorX);
        // Both sides are measured from the boss: with the boss at x 1500 and the door at 2000, the
        // start must have an x above 1500. A door or start at exactly the boss's x counts as left.
        const bool doorRight = doorX > bossX, startRight = w.v.look.start.x > bossX;
        mustIn(c.out, w, startRight == doorRight, w.key(c.r, "start"),
               formatted("the start must lie on the door's side of the boss, to its {}: the start is at x {}, the boss at x {}", doorRight ? "right" : "left", w.v.look.start.x, bossX));
    });
}

void variantBossScene(const Check& c, const DayBossDef& d) {
    eachVariant(d, [&](const VariantAt& w) {
        const DayVariant& v = w.v;
        const Encounter& f = v.bosses[0];
        const Scene* scene = d.scene(f.bossScene);
        if (!scene || !scene->boss()) {
            c.out.push_back(sceneAt(c.r, d, f.bossScene, "", formatted("{}{} must be declared with form \"boss\"", w.tag, f.bossScene)));
            return;
        }
        const BossForm& b = *scene->boss();
        const std::string& name = f.bossScene;
        BossSceneAt at = bossSceneAt(c.r, d, name);
        // Points the report at the value that is wrong. If door and spawn are both wrong it points
        // at the door, and the message still shows the two values.
        const Place doorOrSpawn = c.at("scenes." + name + (b.door != f.door ? ".door" : ".spawn"));
        mustIn(c.out, w, b.door == f.door && b.spawn == kFinalBoss, doorOrSpawn,
               formatted("{} must close door 1 and release spawn 0: found door {} and spawn {}", name, b.door, b.spawn));
        Problems mine;
        const Rect& t = f.trigger;
        // The players come from the start's side and stand anywhere on it within the trigger.
        BossSceneStand stand = standOf(c.f.limits, v.boss, v.look.start.x > v.boss.x, t, "a day-coded stage");
        // The allowed distance comes from the width of this variant's trigger and not from the
        // family's limits: a trigger from x 1000 to 1600 allows 1 to 600.
        stand.playersDistance = Span{1, t.x2 - t.x1};
        bossSceneSet(mine, at, b, c.f.bossScene, stand);
        // The arena scroll is optional in a boss scene. Where it is given, it has to hold both the
        // boss and the spot the players are placed on.
        if (b.arenaScroll) {
            const Place scroll = c.at("scenes." + name + ".arena_scroll");
            mustHoldPoint(mine, scroll, *b.arenaScroll, "the arena scroll rectangle", v.boss, "the boss");
            mustHoldPoint(mine, scroll, *b.arenaScroll, "the arena scroll rectangle", b.players, "the placed players");
        }
        for (auto& p : mine) p.message = w.tag + p.message;
        c.out.insert(c.out.end(), mine.begin(), mine.end());
    });
}

// A run of consecutive codes: four common codes, then the rare codes, the boss's code last.
void setRareCodes(const Reader& r, const MonsterSet& m, const std::string& at, const std::string& tag, Problems& out) {
    // Sets count a code once however many spawns take it, and keep the codes sorted, so the first
    // and last elements below are the lowest and highest code.
    std::set<int> common, rare;
    for (std::size_t i = 0; i < m.regularCodes.size(); ++i) {
        const bool isRare = std::find(m.rareSpawns.begin(), m.rareSpawns.end(), static_cast<int>(i) + 1) != m.rareSpawns.end();
        (isRare ? rare : common).insert(m.regularCodes[i]);
    }
    auto list = [](const std::set<int>& c) { return c.empty() ? std::string("none") : joined(c); };
    const Place codes = keyAt(r, at + ".codes");
    must(out, common.size() == 4, codes,
         formatted("{}the regular spawns off the rare spawns must take four common codes: found {}", tag, list(common)));
    must(out, !rare.empty() && rare.size() <= 2, codes, formatted("{}the rare spawns must take one or two rare codes: found {}", tag, list(rare)));
    // The tests for empty sets come first because an empty set has no first or last element to
    // read. The comparisons are strict, so the groups may not share a code with each other or with
    // the boss.
    const bool ordered = !common.empty() && !rare.empty() && *common.rbegin() < *rare.begin() && *rare.rbegin() < m.bossCode;
    // The lowest common code plus the number of distinct codes must reach the boss's code. Common
    // 101 to 104, rare 105 and 106 and boss 107 pass, since 101 + 6 is 107. Common 101, 102, 104,
    // 105 with rare 106 gives 106 and fails.
    bool consecutive = ordered && *common.begin() + static_cast<int>(common.size() + rare.size()) == m.bossCode;
    for (int c = ordered ? *common.begin() : 0; consecutive && c < m.bossCode; ++c) consecutive = common.count(c) || rare.count(c);
    must(out, consecutive, codes,
         formatted("{}common codes, rare codes and the final boss's code must form one run of consecutive codes: found common {}, rare {}, boss {}",
                   tag, list(common), list(rare), m.bossCode));
}

void monsterSets(const Check& c, const DayBossDef& d) {
    for (std::size_t si = 0; si < d.monsterSets.size(); ++si) {
        const MonsterSet& m = d.monsterSets[si];
        const std::string at = formatted("days[{}]", si);
        const std::string tag = d.byDay ? formatted("day code {}: ", m.day) : "";
        const auto letter = [](int v) { return std::string(1, static_cast<char>('A' + v)); };
        // Day code 7 leaves 1 when divided by 3, so its set must name variant 1, which is B.
        if (d.byDay)
            c.must(m.variant == m.day % kVariants, c.at(at + ".variant"),
                   "{}the monster set must stand on the map variant of the day code modulo 3, {} ({}): found {} ({})", tag, letter(m.day % kVariants),
                   m.day % kVariants, letter(m.variant), m.variant);
        // Finds the first regular spawn with the boss's code; its offset plus 1 is the spawn
        // number in the message. When none is found the number is still computed, but the message
        // is not sent.
        const auto same = std::find(m.regularCodes.begin(), m.regularCodes.end(), m.bossCode);
        c.must(same == m.regularCodes.end(), c.at(at + ".boss"), "{}no regular monster may take the final boss's code {}: spawn {} takes it", tag,
               m.bossCode, same - m.regularCodes.begin() + 1);
        if (!m.slotCodes.empty()) {
            mustEqual(c.out, c.at(at + ".second_special"), formatted("{}the number of spawns taking the second special", tag),
                      static_cast<long long>(m.secondSpecial.size()), 2);
            // For day code 4 the expected code is 1705. A fixed map has no day code, its day being
            // -1, so the comparison is skipped there.
            if (d.byDay)
                mustEqual(c.out, c.at(at + ".slot_codes"), formatted("{}the second special's code, 1701 plus the day code,", tag), m.slotCodes[kSecondSpecialSlot],
                          1701 + m.day);
        }
        if (!m.rareSpawns.empty()) setRareCodes(c.r, m, at, tag, c.out);
    }
}

// Each function stands beside the sentence that describes it, so a changed rule needs its sentence
// changed too. The second half of the first sentence, the variant by modulo 3, is checked in
// monsterSets and not in dayCoverage.
constexpr Relation<DayBossDef> kRelations[] = {
    {dayCoverage, "by day code: every day code 0 to 8 has a monster set, on the map variant of the day code modulo 3"},
    {variantCounting,
     "each variant: the counted range covers the regular monsters, the door threshold is their number, the boss stands in its trigger's x range"},
    {variantScroll,
     "each variant: the scroll rectangle holds the start, the boss, every spawn and chest, and the trigger's x range; chests take the fourth value -1"},
    {variantSlots, "each variant: a spawn of code slot 5 takes the second special on every day"},
    {variantDoor, "each variant: the boss faces its door, and the start lies on the door's side"},
    {variantBossScene,
     "each boss scene: door 1 and spawn 0; the effect 2 point {effect2_off_boss} of the boss spot and the focus {focus_above} straight above it; the "
     "players {players_off_boss_y} of the boss's y, on the start's side inside the trigger, facing the boss; no weather; an arena scroll "
     "rectangle, where the scene sets one, holds the boss and the players"},
    {monsterSets,
     "each monster set: no regular monster on the boss's code; two second specials, code 1701 plus the day code; common, rare and boss codes one run"},
};

// These limits are what variantBossScene hands to standOf and bossSceneSet. The distance of the
// players is missing from them because it is worked out per variant from the trigger.
constexpr FamilyOf<DayBossDef> kFamily{
    .row = {.name = "day_boss",
            .meaning = "a single boss on map variants and monster sets picked by the day code",
            .limits = {.focusAbove = Span{1, 1000}, .effect2OffBoss = 0, .playersOffBossY = 1},
            .exceptions = {},
            .bossScene = {.insideTrigger = true, .arena = true}},
    .relations = kRelations,
};
// With one family, DayBoss needs no familyOf: TemplateOf falls back to the first entry of this
// list, so it must not be empty.
constexpr const FamilyOf<DayBossDef>* kFamilies[] = {&kFamily};
static_assert(kFamily.boundsSet());

// The rules TemplateOf binds to the stage interfaces. The class has no data members: the
// definition, the choice and the state come in as arguments, so one constant object can serve many
// instances. A negative map or set in the choice means none was picked, and the entry points test
// for that before indexing.
class DayBoss {
public:
    static constexpr HeadOf<DayBossDef, DayBossState> kHead{.name = "day_boss", .keys = kKeys, .families = kFamilies};

    // Fills the definition in an order later steps depend on: the stage-wide settings, then the
    // variants, then the monster sets, which look up their variant and the regular spawns' fourth
    // value in d.
    void parse(const Reader& r, const toml::table& t, DayBossDef* d) const {
        d->byDay = r.choice(t, kDispatch) == 0;
        d->dirFirst = r.choice(t, kLoadOrder) == 1;
        d->finalBossAfterBoss = r.choice(t, kFinalBossKey) == 1;
        // The key is optional, so its presence is tested before the choice is read. Position 0 is
        // "none", the one value it can take.
        d->loadReturnsNothing = r.has(t, kLoadResult) && r.choice(t, kLoadResult) == 0;
        d->regularFourth = r.integer(t, kRegularFourth);
        const bool needsDoor = r.boolean(t, kTriggerNeedsDoor);

        const auto& vs = r.array(t, kVariantsKey);
        const std::size_t want = d->byDay ? kVariants : 1;
        if (vs.size() != want && !Reader::standIn(vs))
            r.problem(&vs, d->byDay ? "a stage dispatched by day code has three map variants (A, B, C)"
                                    : "a stage on a fixed map has one map variant");
        for (const auto& n : vs) {
            const auto& vt = r.table(n, "variant");
            if (Reader::standIn(vt)) continue;
            d->variants.push_back(readVariant(r, vt));
            d->variants.back().bosses[0].triggerNeedsDoor = needsDoor;
        }
        // Taken once the variants stand where they stay.
        for (const auto& v : d->variants) d->encounters.emplace_back(v.bosses);
        // The day code modulo 3 picks the map variant, the exact day code the monster set.
        if (d->byDay) {
            // A fixed map leaves both selections as the definition has them by default. For a
            // day-dispatched stage, day code 7 picks variant 1 and whichever set the table holds
            // at entry 7. The table starts with no choice for any of the nine days.
            d->maps = {Selection::By::DayModulo, 0, kVariants, {}};
            d->sets = {Selection::By::DayExact, 0, 1, std::vector<int>(kDays, kNoChoice)};
        }
        const auto& ds = r.array(t, kDaysKey);
        for (const auto& n : ds) {
            const auto& st = r.table(n, "monster set");
            if (Reader::standIn(st)) continue;
            d->monsterSets.push_back(readSet(r, st, *d));
            const int day = d->monsterSets.back().day;
            if (!d->byDay) continue;
            // The table has nine entries, so the day must lie between 0 and 8. It stores the
            // position in monsterSets, which lets the file list the days in any order. A second
            // set for the same day is reported and the first keeps the entry.
            int& slot = d->sets.ofDay[day];
            if (slot >= 0)
                r.problem(&n, formatted("day code {} has a second monster set", day));
            else slot = static_cast<int>(d->monsterSets.size()) - 1;
        }
        if (!d->byDay && d->monsterSets.size() != 1 && !Reader::standIn(ds)) r.problem(&ds, "a stage on a fixed map has exactly one monster set");
    }

    // Lists the door scene and the boss scene of each variant with the key that names it, such as
    // "variants[1].door_scene". A scene shared by two variants appears twice, once under each key.
    std::vector<StartedScene> startedScenes(const DayBossDef& d) const {
        std::vector<StartedScene> out;
        for (std::size_t i = 0; i < d.variants.size(); ++i) {
            const std::string at = formatted("variants[{}].", i);
            out.push_back({d.boss(i).doorScene, at + std::string(kDoorScene.name)});
            out.push_back({d.boss(i).bossScene, at + std::string(kBossScene.name)});
        }
        return out;
    }

    EntryResult Load(const DayBossDef& d, const Choice& pick, DayBossState&, Host& h, double) const {
        // The map and the set are picked separately, so Load has to cope with either one missing.
        const DayVariant* var = pick.map >= 0 ? &d.variants[pick.map] : nullptr;
        // Without a variant the script directory and location name are still set, but no map,
        // start or background. With one, this branch makes the calls of emitLook in another order,
        // with the directory and location ahead of the map.
        if (d.dirFirst || !var) {
            h.script.SetScriptDir(d.name);
            h.script.SetLocationName("1");
            if (var) {
                h.script.LoadMap(var->look.map);
                h.script.SetStartPos(var->look.start.x, var->look.start.y, var->look.startFacing);
                emitBackground(var->look, h.script);
            }
        } else {
            emitLook(var->look, d.name, h.script);
        }
        if (pick.set >= 0) {
            const MonsterSet* m = &d.monsterSets[pick.set];
            // The boss is created first and so becomes spawn 0, the index Load2 and the boss scene
            // address it by.
            h.script.CreateMon(m->spawns[0].code, m->spawns[0].x, m->spawns[0].y, m->spawns[0].fourth);
            // Takes the monster code and not the spawn index. The flag decides whether this call
            // comes here or after the chests; the two conditions are opposites, so it is made
            // once.
            if (d.finalBossAfterBoss) h.script.SetFinalBoss(m->bossCode);
            for (std::size_t i = 1; i < m->spawns.size(); ++i) {
                const Spawn& s = m->spawns[i];
                h.script.CreateMon(s.code, s.x, s.y, s.fourth);
            }
            // The chests come after the regular monsters so that those keep indexes 1 to N. With
            // 40 regular monsters the first chest is spawn 41, outside a counted range of 1 to 40.
            if (var) emitSpawns(var->chests, h.script);
            if (!d.finalBossAfterBoss) h.script.SetFinalBoss(m->bossCode);
        } else if (var) {
            // A map with no monster set still gets its chests, and no final boss is named.
            emitSpawns(var->chests, h.script);
        }
        if (d.loadReturnsNothing) return EntryResult::none();
        return 0;
    }

    // Needs Load to have created the boss, because it holds and turns spawn 0. Without a map
    // variant it makes no calls.
    EntryResult Load2(const DayBossDef& d, const Choice& pick, DayBossState&, Host& h, double) const {
        if (pick.map < 0) return 0;
        const DayVariant& v = d.variants[pick.map];
        h.script.SetScrollRect(v.scroll.x1, v.scroll.y1, v.scroll.x2, v.scroll.y2);
        h.script.SetObjectAction(SPAWN_HOLD.kind, kFinalBoss, SPAWN_HOLD.a, SPAWN_HOLD.b);
        h.script.SetEnemyDirection(kFinalBoss, v.bossFacing);
        return 0;
    }

    // Hands the tick to the shared encounter flow with the boss of the picked variant. The same
    // variant must be used for EventCall, since both work on the one state.
    EntryResult Update(const DayBossDef& d, const Choice& pick, DayBossState& st, Host& h, double dt) const {
        if (pick.map >= 0) encounterTick(d.variants[pick.map].bosses, st, h, dt);
        return 0;
    }

    // Only the event code and the first parameter reach the encounter flow; the other two integers
    // are ignored. Without a map variant the event has no effect.
    EntryResult EventCall(const DayBossDef& d, const Choice& pick, DayBossState& st, Host& h, std::int64_t event, std::int64_t,
                          std::int64_t parm1, std::int64_t) const {
        if (pick.map >= 0) encounterEvent(d.variants[pick.map].bosses, st, h, event, parm1);
        return 0;
    }

};


}  // namespace


const Template& dayBossTemplate() {
    // Built on the first call and the same object from then on. Its address matters:
    // TemplateRegistry::of finds a definition's template by comparing pointers.
    static const TemplateOf<DayBoss> t;
    return t;
}

}  // namespace ss
