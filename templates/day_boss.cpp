// The single-boss stage whose map and monsters follow the day code. The day code modulo 3
// (floored) picks one of the stage's map variants, each with its own look, rectangles, music,
// scenes and chests; the exact day code picks the monster set. A stage with a fixed map has one
// variant and one monster set and never reads the day code.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <set>

#include "stage/names.hpp"
#include "templates/common.hpp"
#include "templates/templates.hpp"

namespace ss {
namespace {

constexpr int kDays = 9;
constexpr int kVariants = 3;
constexpr int kSlots = 6;
constexpr int kSecondSpecialSlot = 5;

struct DayVariant {
    Look look;
    Pos boss;
    int bossFacing = DIR_LEFT;
    Rect scroll;
    // Counted range, door threshold, boss trigger, music and scenes of the variant's boss.
    Encounters<1> bosses;
    std::vector<Pos> positions;  // regular monsters, spawns 1..N
    std::vector<Spawn> chests;   // created after the monster set
    std::vector<int> slots;      // code slot of each regular spawn, where the stage has slots
    std::vector<int> rareSpawns;
    bool playersOffByOne = false;
};

struct MonsterSet {
    int day = -1;  // -1 on a fixed map
    int variant = 0;
    int bossCode = 0;
    std::vector<Spawn> spawns;  // boss first, then the regular monsters
    std::vector<int> regularCodes;
    std::vector<int> rareSpawns;
    std::vector<int> slotCodes;
    std::vector<int> secondSpecial;
};

struct DayBossDef : StageDef {
    bool byDay = true;
    bool dirFirst = false;
    bool finalBossAfterBoss = false;
    bool loadReturnsNothing = false;
    int regularFourth = -1;
    std::vector<DayVariant> variants;
    std::vector<MonsterSet> monsterSets;

    const Encounter& boss(std::size_t v) const { return variants[v].bosses[0]; }
};

struct DayBossState : EncounterState<1> {};

std::vector<int> readIndexList(const Reader& r, const toml::table& t, std::string_view key, int hi) {
    std::vector<int> out;
    for (const auto& n : r.array(t, key)) {
        int i = r.integer(n, key, 1, hi);
        if (std::find(out.begin(), out.end(), i) != out.end()) r.fail(&n, std::string(key) + ": spawn " + std::to_string(i) + " given twice");
        out.push_back(i);
    }
    return out;
}

std::string sceneName(const Reader& r, const toml::table& t, std::string_view key) {
    std::string s = r.string(t, key);
    if (!validSceneName(s)) r.fail(&r.need(t, key), "scene name '" + s + "' must be letters, digits and '_'");
    return s;
}

// Rows of regular monsters at one y, spawn-index ranges in order from spawn 1: equally spaced
// (x and step), one spawn (x alone), or x values listed one by one (xs).
std::vector<Pos> readRows(const Reader& r, const toml::table& t) {
    std::vector<Pos> out;
    for (const auto& n : r.array(t, "rows")) {
        const auto& row = r.table(n, "row");
        r.onlyKeys(row, {"spawns", "y", "x", "step", "xs"});
        const auto range = r.ints(r.need(row, "spawns"), "spawns", 2);
        const int first = static_cast<int>(out.size()) + 1;
        if (range[0] != first || range[1] < range[0])
            r.fail(&r.need(row, "spawns"), "rows must run on from spawn " + std::to_string(first) + " without gaps");
        const int count = range[1] - range[0] + 1;
        const int y = r.integer(row, "y", kCoordMin, kCoordMax);
        if (r.has(row, "xs")) {
            if (r.has(row, "x") || r.has(row, "step")) r.fail(&n, "a row gives either xs or x (and step)");
            const auto& xs = r.array(row, "xs");
            if (static_cast<int>(xs.size()) != count) r.fail(&r.need(row, "xs"), "xs must hold one x per spawn of the row");
            for (const auto& x : xs) out.push_back({r.integer(x, "x", kCoordMin, kCoordMax), y});
        } else {
            const int x = r.integer(row, "x", kCoordMin, kCoordMax);
            const auto step = r.optInteger(row, "step", -100000, 100000);
            if (!step && count != 1) r.fail(&n, "a row of more than one spawn needs a step");
            for (int k = 0; k < count; ++k) out.push_back({x + k * step.value_or(0), y});
        }
        if (out.size() > 200) r.fail(&n, "more than 200 regular monsters");
    }
    if (out.empty()) r.fail(&r.need(t, "rows"), "a map variant places at least one regular monster");
    return out;
}

DayVariant readVariant(const Reader& r, const toml::table& t) {
    r.onlyKeys(t, {"map", "start", "layers", "colors", "bgm", "boss", "boss_facing", "scroll", "boss_trigger", "boss_bgm",
                   "boss_death_bgm", "counted", "door_threshold", "door_scene", "boss_scene", "rows", "chests", "slots",
                   "rare_spawns", "exceptions"});
    DayVariant v;
    v.look = readLook(r, t);
    v.boss = r.pos(t, "boss");
    v.bossFacing = r.facing(t, "boss_facing");
    v.scroll = r.rect(t, "scroll");
    v.positions = readRows(r, t);
    const int n = static_cast<int>(v.positions.size());
    Encounter& f = v.bosses[0];
    const auto counted = r.ints(r.need(t, "counted"), "counted", 2);
    f.countedLo = counted[0];
    f.countedHi = counted[1];
    if (f.countedLo > f.countedHi) r.fail(&r.need(t, "counted"), "counted must be lo..hi");
    f.doorThreshold = r.integer(t, "door_threshold", 1, 1000);
    f.bossBgm = readBgm(r, t, "boss_bgm");
    f.deathBgm = readBgm(r, t, "boss_death_bgm");
    f.trigger = r.rect(t, "boss_trigger");
    f.doorScene = sceneName(r, t, "door_scene");
    f.bossScene = sceneName(r, t, "boss_scene");
    if (r.has(t, "chests")) v.chests = readSpawns(r, t, "chests");
    if (r.has(t, "slots")) {
        const auto& a = r.array(t, "slots");
        if (static_cast<int>(a.size()) != n) r.fail(&r.need(t, "slots"), "slots must give one code slot per regular monster (" + std::to_string(n) + ")");
        for (const auto& s : a) v.slots.push_back(r.integer(s, "code slot", 0, kSlots - 1));
    }
    if (r.has(t, "rare_spawns")) v.rareSpawns = readIndexList(r, t, "rare_spawns", n);
    if (r.has(t, "exceptions"))
        for (const auto& e : r.array(t, "exceptions")) {
            if (r.string(e, "exception") != "players_off_by_one") r.fail(&e, "unknown exception (known: players_off_by_one)");
            v.playersOffByOne = true;
        }
    return v;
}

MonsterSet readSet(const Reader& r, const toml::table& t, const DayBossDef& d) {
    r.onlyKeys(t, {"day", "variant", "boss", "codes", "slot_codes", "second_special", "overrides", "rare_spawns"});
    MonsterSet m;
    if (d.byDay) m.day = r.integer(t, "day", 0, kDays - 1);
    else if (r.has(t, "day")) r.fail(&r.need(t, "day"), "a stage on a fixed map has one monster set for every day code");
    m.variant = r.integer(t, "variant", 0, static_cast<long long>(d.variants.size()) - 1);
    const DayVariant& v = d.variants[static_cast<std::size_t>(m.variant)];
    const int n = static_cast<int>(v.positions.size());
    m.bossCode = r.integer(t, "boss", 0, kCodeMax);
    if (r.has(t, "codes") == r.has(t, "slot_codes")) r.fail(&t, "a monster set gives either codes or slot_codes");
    if (r.has(t, "codes")) {
        const auto& a = r.array(t, "codes");
        if (static_cast<int>(a.size()) != n) r.fail(&r.need(t, "codes"), "codes must give one code per regular monster (" + std::to_string(n) + ")");
        for (const auto& c : a) m.regularCodes.push_back(r.integer(c, "monster code", 0, kCodeMax));
        if (r.has(t, "second_special")) r.fail(&r.need(t, "second_special"), "second_special goes with slot_codes");
    } else {
        if (v.slots.empty()) r.fail(&r.need(t, "slot_codes"), "slot_codes needs the map variant's slots");
        const auto& a = r.array(t, "slot_codes");
        if (a.size() != kSlots) r.fail(&r.need(t, "slot_codes"), "slot_codes gives the codes of the " + std::to_string(kSlots) + " code slots");
        for (const auto& c : a) m.slotCodes.push_back(r.integer(c, "monster code", 0, kCodeMax));
        for (int s : v.slots) m.regularCodes.push_back(m.slotCodes[static_cast<std::size_t>(s)]);
        m.secondSpecial = readIndexList(r, t, "second_special", n);
        for (int i : m.secondSpecial) m.regularCodes[static_cast<std::size_t>(i - 1)] = m.slotCodes[kSecondSpecialSlot];
    }
    if (r.has(t, "overrides"))
        for (const auto& o : r.array(t, "overrides")) {
            const auto& pair = r.array(o, "override");
            if (pair.size() != 2) r.fail(&o, "an override is [spawn, code]");
            const int i = r.integer(*pair.get(0), "spawn", 1, n);
            m.regularCodes[static_cast<std::size_t>(i - 1)] = r.integer(*pair.get(1), "monster code", 0, kCodeMax);
        }
    m.rareSpawns = r.has(t, "rare_spawns") ? readIndexList(r, t, "rare_spawns", n) : v.rareSpawns;
    m.spawns.push_back({m.bossCode, v.boss.x, v.boss.y, SPAWN_PLAIN});
    for (int i = 0; i < n; ++i) {
        const Pos p = v.positions[static_cast<std::size_t>(i)];
        m.spawns.push_back({m.regularCodes[static_cast<std::size_t>(i)], p.x, p.y, d.regularFourth});
    }
    return m;
}

class DayBoss {
public:
    using Def = DayBossDef;
    using State = DayBossState;

    std::string_view name() const { return "day_boss"; }

    std::unique_ptr<StageDef> parse(const Reader& r) const {
        const auto& t = r.root();
        r.onlyKeys(t, {"template", "time_attack", "scenes", "dispatch", "load_order", "final_boss", "load_result", "regular_fourth",
                       "boss_trigger_needs_door", "variants", "days"});
        auto d = std::make_unique<DayBossDef>();
        d->byDay = choice(r, t, "dispatch", {"day", "fixed"}) == 0;
        d->dirFirst = choice(r, t, "load_order", {"map_first", "dir_first"}) == 1;
        d->finalBossAfterBoss = choice(r, t, "final_boss", {"last", "after_boss"}) == 1;
        if (r.has(t, "load_result")) d->loadReturnsNothing = choice(r, t, "load_result", {"none"}) == 0;
        d->regularFourth = r.integer(t, "regular_fourth", -1, 10'000'000);
        const bool needsDoor = r.boolean(t, "boss_trigger_needs_door", true);

        const auto& vs = r.array(t, "variants");
        const std::size_t want = d->byDay ? kVariants : 1;
        if (vs.size() != want)
            r.fail(&r.need(t, "variants"), d->byDay ? "a stage dispatched by day code has three map variants (A, B, C)"
                                                    : "a stage on a fixed map has one map variant");
        for (const auto& n : vs) {
            d->variants.push_back(readVariant(r, r.table(n, "variant")));
            d->variants.back().bosses[0].triggerNeedsDoor = needsDoor;
        }
        // Taken once the variants stand where they stay.
        for (const auto& v : d->variants) d->encounters.emplace_back(v.bosses);
        // The day code modulo 3 picks the map variant, the exact day code the monster set.
        if (d->byDay) {
            d->maps = {Selection::By::DayModulo, 0, kVariants, {}};
            d->sets = {Selection::By::DayExact, 0, 1, std::vector<int>(kDays, kNoChoice)};
        }
        const auto& ds = r.array(t, "days");
        for (const auto& n : ds) {
            d->monsterSets.push_back(readSet(r, r.table(n, "monster set"), *d));
            const int day = d->monsterSets.back().day;
            if (!d->byDay) continue;
            int& slot = d->sets.ofDay[static_cast<std::size_t>(day)];
            if (slot >= 0) r.fail(&n, "day code " + std::to_string(day) + " has a second monster set");
            slot = static_cast<int>(d->monsterSets.size()) - 1;
        }
        if (!d->byDay && d->monsterSets.size() != 1) r.fail(&r.need(t, "days"), "a stage on a fixed map has exactly one monster set");
        return d;
    }

    std::vector<std::string> startedScenes(const DayBossDef& d) const {
        std::vector<std::string> out;
        for (std::size_t v = 0; v < d.variants.size(); ++v) {
            out.push_back(d.boss(v).doorScene);
            out.push_back(d.boss(v).bossScene);
        }
        return out;
    }

    EntryResult Load(const DayBossDef& d, const Choice& pick, DayBossState&, Host& h, double) const {
        const DayVariant* var = pick.map >= 0 ? &d.variants[static_cast<std::size_t>(pick.map)] : nullptr;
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
            const MonsterSet* m = &d.monsterSets[static_cast<std::size_t>(pick.set)];
            h.script.CreateMon(m->spawns[0].code, m->spawns[0].x, m->spawns[0].y, m->spawns[0].fourth);
            if (d.finalBossAfterBoss) h.script.SetFinalBoss(m->bossCode);
            for (std::size_t i = 1; i < m->spawns.size(); ++i) {
                const Spawn& s = m->spawns[i];
                h.script.CreateMon(s.code, s.x, s.y, s.fourth);
            }
            if (var) emitSpawns(var->chests, h.script);
            if (!d.finalBossAfterBoss) h.script.SetFinalBoss(m->bossCode);
        } else if (var) {
            emitSpawns(var->chests, h.script);
        }
        if (d.loadReturnsNothing) return EntryResult::none();
        return 0;
    }

    EntryResult Load2(const DayBossDef& d, const Choice& pick, DayBossState&, Host& h, double) const {
        if (pick.map < 0) return 0;
        const DayVariant& v = d.variants[static_cast<std::size_t>(pick.map)];
        h.script.SetScrollRect(v.scroll.x1, v.scroll.y1, v.scroll.x2, v.scroll.y2);
        h.script.SetObjectAction(SPAWN_HOLD.kind, kFinalBoss, SPAWN_HOLD.a, SPAWN_HOLD.b);
        h.script.SetEnemyDirection(kFinalBoss, v.bossFacing);
        return 0;
    }

    EntryResult Update(const DayBossDef& d, const Choice& pick, DayBossState& st, Host& h, double dt) const {
        if (pick.map >= 0) encounterTick(d.variants[static_cast<std::size_t>(pick.map)].bosses, st, h, dt);
        return 0;
    }

    EntryResult EventCall(const DayBossDef& d, const Choice& pick, DayBossState& st, Host& h, std::int64_t event, std::int64_t,
                          std::int64_t parm1, std::int64_t) const {
        if (pick.map >= 0) encounterEvent(d.variants[static_cast<std::size_t>(pick.map)].bosses, st, h, event, parm1);
        return 0;
    }

    void check(const Reader& r, const DayBossDef& d, Problems& out) const;

private:
    static int choice(const Reader& r, const toml::table& t, std::string_view key, std::initializer_list<std::string_view> options) {
        const std::string v = r.string(t, key);
        int i = 0;
        std::string known;
        for (auto o : options) {
            if (v == o) return i;
            known += (i++ ? ", \"" : "\"") + std::string(o) + "\"";
        }
        r.fail(&r.need(t, key), std::string(key) + " must be " + known);
    }
};

void DayBoss::check(const Reader& r, const DayBossDef& d, Problems& out) const {
    if (d.byDay)
        for (int day = 0; day < kDays; ++day)
            relation(r, out, d.sets.ofDay[static_cast<std::size_t>(day)] >= 0, "days", "day code " + std::to_string(day) + " has no monster set");

    for (std::size_t vi = 0; vi < d.variants.size(); ++vi) {
        const DayVariant& v = d.variants[vi];
        const std::string at = "variants[" + std::to_string(vi) + "]";
        const std::string tag = d.byDay ? "map variant " + std::string(1, static_cast<char>('A' + vi)) + ": " : "";
        const Encounter& f = d.boss(vi);
        const int n = static_cast<int>(v.positions.size());
        relation(r, out, f.countedLo == 1 && f.countedHi == n, at + ".counted",
                 tag + "the counted range must cover exactly the regular monsters (1.." + std::to_string(n) + ")");
        relation(r, out, f.doorThreshold == n, at + ".door_threshold",
                 tag + "the door threshold must equal the number of regular monsters (" + std::to_string(n) + ")");
        relation(r, out, inside(v.scroll, v.look.start) && inside(v.scroll, v.boss), at + ".scroll",
                 tag + "the scroll rectangle holds the start and the boss spot");
        for (std::size_t i = 0; i < v.positions.size(); ++i)
            relation(r, out, inside(v.scroll, v.positions[i]), at + ".rows", tag + "spawn " + std::to_string(i + 1) + " stands outside the scroll rectangle");
        for (std::size_t i = 0; i < v.chests.size(); ++i) {
            relation(r, out, inside(v.scroll, v.chests[i].pos()), at + ".chests", tag + "a chest stands outside the scroll rectangle");
            relation(r, out, v.chests[i].fourth == SPAWN_PLAIN, at + ".chests", tag + "chests take the fourth value -1");
        }
        const Rect& trig = f.trigger;
        relation(r, out, v.boss.x >= trig.x1 && v.boss.x <= trig.x2, at + ".boss_trigger", tag + "the boss's x lies inside the boss-trigger rectangle");
        relation(r, out, v.scroll.x1 <= trig.x1 && trig.x2 <= v.scroll.x2, at + ".scroll", tag + "the scroll rectangle holds the boss-trigger rectangle's x range");
        for (int s = 0; s < static_cast<int>(v.slots.size()); ++s)
            if (v.slots[static_cast<std::size_t>(s)] == kSecondSpecialSlot)
                for (const auto& m : d.monsterSets)
                    if (&d.variants[static_cast<std::size_t>(m.variant)] == &v && !m.slotCodes.empty())
                        relation(r, out, std::find(m.secondSpecial.begin(), m.secondSpecial.end(), s + 1) != m.secondSpecial.end(), at + ".slots",
                                 tag + "spawn " + std::to_string(s + 1) + " takes the second special on every day");

        const Scene* door = d.scene(f.doorScene);
        const Scene* boss = d.scene(f.bossScene);
        const bool startRight = v.look.start.x > v.boss.x;
        if (!door || !door->door()) {
            out.push_back(r.at(&r.root(), tag + f.doorScene + " must be declared with form \"door\""));
        } else {
            const Pos df = door->door()->focus;
            const bool doorRight = df.x > v.boss.x;
            relation(r, out, (v.bossFacing == DIR_RIGHT) == doorRight, at + ".boss_facing", tag + "the boss faces the door");
            relation(r, out, startRight == doorRight, at + ".start", tag + "the start lies on the door's side of the boss");
        }
        if (!boss || !boss->boss()) {
            out.push_back(r.at(&r.root(), tag + f.bossScene + " must be declared with form \"boss\""));
            continue;
        }
        const BossForm& b = *boss->boss();
        const std::string sk = "scenes." + f.bossScene;
        relation(r, out, b.door == f.door && b.spawn == kFinalBoss, sk, tag + f.bossScene + " closes door 1 and releases spawn 0");
        relation(r, out, b.effect2 == v.boss, sk + ".effect2", tag + "the boss foot point is the boss spot");
        relation(r, out, b.focus.x == v.boss.x && b.focus.y < v.boss.y, sk + ".focus", tag + "the boss focus point stands straight above the boss spot");
        const int dy = b.players.y - v.boss.y;
        relation(r, out, v.playersOffByOne ? std::abs(dy) == 1 : dy == 0, sk + ".players", tag + "the players are placed on the boss's y");
        const int dx = b.players.x - v.boss.x;
        relation(r, out, dx != 0 && (dx > 0) == startRight && b.players.x >= trig.x1 && b.players.x <= trig.x2, sk + ".players",
                 tag + "the players are placed on the side they come from, inside the boss-trigger rectangle's x range");
        relation(r, out, b.playersFacing == (dx < 0 ? DIR_RIGHT : DIR_LEFT), sk + ".players", tag + "the players face the boss");
        relation(r, out, !b.weather, sk + ".weather", tag + "these boss scenes set no weather");
        if (b.arenaScroll)
            relation(r, out, inside(*b.arenaScroll, v.boss) && inside(*b.arenaScroll, b.players), sk + ".arena_scroll",
                     tag + "the arena scroll rectangle holds the boss and the placed players");
    }

    for (std::size_t si = 0; si < d.monsterSets.size(); ++si) {
        const MonsterSet& m = d.monsterSets[si];
        const std::string at = "days[" + std::to_string(si) + "]";
        const std::string tag = d.byDay ? "day code " + std::to_string(m.day) + ": " : "";
        if (d.byDay)
            relation(r, out, m.variant == m.day % kVariants, at + ".variant", tag + "the monster set belongs to map variant " +
                                                                                std::string(1, static_cast<char>('A' + m.day % kVariants)));
        relation(r, out, std::find(m.regularCodes.begin(), m.regularCodes.end(), m.bossCode) == m.regularCodes.end(), at + ".boss",
                 tag + "no regular monster takes the final boss's code");
        if (!m.slotCodes.empty()) {
            relation(r, out, m.secondSpecial.size() == 2, at + ".second_special", tag + "two spawns take the second special");
            if (d.byDay)
                relation(r, out, m.slotCodes[kSecondSpecialSlot] == 1701 + m.day, at + ".slot_codes",
                         tag + "the second special's code is 1701 plus the day code");
        }
        if (m.rareSpawns.empty()) continue;
        // A run of consecutive codes: four common codes, then the rare codes, the boss's code last.
        std::set<int> common, rare;
        for (std::size_t i = 0; i < m.regularCodes.size(); ++i) {
            const bool isRare = std::find(m.rareSpawns.begin(), m.rareSpawns.end(), static_cast<int>(i) + 1) != m.rareSpawns.end();
            (isRare ? rare : common).insert(m.regularCodes[i]);
        }
        relation(r, out, common.size() == 4, at + ".codes", tag + "the regular spawns off the rare spawns take four common codes");
        relation(r, out, !rare.empty() && rare.size() <= 2, at + ".codes", tag + "the rare spawns take one or two rare codes");
        const bool ordered = !common.empty() && !rare.empty() && *common.rbegin() < *rare.begin() && *rare.rbegin() < m.bossCode;
        bool consecutive = ordered && *common.begin() + static_cast<int>(common.size() + rare.size()) == m.bossCode;
        for (int c = ordered ? *common.begin() : 0; consecutive && c < m.bossCode; ++c) consecutive = common.count(c) || rare.count(c);
        relation(r, out, consecutive, at + ".codes", tag + "common codes, rare codes and the final boss's code form one run of consecutive codes");
    }
}

}  // namespace

const Template& dayBossTemplate() {
    static const TemplateOf<DayBoss> t;
    return t;
}

}  // namespace ss
