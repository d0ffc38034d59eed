// The mission stage: a mission played in the play area under the host's mission mode; when it
// ends, the end scene of the outcome moves every player into the reward room, where the boss
// chest and the treasure chests wait, held until a success. Four families fill the one template:
// each family is a row of kFamilies, with its mission code, its rules and the keys only its
// stages carry. A new family is a row here, a row of our host's mission modes for its code, and
// a fixture.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "templates/common.hpp"
#include "templates/templates.hpp"

namespace ss {
namespace {

constexpr std::string_view kOpening = "OpScene";
constexpr std::string_view kSuccess = "SceneSuccess";
constexpr std::string_view kTimeOut = "SceneTimeOut";
// What the host counts as a star stone, the fourth value of the star-stone Init.
constexpr int kStarStoneItem = 593;

struct FamilyRules {
    int bgm;                     // the stage BGM of every mission of the family
    std::string_view mapPrefix;  // the map file is this, the level and ".map"
    int bossChestBase;   // the boss chest's code is this plus the level
    int firstChestCode;  // the first treasure chest's code; the second is 680 plus the level
    bool thirdChest = false;  // levels 2 to 4 add a third, 684 plus the level
    bool logsEvent = false;   // EventCall logs the event code instead of parm1
    bool answersExitWarp = false;  // EventCall answers the exit warp object with 1
    bool flagsBossChest = false;  // the boss chest's death sets the game flag before the gate opens
    bool turnsBossChest = false;  // Load2 turns the boss chest to DIR_LEFT before the hold
    bool replaysArea = false;     // both end scenes set the play area again before moving the players
    bool countsDownInLoad = false;  // the stage times itself: Load starts its countdown last
};

struct MissionDef;

// One mission family: the family key's choice, the mission code its Game.Init sets up, its rules,
// and the keys only its stages carry, with how they are read, passed to Game.Init and checked.
struct Family {
    Named choice;
    int missionCode;
    FamilyRules rules;
    Keys keys;
    // Called once the spawns and the chests are read.
    void (*read)(const Reader& r, const toml::table& t, MissionDef& d);
    void (*init)(const MissionDef& d, Game& g);
    // The family's monsters and quotas; `room` is the reward room's rectangle, when it was found.
    void (*check)(const Reader& r, const MissionDef& d, const Rect* room, Problems& out);
};

constexpr Key kLevel{.name = "level", .type = KeyType::Integer, .meaning = "the mission level, the number in the map file's name", .lo = 1, .hi = 4};
constexpr Key kPlayArea{.name = "play_area", .type = KeyType::Tuple, .meaning = "the scroll rectangle of the mission, set in Load2; it holds the start",
                        .fields = shape::kRect};
constexpr Key kChest{.name = "chest index", .type = KeyType::Integer, .meaning = "a treasure chest's spawn index", .lo = 1, .hi = 200};
constexpr Key kChests{.name = "chests", .type = KeyType::List,
                      .meaning = "the treasure chests: the last spawns, consecutive, held until a success", .element = &kChest};
constexpr Key kTimeMs{.name = "time_ms", .type = KeyType::Integer,
                      .meaning = "the mission time passed to Game.Init, or the survivor countdown Load starts", .lo = 1000, .hi = 3'600'000};
constexpr Key kZone{.name = "zone", .type = KeyType::Tuple, .meaning = "defense only: the defense zone passed to Game.Init",
                    .presence = Presence::Optional, .absent = "not a defense mission", .fields = shape::kRect};
constexpr Key kMonsterCount{.name = "monster_count", .type = KeyType::Integer, .meaning = "defense only: the monster count passed to Game.Init",
                            .lo = 1, .hi = 100, .presence = Presence::Optional, .absent = "not a defense mission"};
constexpr Key kWaveFacing{.name = "wave facing", .type = KeyType::Facing, .meaning = "0 left, 1 right"};
constexpr Key kWaveFacings{.name = "wave_facings", .type = KeyType::List,
                           .meaning = "defense only: the facing Load2 gives each wave, spawns 1 on; waves face the zone",
                           .presence = Presence::Optional, .absent = "not a defense mission", .element = &kWaveFacing};
constexpr Key kKillCode{.name = "kill_code", .type = KeyType::Integer, .meaning = "burning only: the monster code Game.Init names",
                        .lo = 0, .hi = kCodeMax, .presence = Presence::Optional, .absent = "not a burning mission"};
constexpr Key kKillQuota{.name = "kill_quota", .type = KeyType::Integer,
                         .meaning = "burning only: the kills Game.Init asks for, as many as the burning monsters", .lo = 1, .hi = 200,
                         .presence = Presence::Optional, .absent = "not a burning mission"};
constexpr Key kStoneQuota{.name = "stone_quota", .type = KeyType::Integer, .meaning = "star stone only: the star stones Game.Init asks for",
                          .lo = 1, .hi = 1000, .presence = Presence::Optional, .absent = "not a star-stone mission"};
constexpr Key kStone{.name = "star stone", .type = KeyType::Tuple, .meaning = "one Game.Coin_Create", .fields = shape::kPos};
constexpr Key kStones{.name = "stones", .type = KeyType::List,
                      .meaning = "star stone only: the stones Load2 places, in call order, inside the play area and outside the reward room",
                      .presence = Presence::Optional, .absent = "not a star-stone mission", .element = &kStone};
constexpr Key kGoal{.name = "goal", .type = KeyType::Tuple,
                    .meaning = "survivor only: a player inside it (Script.CheckRect) stops the countdown and wins",
                    .presence = Presence::Optional, .absent = "not a survivor mission", .fields = shape::kRect};
constexpr Named kExceptions[] = {{"chest_codes_swapped", "the second and third treasure chests carry each other's codes"}};

struct MissionDef : StageDef {
    const Family* family = nullptr;  // the row of kFamilies the stage's family key chose
    int level = 1;                   // the mission level, 1 to 4
    Look look;                       // the head of Load
    // Spawn 0 the boss chest, then the family's monsters, then the treasure chests.
    std::vector<Spawn> spawns;
    int firstChest = 0;  // the spawn index of the first treasure chest
    Rect playArea;       // the mission's scroll rectangle, set in Load2
    int timeMs = 0;      // the mission time Game.Init gets, or the countdown a stage timing itself starts
    Rect zone;             // defense: the zone Game.Init gets
    int monsterCount = 0;  // defense: the monster count Game.Init gets
    // One facing per wave; waves are spawns 1 to the number of facings.
    std::vector<int> waveFacings;
    int killCode = 0, killQuota = 0;  // burning: the monster code and the kills Game.Init asks for
    int stoneQuota = 0;               // star stone: the stones Game.Init asks for
    std::vector<Pos> stones;          // star stone: the stones Load2 places, in call order
    std::optional<Rect> goal;         // survivor: a player inside it stops the countdown and wins
    std::vector<std::string> exceptions;  // the deviations from the family's relations the stage names

    int chestEnd() const { return static_cast<int>(spawns.size()); }
    int waves() const { return static_cast<int>(waveFacings.size()); }
    // Spawns 1 to the first treasure chest.
    int monsters() const { return firstChest - 1; }
};

// Each of the family's monsters with its spawn index, and the name a message gives it.
template <class Each>
void forEachMonster(const MissionDef& d, Each&& each) {
    for (int i = 1; i < d.firstChest; ++i) each(i, d.spawns[static_cast<std::size_t>(i)], "spawn " + std::to_string(i));
}

// ---- defense: waves held until the opening scene, judged by the host from the zone and the time

constexpr const Key* kDefenseKeys[] = {&kZone, &kMonsterCount, &kWaveFacings};

void readDefense(const Reader& r, const toml::table& t, MissionDef& d) {
    if (!r.has(t, kZone)) return;
    d.zone = r.rect(t, kZone);
    d.monsterCount = r.optInteger(t, kMonsterCount).value_or(1);
    for (const auto& n : r.array(t, kWaveFacings)) d.waveFacings.push_back(r.facing(n, kWaveFacing.name));
    // A stage without spawns is reported once, at its spawns; its waves are not counted again.
    const toml::array* spawns = t.get_as<toml::array>(keys::kSpawns.name);
    if (d.waves() != d.monsters() && spawns && !spawns->empty()) {
        r.problem(&r.need(t, kWaveFacings), "one facing for each wave, spawns 1 to " + std::to_string(d.monsters()));
        d.waveFacings.resize(static_cast<std::size_t>(std::max(d.monsters(), 0)), DIR_LEFT);
    }
}

void checkDefense(const Reader& r, const MissionDef& d, const Rect*, Problems& out) {
    if (!d.waves()) return;
    forEachMonster(d, [&](int i, const Spawn& m, const std::string& which) {
        const int facing = d.waveFacings[static_cast<std::size_t>(i - 1)];
        const bool ok = m.x < d.zone.x1 ? facing == DIR_RIGHT : m.x > d.zone.x2 && facing == DIR_LEFT;
        relation(r, out, ok, "wave_facings[" + std::to_string(i - 1) + "]", which + ": a wave stands beside the defense zone, facing it");
        relation(r, out, m.fourth > 0, spawnAt(static_cast<std::size_t>(i)), which + ": a wave's fourth value is its walk to the zone, above 0");
    });
}

// ---- survivor: the stage's own countdown, won on the first tick a player stands in the goal zone

constexpr const Key* kSurvivorKeys[] = {&kGoal};

void readSurvivor(const Reader& r, const toml::table& t, MissionDef& d) {
    if (r.has(t, kGoal)) d.goal = r.rect(t, kGoal);
}

void checkSurvivor(const Reader& r, const MissionDef& d, const Rect*, Problems& out) {
    forEachMonster(d, [&](int i, const Spawn& m, const std::string& which) {
        relation(r, out, m.fourth == 150000 && m.code != d.spawns[0].code, spawnAt(static_cast<std::size_t>(i)),
                 which + ": a survivor monster takes the fourth value 150000");
    });
    if (d.goal) relation(r, out, d.goal->x1 >= d.playArea.x1 && d.goal->x2 <= d.playArea.x2, "goal", "the goal zone lies inside the play area");
}

// ---- burning: a kill quota of one monster code, judged by the host

constexpr const Key* kBurningKeys[] = {&kKillCode, &kKillQuota};

void readBurning(const Reader& r, const toml::table& t, MissionDef& d) {
    d.killCode = r.optInteger(t, kKillCode).value_or(0);
    d.killQuota = r.optInteger(t, kKillQuota).value_or(1);
}

void checkBurning(const Reader& r, const MissionDef& d, const Rect*, Problems& out) {
    forEachMonster(d, [&](int i, const Spawn& m, const std::string& which) {
        relation(r, out, m.code == d.killCode && inside(d.playArea, m.pos()), spawnAt(static_cast<std::size_t>(i)),
                 which + ": a burning monster has the kill code and stands inside the play area");
    });
    relation(r, out, d.monsters() == d.killQuota, "kill_quota", "the stage places exactly as many burning monsters as the kill quota asks");
}

// ---- star stone: star stones placed in Load2, a quota of them judged by the host

constexpr const Key* kStarStoneKeys[] = {&kStoneQuota, &kStones};

void readStarStone(const Reader& r, const toml::table& t, MissionDef& d) {
    if (!r.has(t, kStones)) return;
    d.stoneQuota = r.optInteger(t, kStoneQuota).value_or(1);
    for (const auto& n : r.array(t, kStones)) {
        const auto v = r.ints(n, kStone.name, 2);
        d.stones.push_back({v[0], v[1]});
    }
    if (d.stones.size() > 1000) r.problem(&r.need(t, kStones), "more than 1000 star stones");
}

void checkStarStone(const Reader& r, const MissionDef& d, const Rect* room, Problems& out) {
    relation(r, out, d.monsters() == 0, "spawns", "a star-stone mission places no monsters");
    for (std::size_t i = 0; i < d.stones.size(); ++i) {
        const Pos p = d.stones[i];
        const std::string at = "stones[" + std::to_string(i) + "]";
        if (room)
            relation(r, out, inside(d.playArea, p) && !inside(*room, p), at,
                     "star stone " + std::to_string(i + 1) + " lies inside the play area and outside the reward room");
        relation(r, out, std::find(d.stones.begin(), d.stones.begin() + static_cast<std::ptrdiff_t>(i), p) == d.stones.begin() + static_cast<std::ptrdiff_t>(i),
                 at, "star stone " + std::to_string(i + 1) + " repeats an earlier point");
    }
    relation(r, out, static_cast<int>(d.stones.size()) >= d.stoneQuota, "stone_quota", "the stage places at least as many star stones as the quota");
}

constexpr std::array kFamilies{
    Family{.choice = {"defense", "MISSION_DEFENSE: waves held until the opening scene, judged by the host from the zone and the time"},
           .missionCode = MISSION_DEFENSE,
           .rules = {.bgm = 5, .mapPrefix = "Day_Defense_", .bossChestBase = 393, .firstChestCode = 685, .logsEvent = true, .answersExitWarp = true},
           .keys = kDefenseKeys,
           .read = readDefense,
           .init =
               [](const MissionDef& d, Game& g) {
                   g.Init(d.family->missionCode, d.zone.x1, d.zone.y1, d.zone.x2, d.zone.y2, d.monsterCount, d.timeMs);
               },
           .check = checkDefense},
    Family{.choice = {"survivor", "MISSION_SCRIPTED: the stage's own countdown, won on the first tick a player stands in the goal zone"},
           .missionCode = MISSION_SCRIPTED,
           .rules = {.bgm = 4, .mapPrefix = "Day_Survivor_", .bossChestBase = 397, .firstChestCode = 693, .thirdChest = true,
                     .countsDownInLoad = true},
           .keys = kSurvivorKeys,
           .read = readSurvivor,
           .init = [](const MissionDef& d, Game& g) { g.Init(d.family->missionCode); },
           .check = checkSurvivor},
    Family{.choice = {"burning", "MISSION_BURNING: a kill quota of one monster code, judged by the host"},
           .missionCode = MISSION_BURNING,
           .rules = {.bgm = 7, .mapPrefix = "Day_Burning_", .bossChestBase = 393, .firstChestCode = 685, .flagsBossChest = true,
                     .turnsBossChest = true, .replaysArea = true},
           .keys = kBurningKeys,
           .read = readBurning,
           .init = [](const MissionDef& d, Game& g) { g.Init(d.family->missionCode, 0, d.killCode, d.killQuota, d.timeMs); },
           .check = checkBurning},
    Family{.choice = {"star_stone", "MISSION_STAR_STONE: star stones placed in Load2, a quota of them judged by the host"},
           .missionCode = MISSION_STAR_STONE,
           .rules = {.bgm = 8, .mapPrefix = "Day_Star_", .bossChestBase = 397, .firstChestCode = 693, .thirdChest = true, .answersExitWarp = true},
           .keys = kStarStoneKeys,
           .read = readStarStone,
           .init = [](const MissionDef& d, Game& g) { g.Init(d.family->missionCode, 0, d.stoneQuota, kStarStoneItem, d.timeMs); },
           .check = checkStarStone},
};

constexpr auto kFamilyChoices = [] {
    std::array<Named, kFamilies.size()> out{};
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = kFamilies[i].choice;
    return out;
}();
constexpr Key kFamily{.name = "family", .type = KeyType::Choice, .meaning = "the mission family, whose rules the stage follows",
                      .choices = kFamilyChoices};

// The template's keys: those of every stage, each family's own, then the exceptions.
constexpr const Key* kCommonKeys[] = {&kTemplateKey, &kFamily,   &kLevel,   &keys::kMap, &keys::kStart,  &keys::kLayers,
                                      &keys::kColors, &keys::kBgm, &kPlayArea, &kChests,    &kTimeMs,       &keys::kSpawns};
constexpr std::size_t familyKeyCount() {
    std::size_t n = 0;
    for (const Family& f : kFamilies) n += f.keys.size();
    return n;
}
constexpr auto kKeys = [] {
    std::array<const Key*, std::size(kCommonKeys) + familyKeyCount() + 1> out{};
    std::size_t n = 0;
    for (const Key* k : kCommonKeys) out[n++] = k;
    for (const Family& f : kFamilies)
        for (const Key* k : f.keys) out[n++] = k;
    out[n] = &keys::kExceptions;
    return out;
}();

struct MissionState {
    double fTime = 0;
    std::int8_t event = 0;   // 1 once the opening scene was started
    std::int8_t event1 = 0;  // 1 once the goal zone was reached
};
static_assert(kFitsInstance<MissionState>);

void setAction(Script& s, const ObjectChange& c, int id) { s.SetObjectAction(c.kind, id, c.a, c.b); }

class Mission {
public:
    static constexpr TemplateHead<MissionDef, MissionState> kHead{.name = "mission", .keys = kKeys, .exceptions = kExceptions};

    void parse(const Reader& r, const toml::table& t, MissionDef* d) const {
        d->family = &kFamilies[static_cast<std::size_t>(r.choice(t, kFamily))];
        for (const Family& f : kFamilies) {
            const bool own = &f == d->family;
            for (const Key* k : f.keys) {
                if (!own && r.has(t, *k))
                    r.problem(&r.need(t, *k), std::string(k->name) + " belongs to another mission family than " + std::string(d->family->choice.name));
                // Optional for the template, each is required of its family's stages.
                if (own && !r.has(t, *k))
                    r.problem(&t, "missing key '" + std::string(k->name) + "', which every " + std::string(d->family->choice.name) + " mission has");
            }
        }
        d->level = r.integer(t, kLevel);
        d->look = readLook(r);
        d->playArea = r.rect(t, kPlayArea);
        d->timeMs = r.integer(t, kTimeMs);
        d->spawns = readSpawns(r, t, keys::kSpawns);
        const bool noSpawns = d->spawns.empty();
        if (noSpawns) {
            r.problem(&r.need(t, keys::kSpawns), "spawn 0, the boss chest, is missing");
            d->spawns.push_back({0, 0, 0, SPAWN_PLAIN});
        }
        const int last = static_cast<int>(d->spawns.size()) - 1;
        // Chests name spawns: without any spawn they are not judged, so one fault gives one report.
        const auto& chests = noSpawns ? Reader::standInArray() : r.array(t, kChests);
        int prev = 0;
        for (const auto& n : chests) {
            const int c = r.integer(n, kChest.name, 1, std::max(last, 1));
            if (prev && c != prev + 1) r.problem(&n, "treasure chests are consecutive spawns");
            if (!prev) d->firstChest = c;
            prev = c;
        }
        if (!prev || prev != last) {
            if (!noSpawns) r.problem(&r.need(t, kChests), "the treasure chests are the last spawns, at least one");
            d->firstChest = last + 1;
        }
        d->family->read(r, t, *d);
        d->exceptions = readExceptions(r, t, keys::kExceptions, kExceptions);
    }

    std::vector<std::string> startedScenes(const MissionDef&) const {
        return {std::string(kOpening), std::string(kSuccess), std::string(kTimeOut)};
    }

    EntryResult Load(const MissionDef& d, const Choice&, MissionState&, Host& h, double) const {
        emitLook(d.look, d.name, h.script);
        d.family->init(d, h.game);
        emitSpawns(d.spawns, h.script);
        h.script.SetFinalBoss(d.spawns[0].code);
        // The stage that times itself starts its countdown here, before Load2 holds the mission.
        if (d.family->rules.countsDownInLoad) h.game.StoryTimer(d.timeMs);
        return 0;
    }

    EntryResult Load2(const MissionDef& d, const Choice&, MissionState&, Host& h, double) const {
        Script& s = h.script;
        const Rect& a = d.playArea;
        // Waves are turned and held with the chests; the play area follows the last hold.
        if (d.waves()) {
            for (int i = 1; i <= d.waves(); ++i) s.SetEnemyDirection(i, d.waveFacings[static_cast<std::size_t>(i - 1)]);
            setAction(s, SPAWN_HOLD, 0);
            for (int i = 1; i <= d.waves(); ++i) setAction(s, SPAWN_HOLD, i);
            for (int i = d.firstChest; i < d.chestEnd(); ++i) setAction(s, SPAWN_HOLD, i);
            s.SetScrollRect(a.x1, a.y1, a.x2, a.y2);
            setAction(s, OBJECT_OPEN, MISSION_GATE_OBJECT);
        } else {
            s.SetScrollRect(a.x1, a.y1, a.x2, a.y2);
            for (const Pos& p : d.stones) h.game.Coin_Create(p.x, p.y);
            setAction(s, SPAWN_HOLD, 0);
            for (int i = d.firstChest; i < d.chestEnd(); ++i) setAction(s, SPAWN_HOLD, i);
            setAction(s, OBJECT_OPEN, MISSION_GATE_OBJECT);
            if (d.family->rules.turnsBossChest) s.SetEnemyDirection(0, DIR_LEFT);
        }
        h.game.Hold(1);
        return 0;
    }

    EntryResult Update(const MissionDef& d, const Choice&, MissionState& st, Host& h, double dt) const {
        st.fTime += dt;
        if (st.fTime > 0 && st.event == 0) {
            h.script.RegisterCore(kOpening, -1);
            st.event = 1;
        } else if (d.goal && st.event1 == 0) {
            const Rect& g = *d.goal;
            // Asked whatever the hold or an outcome already reported; the host judges what follows.
            if (h.script.CheckRect(g.x1, g.y1, g.x2, g.y2) != -1) {
                h.game.StoryTimer(-1);
                h.game.StorySetSuccess(1);
                st.event1 = 1;
            }
        }
        return 0;
    }

    EntryResult EventCall(const MissionDef& d, const Choice&, MissionState&, Host& h, std::int64_t event, std::int64_t,
                          std::int64_t parm1, std::int64_t) const {
        const FamilyRules& f = d.family->rules;
        h.script.Log(f.logsEvent ? event : parm1);
        if (event == SC_EVENT_OBJECT && parm1 == EXIT_WARP_OBJECT && f.answersExitWarp) return 1;
        if (event == SC_EVENT_MON_DIE && parm1 == 0) {
            if (f.flagsBossChest) h.script.SetGameFlagAll(-1, 1);
            setAction(h.script, OBJECT_OPEN, MISSION_GATE_OBJECT);
        } else if (event == SC_EVENT_HUNT_FLAG) {
            h.script.SetGameFlagAll(-1, 1);
        }
        return 0;
    }

    EntryResult MissionProcess(const MissionDef&, const Choice&, MissionState&, Host& h, std::int64_t outcome) const {
        // No state: every call starts the scene of its outcome; a failure ends as a time-out does.
        h.script.RegisterCore(outcome == MISSION_SUCCESS ? kSuccess : kTimeOut, -1);
        return 0;
    }

    void check(const Reader& r, const MissionDef& d, Problems& out) const;
};

std::int64_t argOf(const SceneCall& c, std::size_t k) {
    const auto* v = k < c.args.size() ? std::get_if<std::int64_t>(&c.args[k]) : nullptr;
    return v ? *v : INT64_MIN;
}

bool isAction(const SceneCall& c, const ObjectChange& ch, std::int64_t id) {
    return c.op == Op::SetObjectAction && argOf(c, 0) == ch.kind && argOf(c, 1) == id && argOf(c, 2) == ch.a && argOf(c, 3) == ch.b;
}

// The spawns a scene holds or releases, in call order.
std::vector<int> spawnsChanged(const Scene& s, const ObjectChange& ch) {
    std::vector<int> v;
    for (const auto& st : s.steps)
        if (st.call.op == Op::SetObjectAction && argOf(st.call, 0) == ch.kind && argOf(st.call, 2) == ch.a && argOf(st.call, 3) == ch.b)
            v.push_back(static_cast<int>(argOf(st.call, 1)));
    return v;
}

std::ptrdiff_t indexOf(const Scene& s, Op op, std::size_t from = 0) {
    for (std::size_t i = from; i < s.steps.size(); ++i)
        if (s.steps[i].call.op == op) return static_cast<std::ptrdiff_t>(i);
    return -1;
}

std::vector<int> range(int lo, int end) {
    std::vector<int> v;
    for (int i = lo; i < end; ++i) v.push_back(i);
    return v;
}

Rect rectAt(const Scene& s, std::ptrdiff_t i) {
    const SceneCall& c = s.steps[static_cast<std::size_t>(i)].call;
    return {static_cast<int>(argOf(c, 0)), static_cast<int>(argOf(c, 1)), static_cast<int>(argOf(c, 2)), static_cast<int>(argOf(c, 3))};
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
    if (at < 0 || static_cast<std::size_t>(at) + 1 >= s.steps.size() || s.steps[static_cast<std::size_t>(at) + 1].call.op != Op::SetScrollRect)
        return room;
    const SceneCall& c = s.steps[static_cast<std::size_t>(at)].call;
    room.point = {static_cast<int>(argOf(c, 0)), static_cast<int>(argOf(c, 1))};
    room.facing = static_cast<int>(argOf(c, 2));
    room.rect = rectAt(s, at + 1);
    room.found = true;
    return room;
}

void Mission::check(const Reader& r, const MissionDef& d, Problems& out) const {
    const FamilyRules& f = d.family->rules;
    const std::string_view family = d.family->choice.name;
    const Spawn& boss = d.spawns[0];
    const std::string lvl = std::to_string(d.level);
    relation(r, out, d.look.bgm == f.bgm, "bgm", "the " + std::string(family) + " missions play BGM " + std::to_string(f.bgm));
    relation(r, out, d.look.map == std::string(f.mapPrefix) + lvl + ".map", "map",
             "a mission of level " + lvl + " loads " + std::string(f.mapPrefix) + lvl + ".map");
    relation(r, out, boss.code == f.bossChestBase + d.level && boss.fourth == SPAWN_PLAIN, spawnAt(0),
             "spawn 0 is the boss chest, code " + std::to_string(f.bossChestBase + d.level) + " with fourth value -1");
    relation(r, out, inside(d.playArea, d.look.start), "start", "the start lies inside the play area");

    // Treasure chests: the first two on the boss chest, a third on its y 40 to 130 px beside it.
    const int chests = d.chestEnd() - d.firstChest;
    const int want = f.thirdChest && d.level > 1 ? 3 : 2;
    relation(r, out, chests == want, "chests", "a mission of this family and level has " + std::to_string(want) + " treasure chests");
    const bool swapped = hasException(d.exceptions, "chest_codes_swapped");
    const int codes[] = {f.firstChestCode, (swapped ? 684 : 680) + d.level, (swapped ? 680 : 684) + d.level};
    for (int k = 0; k < chests && k < 3; ++k) {
        const Spawn& c = d.spawns[static_cast<std::size_t>(d.firstChest + k)];
        const std::string which = "treasure chest " + std::to_string(k + 1) + " (spawn " + std::to_string(d.firstChest + k) + ")";
        const std::string at = spawnAt(static_cast<std::size_t>(d.firstChest + k));
        relation(r, out, c.code == codes[k] && c.fourth == SPAWN_PLAIN, at,
                 which + " has code " + std::to_string(codes[k]) + " and fourth value -1");
        const int dx = std::abs(c.x - boss.x);
        relation(r, out, c.y == boss.y && (k < 2 ? dx == 0 : dx >= 40 && dx <= 130), at,
                 which + (k < 2 ? " stands on the boss chest" : " stands on the boss chest's y, 40 to 130 px beside it") + " (found " +
                     std::to_string(dx) + " px off)");
    }

    // The family's monsters and quotas; star stones lie outside the reward room of the success scene.
    const Scene* op = d.scene(kOpening);
    const Scene* win = d.scene(kSuccess);
    const Scene* lose = d.scene(kTimeOut);
    const RewardRoom room = win ? rewardRoomOf(*win) : RewardRoom{};
    d.family->check(r, d, room.found ? &room.rect : nullptr, out);

    // Scenes: the opening releases only waves, after the hold is lifted; the success scene frees
    // spawn 0 and the treasure chests under no fade and closes the gate after its pause; the
    // time-out scene frees nothing and leaves the gate alone.
    // A scene's problem is reported at the top of its own file.
    auto inScene = [&](bool ok, std::string_view scene, std::string message) {
        if (!ok) out.push_back(sceneAt(r, d, scene, "", std::move(message)));
    };
    if (!op || !win || !lose) return;
    const auto released = spawnsChanged(*op, SPAWN_RELEASE);
    inScene(released == range(1, d.waves() + 1) && (released.empty() || indexOf(*op, Op::GameHold) >= 0), kOpening,
             std::string(kOpening) + " releases the waves (and nothing else), in spawn order, after Game.Hold(0)");
    inScene(indexOf(*op, Op::GameHold) >= 0 && indexOf(*op, Op::MesEnd) < indexOf(*op, Op::GameHold), kOpening,
             std::string(kOpening) + " lifts the mission hold after its briefing");

    std::vector<int> freed = {0};
    for (int i = d.firstChest; i < d.chestEnd(); ++i) freed.push_back(i);
    const auto fade = indexOf(*win, Op::FadeOut);
    const auto firstRelease = std::find_if(win->steps.begin(), win->steps.end(), [](const SceneStep& s) { return isAction(s.call, SPAWN_RELEASE, 0); });
    inScene(spawnsChanged(*win, SPAWN_RELEASE) == freed && fade >= 0 && firstRelease - win->steps.begin() > fade, kSuccess,
             std::string(kSuccess) + " releases spawn 0 and then each treasure chest in spawn order, after Script.FadeOut()");
    std::ptrdiff_t close = -1;
    for (std::size_t i = 0; i < win->steps.size(); ++i)
        if (isAction(win->steps[i].call, OBJECT_CLOSE, MISSION_GATE_OBJECT)) close = static_cast<std::ptrdiff_t>(i);
    const auto pause = indexOf(*win, Op::SetDelay, fade < 0 ? 0 : static_cast<std::size_t>(fade));
    inScene(close >= 0 && pause >= 0 && pause < close, kSuccess, std::string(kSuccess) + " closes gate 700 after its pause");
    inScene(spawnsChanged(*lose, SPAWN_RELEASE).empty(), kTimeOut, std::string(kTimeOut) + " releases no spawn");
    inScene(std::none_of(lose->steps.begin(), lose->steps.end(), [](const SceneStep& s) {
                 return s.call.op == Op::SetObjectAction && argOf(s.call, 0) == OBJECT_KIND_MAP && argOf(s.call, 1) == MISSION_GATE_OBJECT;
             }),
             kTimeOut, std::string(kTimeOut) + " leaves gate 700 as it is");
    for (const Scene* s : {win, lose}) {
        const std::vector<int> holds = spawnsChanged(*s, SPAWN_HOLD);
        inScene(holds == range(1, d.waves() + 1), s->name, s->name + " holds every wave (and nothing else), in spawn order");
        const auto first = indexOf(*s, Op::SetScrollRect);
        const bool replay = first >= 0 && first < indexOf(*s, Op::NpcSetPosAllPlayer) && rectAt(*s, first) == d.playArea;
        inScene(replay == f.replaysArea, s->name,
                 s->name + (f.replaysArea ? " sets the play area again before moving the players" : " sets no play area before moving the players"));
    }

    // The reward room: beside the boss chest on its y, facing it, its rectangle around every chest.
    inScene(room == rewardRoomOf(*lose), kTimeOut, "both end scenes move the players to one reward room point and rectangle");
    if (!room.found) {
        inScene(false, kSuccess, std::string(kSuccess) + " moves the players with NPC.SetPosAllPlayer and sets the reward room rectangle right after");
        return;
    }
    const int dx = room.point.x - boss.x;
    inScene(std::abs(room.point.y - boss.y) <= 2 && std::abs(dx) >= 110 && std::abs(dx) <= 321, kSuccess,
             "the reward room point lies on the boss chest's y, 110 to 321 px beside it (found " + std::to_string(dx) + ", " +
                 std::to_string(room.point.y - boss.y) + ")");
    inScene(room.facing == (dx < 0 ? DIR_RIGHT : DIR_LEFT), kSuccess, "the reward room point faces the boss chest");
    bool encloses = inside(room.rect, room.point);
    for (int i = d.firstChest; i < d.chestEnd(); ++i) encloses = encloses && inside(room.rect, d.spawns[static_cast<std::size_t>(i)].pos());
    inScene(encloses && inside(room.rect, boss.pos()), kSuccess, "the reward room rectangle encloses its point and every chest");
}

}  // namespace

const Template& missionTemplate() {
    static const TemplateOf<Mission> t;
    return t;
}

}  // namespace ss
