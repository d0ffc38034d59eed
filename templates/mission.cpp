// The mission stage: a mission played in the play area under the host's mission mode; when it
// ends, the end scene of the outcome moves every player into the reward room, where the boss
// chest and the treasure chests wait, held until a success. Four families fill the one template:
// each family is a row of kFamilies, with its family row (limits and exceptions) and its own
// relations, its mission code, its rules and the keys only its stages carry. A new family is a
// row here, a row of our host's mission modes for its code, and a fixture.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "templates/common.hpp"
#include "templates/family.hpp"
#include "templates/relations.hpp"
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
    // The first treasure chest's code; the second is 680 plus the level, and a third, which levels
    // 2 to 4 of a family with the third chest's bound add, 684 plus the level.
    int firstChestCode;
    bool logsEvent = false;   // EventCall logs the event code instead of parm1
    bool answersExitWarp = false;  // EventCall answers the exit warp object with 1
    bool flagsBossChest = false;  // the boss chest's death sets the game flag before the gate opens
    bool turnsBossChest = false;  // Load2 turns the boss chest to DIR_LEFT before the hold
    bool replaysArea = false;     // both end scenes set the play area again before moving the players
    bool countsDownInLoad = false;  // the stage times itself: Load starts its countdown last
};

struct MissionDef;

// One mission family: its row (name, limits, exceptions) with its own relations, the
// mission code its Game.Init sets up, its rules, and the keys only its stages carry, with how
// they are read and passed to Game.Init.
struct MissionFamily {
    // Its read hook is called once the spawns and the chests are read.
    FamilyOf<MissionDef> of;
    int missionCode;
    FamilyRules rules;
    void (*init)(const MissionDef& d, Game& g);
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
// The deviations a mission family may allow, as values its row lists.
enum class MissionException { ChestCodesSwapped };
constexpr Exception kChestCodesSwapped =
    exception(MissionException::ChestCodesSwapped, "chest_codes_swapped", "the second and third treasure chests carry each other's codes");
// Only a family with a third treasure chest has two codes to swap.
constexpr Exception kThirdChestExceptions[] = {kChestCodesSwapped};

// Every family's bounds: the end scenes place the players 110 to 321 px beside the boss chest,
// within 2 px of its y. A family with a third treasure chest stands it 40 to 130 px beside it.
constexpr Limits kTwoChests{.playersDistance = Span{110, 321}, .playersOffBossY = 2};
constexpr Limits kThreeChests{.playersDistance = Span{110, 321}, .playersOffBossY = 2, .thirdChestBeside = Span{40, 130}};

struct MissionDef : StageDef {
    const MissionFamily* family = nullptr;  // the row of kFamilies the stage's family key chose
    FamilyRules rules;                      // the family's rules, which a tick and an event read
    int level = 1;                          // the mission level, 1 to 4
    Look look;                              // the head of Load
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
    ExceptionSet exceptions;          // the deviations from the family's relations the stage names

    int chestEnd() const { return static_cast<int>(spawns.size()); }
    int waves() const { return static_cast<int>(waveFacings.size()); }
    // Spawns 1 to the first treasure chest.
    int monsters() const { return firstChest - 1; }
};

// Where a report on spawn i's value k (0 the code, 1 x, 2 y, 3 the fourth value) goes.
Place spawnValueAt(const Reader& r, int i, int k) { return keyAt(r, "spawns[" + std::to_string(i) + "][" + std::to_string(k) + "]"); }

// Each of the family's monsters with its spawn index, and the name a message gives it.
template <class Each>
void forEachMonster(const MissionDef& d, std::string_view kind, Each&& each) {
    for (int i = 1; i < d.firstChest; ++i)
        each(i, d.spawns[static_cast<std::size_t>(i)], "spawn " + std::to_string(i) + " (a " + std::string(kind) + ")");
}

// The reward room's rectangle SceneSuccess sets, when it sets one where the room is read from.
std::optional<Rect> rewardRect(const MissionDef& d);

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
        r.problem(&r.need(t, kWaveFacings), "wave_facings must give one facing for each wave, spawns 1 to " + std::to_string(d.monsters()) +
                                                ": it gives " + std::to_string(d.waves()));
        d.waveFacings.resize(static_cast<std::size_t>(std::max(d.monsters(), 0)), DIR_LEFT);
    }
}

// Each wave stands beside the zone, faces it and walks to it.
void checkWaves(const Check& c, const MissionDef& d) {
    if (!d.waves()) return;
    forEachMonster(d, "wave", [&](int i, const Spawn& m, const std::string& which) {
        const int facing = d.waveFacings[static_cast<std::size_t>(i - 1)];
        const bool beside = m.x < d.zone.x1 || m.x > d.zone.x2;
        must(c.out, beside, spawnValueAt(c.r, i, 1),
             which + " must stand beside the defense zone's x range " + std::to_string(d.zone.x1) + " to " + std::to_string(d.zone.x2) +
                 ": its x " + std::to_string(m.x) + " lies within it");
        if (beside)
            mustFace(c.out, c.at("wave_facings[" + std::to_string(i - 1) + "]"), which, "the defense zone", facing, m.x,
                     m.x < d.zone.x1 ? d.zone.x1 : d.zone.x2);
        must(c.out, m.fourth > 0, spawnValueAt(c.r, i, 3),
             "the fourth value of " + which + ", its walk to the zone, must be above 0: found " + std::to_string(m.fourth));
    });
}

// ---- survivor: the stage's own countdown, won on the first tick a player stands in the goal zone

constexpr const Key* kSurvivorKeys[] = {&kGoal};

void readSurvivor(const Reader& r, const toml::table& t, MissionDef& d) {
    if (r.has(t, kGoal)) d.goal = r.rect(t, kGoal);
}

// Each monster runs the survivor's way and is no boss chest.
void checkSurvivors(const Check& c, const MissionDef& d) {
    forEachMonster(d, "survivor monster", [&](int i, const Spawn& m, const std::string& which) {
        mustEqual(c.out, spawnValueAt(c.r, i, 3), "the fourth value of " + which, m.fourth, 150000);
        must(c.out, m.code != d.spawns[0].code, spawnValueAt(c.r, i, 0),
             which + " must not carry the boss chest's code " + std::to_string(d.spawns[0].code) + ": found " + std::to_string(m.code));
    });
}

// The goal lies within the play area's x range.
void checkGoal(const Check& c, const MissionDef& d) {
    if (!d.goal) return;
    const Rect& g = *d.goal;
    const std::string head = "the goal zone must lie inside the play area's x range " + std::to_string(d.playArea.x1) + " to " +
                             std::to_string(d.playArea.x2) + ": its ";
    if (must(c.out, g.x1 >= d.playArea.x1, c.at("goal[0]"), head + "left edge " + std::to_string(g.x1) + " lies left of " + std::to_string(d.playArea.x1)))
        must(c.out, g.x2 <= d.playArea.x2, c.at("goal[2]"), head + "right edge " + std::to_string(g.x2) + " lies right of " + std::to_string(d.playArea.x2));
}

// ---- burning: a kill quota of one monster code, judged by the host

constexpr const Key* kBurningKeys[] = {&kKillCode, &kKillQuota};

void readBurning(const Reader& r, const toml::table& t, MissionDef& d) {
    d.killCode = r.optInteger(t, kKillCode).value_or(0);
    d.killQuota = r.optInteger(t, kKillQuota).value_or(1);
}

// Each monster is one to kill, inside the play area.
void checkBurning(const Check& c, const MissionDef& d) {
    forEachMonster(d, "burning monster", [&](int i, const Spawn& m, const std::string& which) {
        must(c.out, m.code == d.killCode, spawnValueAt(c.r, i, 0),
             "the code of " + which + " must be the kill code " + std::to_string(d.killCode) + ": found " + std::to_string(m.code));
        mustHoldPoint(c.r, c.out, d.playArea, "the play area", m.pos(), which, "spawns[" + std::to_string(i) + "]", 1);
    });
}

// The quota counts every monster.
void checkKillQuota(const Check& c, const MissionDef& d) {
    mustEqual(c.out, c.at("kill_quota"), "the kill quota, as many as the burning monsters,", d.killQuota, d.monsters());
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
    if (d.stones.size() > 1000)
        r.problem(&r.need(t, kStones), "a stage must place at most 1000 star stones: found " + std::to_string(d.stones.size()));
}

// The stones are the whole mission: no monsters.
void checkNoMonsters(const Check& c, const MissionDef& d) {
    must(c.out, d.monsters() == 0, c.at("spawns[1]"),
         "a star-stone mission must place no monsters: the treasure chests begin at spawn " + std::to_string(d.firstChest));
}

// Each stone where a player can pick it up before the end, at a point of its own.
void checkStarStones(const Check& c, const MissionDef& d) {
    const std::optional<Rect> room = rewardRect(d);
    for (std::size_t i = 0; i < d.stones.size(); ++i) {
        const Pos p = d.stones[i];
        const std::string at = "stones[" + std::to_string(i) + "]";
        const std::string which = "star stone " + std::to_string(i + 1);
        if (!room) continue;
        mustHoldPoint(c.r, c.out, d.playArea, "the play area", p, which, at, 0);
        must(c.out, !inside(*room, p), c.at(at), which + " at " + str(p) + " must lie outside the reward room " + str(*room) + ": it lies inside");
    }
    for (std::size_t i = 0; i < d.stones.size(); ++i) {
        const auto first = std::find(d.stones.begin(), d.stones.end(), d.stones[i]) - d.stones.begin();
        must(c.out, static_cast<std::size_t>(first) == i, c.at("stones[" + std::to_string(i) + "]"),
             "star stone " + std::to_string(i + 1) + " must lie at a point of its own: " + str(d.stones[i]) + " is star stone " +
                 std::to_string(first + 1) + "'s");
    }
}

// No more stones asked than placed.
void checkStoneQuota(const Check& c, const MissionDef& d) {
    must(c.out, static_cast<int>(d.stones.size()) >= d.stoneQuota, c.at("stone_quota"),
         "the stone quota must be at most the star stones placed, " + std::to_string(d.stones.size()) + ": found " + std::to_string(d.stoneQuota));
}

// Each family's own relations, which it runs between those of the stage file and those of the scenes.
constexpr Relation<MissionDef> kDefenseRelations[] = {
    {checkWaves, "each wave stands beside the defense zone, faces it, and walks to it (fourth value above 0)"}};
constexpr Relation<MissionDef> kSurvivorRelations[] = {{checkSurvivors, "each monster takes the fourth value 150000 and not the boss chest's code"},
                                                       {checkGoal, "the goal zone lies inside the play area's x range"}};
constexpr Relation<MissionDef> kBurningRelations[] = {{checkBurning, "each monster has the kill code and stands inside the play area"},
                                                      {checkKillQuota, "the kill quota equals the number of monsters"}};
constexpr Relation<MissionDef> kStarStoneRelations[] = {
    {checkNoMonsters, "the stage places no monsters"},
    {checkStarStones, "each star stone lies inside the play area, outside the reward room, at a point of its own"},
    {checkStoneQuota, "the stone quota is at most the star stones placed"}};

// The relations every family shares, defined with the scenes they read below.
void checkLook(const Check& c, const MissionDef& d);
void checkStart(const Check& c, const MissionDef& d);
void checkBossChest(const Check& c, const MissionDef& d);
void checkTreasureChests(const Check& c, const MissionDef& d);
void checkOpening(const Check& c, const MissionDef& d);
void checkSuccess(const Check& c, const MissionDef& d);
void checkTimeOut(const Check& c, const MissionDef& d);
void checkEndScenes(const Check& c, const MissionDef& d);
void checkRewardRoom(const Check& c, const MissionDef& d);

// A relation of the scenes, which only a stage with all three scenes is judged by.
template <Relation<MissionDef>::Judge J>
void withScenes(const Check& c, const MissionDef& d) {
    if (d.scene(kOpening) && d.scene(kSuccess) && d.scene(kTimeOut)) J(c, d);
}

// The relations every family shares, by subject: the stage file's own, which run before the
// family's, then those of the scenes.
constexpr Relation<MissionDef> kStageRelations[] = {
    {checkLook, "the stage plays its family's BGM and loads its family's map of its level"},
    {checkStart, "the start lies inside the play area"},
    {checkBossChest, "spawn 0 is the boss chest: code the family's base plus the level, fourth value -1"},
    {checkTreasureChests,
     "two treasure chests, three from level 2 where the family has a third: the family's codes, fourth value -1; the first two on "
     "the boss chest, a third on its y, beside it by the third chest's bound"},
};
constexpr Relation<MissionDef> kSceneRelations[] = {
    {withScenes<checkOpening>, "OpScene lifts the mission hold after its briefing, then releases the waves in spawn order, and nothing else"},
    {withScenes<checkSuccess>, "SceneSuccess fades out, releases spawn 0 and then each treasure chest in spawn order, and closes gate 700 after its pause"},
    {withScenes<checkTimeOut>, "SceneTimeOut releases no spawn and leaves gate 700 as it is"},
    {withScenes<checkEndScenes>,
     "both end scenes hold every wave in spawn order, and nothing else; they set the play area again before moving the players "
     "exactly where the family says so"},
    {withScenes<checkRewardRoom>,
     "both end scenes move the players to one reward room: {players_distance} beside the boss chest, {players_off_boss_y} of its y, "
     "facing it; the room's rectangle encloses its point, the boss chest and every treasure chest"},
};

// A family's relations: the shared ones of the stage file, its own, then the shared ones of the scenes.
template <std::size_t N>
constexpr auto missionRelations(const Relation<MissionDef> (&own)[N]) {
    std::array<Relation<MissionDef>, std::size(kStageRelations) + N + std::size(kSceneRelations)> out{};
    std::size_t n = 0;
    for (const auto& r : kStageRelations) out[n++] = r;
    for (const auto& r : own) out[n++] = r;
    for (const auto& r : kSceneRelations) out[n++] = r;
    return out;
}
constexpr auto kDefenseAll = missionRelations(kDefenseRelations);
constexpr auto kSurvivorAll = missionRelations(kSurvivorRelations);
constexpr auto kBurningAll = missionRelations(kBurningRelations);
constexpr auto kStarStoneAll = missionRelations(kStarStoneRelations);

constexpr MissionFamily kFamilies[] = {
    MissionFamily{.of = {.row = {.name = "defense",
                                 .meaning = "MISSION_DEFENSE: waves held until the opening scene, judged by the host from the zone and the time",
                                 .limits = kTwoChests,
                                 .exceptions = {}},
                         .relations = kDefenseAll,
                         .keys = kDefenseKeys,
                         .read = readDefense},
                  .missionCode = MISSION_DEFENSE,
                  .rules = {.bgm = 5, .mapPrefix = "Day_Defense_", .bossChestBase = 393, .firstChestCode = 685, .logsEvent = true, .answersExitWarp = true},
                  .init =
                      [](const MissionDef& d, Game& g) {
                          g.Init(d.family->missionCode, d.zone.x1, d.zone.y1, d.zone.x2, d.zone.y2, d.monsterCount, d.timeMs);
                      }},
    MissionFamily{.of = {.row = {.name = "survivor",
                                 .meaning = "MISSION_SCRIPTED: the stage's own countdown, won on the first tick a player stands in the goal zone",
                                 .limits = kThreeChests,
                                 .exceptions = kThirdChestExceptions},
                         .relations = kSurvivorAll,
                         .keys = kSurvivorKeys,
                         .read = readSurvivor},
                  .missionCode = MISSION_SCRIPTED,
                  .rules = {.bgm = 4, .mapPrefix = "Day_Survivor_", .bossChestBase = 397, .firstChestCode = 693, .countsDownInLoad = true},
                  .init = [](const MissionDef& d, Game& g) { g.Init(d.family->missionCode); }},
    MissionFamily{.of = {.row = {.name = "burning",
                                 .meaning = "MISSION_BURNING: a kill quota of one monster code, judged by the host",
                                 .limits = kTwoChests,
                                 .exceptions = {}},
                         .relations = kBurningAll,
                         .keys = kBurningKeys,
                         .read = readBurning},
                  .missionCode = MISSION_BURNING,
                  .rules = {.bgm = 7, .mapPrefix = "Day_Burning_", .bossChestBase = 393, .firstChestCode = 685, .flagsBossChest = true,
                            .turnsBossChest = true, .replaysArea = true},
                  .init = [](const MissionDef& d, Game& g) { g.Init(d.family->missionCode, 0, d.killCode, d.killQuota, d.timeMs); }},
    MissionFamily{.of = {.row = {.name = "star_stone",
                                 .meaning = "MISSION_STAR_STONE: star stones placed in Load2, a quota of them judged by the host",
                                 .limits = kThreeChests,
                                 .exceptions = kThirdChestExceptions},
                         .relations = kStarStoneAll,
                         .keys = kStarStoneKeys,
                         .read = readStarStone},
                  .missionCode = MISSION_STAR_STONE,
                  .rules = {.bgm = 8, .mapPrefix = "Day_Star_", .bossChestBase = 397, .firstChestCode = 693, .answersExitWarp = true},
                  .init = [](const MissionDef& d, Game& g) { g.Init(d.family->missionCode, 0, d.stoneQuota, kStarStoneItem, d.timeMs); }},
};

constexpr const FamilyOf<MissionDef>* kFamilyRows[] = {&kFamilies[0].of, &kFamilies[1].of, &kFamilies[2].of, &kFamilies[3].of};
static_assert(kFamilies[0].of.boundsSet() && kFamilies[1].of.boundsSet() && kFamilies[2].of.boundsSet() && kFamilies[3].of.boundsSet(),
              "a family's row sets every bound its relations name");
static_assert(std::size(kFamilyRows) == std::size(kFamilies));
constexpr auto kFamilyChoices = familyChoices(kFamilyRows);
constexpr Key kFamily{.name = "family", .type = KeyType::Choice, .meaning = "the mission family, whose rules the stage follows",
                      .choices = kFamilyChoices};

// The template's keys: those of every stage, each family's own, then the exceptions.
constexpr const Key* kCommonKeys[] = {&kTemplateKey, &kFamily,   &kLevel,   &keys::kMap, &keys::kStart,  &keys::kLayers,
                                      &keys::kColors, &keys::kBgm, &kPlayArea, &kChests,    &kTimeMs,       &keys::kSpawns};
constexpr std::size_t familyKeyCount() {
    std::size_t n = 0;
    for (const MissionFamily& f : kFamilies) n += f.of.keys.size();
    return n;
}
constexpr auto kKeys = [] {
    std::array<const Key*, std::size(kCommonKeys) + familyKeyCount() + 1> out{};
    std::size_t n = 0;
    for (const Key* k : kCommonKeys) out[n++] = k;
    for (const MissionFamily& f : kFamilies)
        for (const Key* k : f.of.keys) out[n++] = k;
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
    static constexpr HeadOf<MissionDef, MissionState> kHead{.name = "mission", .keys = kKeys, .families = kFamilyRows};

    void parse(const Reader& r, const toml::table& t, MissionDef* d) const {
        d->family = &kFamilies[static_cast<std::size_t>(r.choice(t, kFamily))];
        d->rules = d->family->rules;
        refuseOtherFamiliesKeys<MissionDef>(r, t, kFamilyRows, d->family->of);
        // Optional for the template, each is required of its family's stages: reported at the family that asks for it.
        for (const Key* k : d->family->of.keys)
            if (!r.has(t, *k))
                r.problem(r.nodeAt(kFamily.name), "missing key '" + std::string(k->name) + "', which every " + std::string(d->family->of.row.name) +
                                                      " mission must give");
        d->level = r.integer(t, kLevel);
        d->look = readLook(r);
        d->playArea = r.rect(t, kPlayArea);
        d->timeMs = r.integer(t, kTimeMs);
        d->spawns = readSpawns(r, t, keys::kSpawns);
        const bool noSpawns = d->spawns.empty();
        if (noSpawns) {
            r.problem(&r.need(t, keys::kSpawns), "a mission must place spawn 0, the boss chest: spawns is empty");
            d->spawns.push_back({0, 0, 0, SPAWN_PLAIN});
        }
        const int last = static_cast<int>(d->spawns.size()) - 1;
        // Chests name spawns: without any spawn they are not judged, so one fault gives one report.
        const auto& chests = noSpawns ? Reader::standInArray() : r.array(t, kChests);
        int prev = 0;
        bool refused = false;
        for (const auto& n : chests) {
            const std::size_t before = r.problems().size();
            const int c = r.integer(n, kChest.name, 1, std::max(last, 1));
            // An index out of range is reported once: the chests are not judged on it again.
            if (r.problems().size() != before) {
                r.leftOut();
                refused = true;
                continue;
            }
            if (prev && c != prev + 1)
                r.problem(&n, "the treasure chests must be consecutive spawns: " + std::to_string(c) + " follows " + std::to_string(prev));
            if (!prev) d->firstChest = c;
            prev = c;
        }
        if (!prev || prev != last) {
            if (!noSpawns && !refused)
                r.problem(&r.need(t, kChests), "the treasure chests must be the last spawns, at least one: the last spawn is " + std::to_string(last) +
                                                   (prev ? ", the chests end at " + std::to_string(prev) : std::string(", no chest is given")));
            d->firstChest = last + 1;
        }
        d->family->of.read(r, t, *d);
        d->exceptions = readExceptions(r, t, keys::kExceptions, d->family->of.row);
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
        if (d.rules.countsDownInLoad) h.game.StoryTimer(d.timeMs);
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
            if (d.rules.turnsBossChest) s.SetEnemyDirection(0, DIR_LEFT);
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
        const FamilyRules& f = d.rules;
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

    const FamilyOf<MissionDef>& familyOf(const MissionDef& d) const { return d.family->of; }
};

std::int64_t argOf(const SceneCall& c, std::size_t k) {
    const auto* v = k < c.args.size() ? std::get_if<std::int64_t>(&c.args[k]) : nullptr;
    return v ? *v : INT64_MIN;
}

bool isChange(const SceneCall& c, const ObjectChange& ch) {
    return c.op == Op::SetObjectAction && argOf(c, 0) == ch.kind && argOf(c, 2) == ch.a && argOf(c, 3) == ch.b;
}

bool isAction(const SceneCall& c, const ObjectChange& ch, std::int64_t id) { return isChange(c, ch) && argOf(c, 1) == id; }

std::ptrdiff_t indexOf(const Scene& s, Op op, std::size_t from = 0) {
    for (std::size_t i = from; i < s.steps.size(); ++i)
        if (s.steps[i].call.op == op) return static_cast<std::ptrdiff_t>(i);
    return -1;
}

template <class Pred>
std::ptrdiff_t findStep(const Scene& s, Pred&& pred) {
    const auto it = std::find_if(s.steps.begin(), s.steps.end(), [&](const SceneStep& st) { return pred(st.call); });
    return it == s.steps.end() ? -1 : it - s.steps.begin();
}

std::vector<int> range(int lo, int end) {
    std::vector<int> v;
    for (int i = lo; i < end; ++i) v.push_back(i);
    return v;
}

// "1 to 6" for a run of three or more, else "0, 9, 10"; "none" for no spawn.
std::string spawnList(const std::vector<int>& v) {
    if (v.empty()) return "none";
    if (v.size() > 2 && v == range(v.front(), v.back() + 1)) return std::to_string(v.front()) + " to " + std::to_string(v.back());
    std::string s;
    for (int i : v) s += (s.empty() ? "" : ", ") + std::to_string(i);
    return s;
}

Rect rectAt(const Scene& s, std::ptrdiff_t i) {
    const SceneCall& c = s.steps[static_cast<std::size_t>(i)].call;
    return {static_cast<int>(argOf(c, 0)), static_cast<int>(argOf(c, 1)), static_cast<int>(argOf(c, 2)), static_cast<int>(argOf(c, 3))};
}

// Where a report on step i of a scene goes: the call in its scene file; for a step the scene
// lacks (i < 0), or a scene built from a form, where the scene is declared.
Place stepAt(const Reader& r, const MissionDef& d, const Scene& s, std::ptrdiff_t i) {
    if (i >= 0 && static_cast<std::size_t>(i) < s.steps.size() && s.steps[static_cast<std::size_t>(i)].line > 0) {
        const SceneStep& st = s.steps[static_cast<std::size_t>(i)];
        return {s.file, st.line, st.column, ""};
    }
    return sceneAt(r, d, s.name, "", "");
}

// " (line 6)", naming another call of the scene in a report placed at one of its calls.
std::string lineOf(const Scene& s, std::ptrdiff_t i) {
    return i < 0 ? std::string() : " (line " + std::to_string(s.steps[static_cast<std::size_t>(i)].line) + ")";
}

// A scene holds or releases (`ch`) exactly the spawns `want`, named `what`, in that order:
// reported at its first such call that differs, or, for one it lacks, at its last such call (its
// top when it has none).
bool mustChangeOnly(const Reader& r, const MissionDef& d, Problems& out, const Scene& s, const ObjectChange& ch, const std::vector<int>& want,
                    std::string_view what) {
    const std::string verb = ch.a == SPAWN_HOLD.a ? "hold" : "release";
    const std::string head = s.name + " must " + verb +
                             (want.empty() ? " no spawn" : " " + std::string(what) + ", spawns " + spawnList(want) + ", in spawn order, and nothing else");
    std::vector<std::ptrdiff_t> calls;
    std::vector<int> found;
    for (std::size_t i = 0; i < s.steps.size(); ++i)
        if (isChange(s.steps[i].call, ch)) {
            calls.push_back(static_cast<std::ptrdiff_t>(i));
            found.push_back(static_cast<int>(argOf(s.steps[i].call, 1)));
        }
    if (found == want) return true;
    std::size_t k = 0;
    while (k < found.size() && k < want.size() && found[k] == want[k]) ++k;
    const std::ptrdiff_t at = k < calls.size() ? calls[k] : calls.empty() ? -1 : calls.back();
    const std::string which = found.empty() ? "none" : (found.size() == 1 ? "spawn " : "spawns ") + spawnList(found);
    return must(out, false, stepAt(r, d, s, at), head + ": it " + verb + "s " + which);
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

bool isFacing(int f) { return f == DIR_LEFT || f == DIR_RIGHT; }

std::string roomText(const RewardRoom& room) {
    if (!room.found) return "no NPC.SetPosAllPlayer followed by Script.SetScrollRect";
    return str(room.point) + " facing " + (isFacing(room.facing) ? facingText(room.facing) : std::to_string(room.facing)) + " in " + str(room.rect);
}

std::optional<Rect> rewardRect(const MissionDef& d) {
    const Scene* win = d.scene(kSuccess);
    const RewardRoom room = win ? rewardRoomOf(*win) : RewardRoom{};
    return room.found ? std::optional<Rect>(room.rect) : std::nullopt;
}

// ---- what every family's stage file holds: its look, the boss chest, the treasure chests

void checkLook(const Check& c, const MissionDef& d) {
    const FamilyRules& rules = d.rules;
    const std::string lvl = std::to_string(d.level);
    mustEqual(c.out, c.at("bgm"), "the BGM of a " + std::string(c.f.name) + " mission", d.look.bgm, rules.bgm);
    const std::string map = std::string(rules.mapPrefix) + lvl + ".map";
    must(c.out, d.look.map == map, c.at("map"),
         "a " + std::string(c.f.name) + " mission of level " + lvl + " must load " + map + ": found " + d.look.map);
}

void checkStart(const Check& c, const MissionDef& d) {
    mustHoldPoint(c.r, c.out, d.playArea, "the play area", d.look.start, "the start", "start", 0);
}

void checkBossChest(const Check& c, const MissionDef& d) {
    const Spawn& boss = d.spawns[0];
    mustEqual(c.out, spawnValueAt(c.r, 0, 0), "the code of spawn 0, the boss chest of a level " + std::to_string(d.level) + " " + std::string(c.f.name) + " mission,",
              boss.code, d.rules.bossChestBase + d.level);
    mustEqual(c.out, spawnValueAt(c.r, 0, 3), "the fourth value of spawn 0, the boss chest,", boss.fourth, SPAWN_PLAIN);
}

// The first two treasure chests on the boss chest, a third on its y, beside it.
void checkTreasureChests(const Check& c, const MissionDef& d) {
    const FamilyRules& rules = d.rules;
    const Spawn& boss = d.spawns[0];
    const int chests = d.chestEnd() - d.firstChest;
    const std::optional<Span>& beside = c.f.limits.thirdChestBeside;
    const int want = beside && d.level > 1 ? 3 : 2;
    mustEqual(c.out, c.at("chests"), "the number of treasure chests of a level " + std::to_string(d.level) + " " + std::string(c.f.name) + " mission",
              chests, want);
    const bool swapped = d.exceptions.has(MissionException::ChestCodesSwapped);
    const int codes[] = {rules.firstChestCode, (swapped ? 684 : 680) + d.level, (swapped ? 680 : 684) + d.level};
    for (int k = 0; k < chests && k < 3; ++k) {
        const int i = d.firstChest + k;
        const Spawn& chest = d.spawns[static_cast<std::size_t>(i)];
        const std::string which = "treasure chest " + std::to_string(k + 1) + " (spawn " + std::to_string(i) + ")";
        mustEqual(c.out, spawnValueAt(c.r, i, 0), "the code of " + which + (swapped && k > 0 ? ", under chest_codes_swapped," : ""), chest.code, codes[k]);
        mustEqual(c.out, spawnValueAt(c.r, i, 3), "the fourth value of " + which, chest.fourth, SPAWN_PLAIN);
        must(c.out, chest.y == boss.y, spawnValueAt(c.r, i, 2),
             which + " must stand on the boss chest's y " + std::to_string(boss.y) + ": found " + std::to_string(chest.y));
        if (k < 2)
            must(c.out, chest.x == boss.x, spawnValueAt(c.r, i, 1),
                 which + " must stand on the boss chest's x " + std::to_string(boss.x) + ": found " + std::to_string(chest.x));
        // A family without a third chest already hears of it as one too many.
        else if (beside)
            mustSpan(c.out, spawnValueAt(c.r, i, 1), which + " must stand", std::abs(chest.x - boss.x), *beside,
                     "px beside the boss chest at x " + std::to_string(boss.x) + ", in x");
    }
}

// ---- the scenes

// The briefing ends before the hold is lifted; the waves are released after it, in spawn order.
void checkOpening(const Check& c, const MissionDef& d) {
    const Scene& op = *d.scene(kOpening);
    const std::string name(kOpening);
    const auto hold = indexOf(op, Op::GameHold);
    const auto briefing = indexOf(op, Op::MesEnd);
    if (must(c.out, hold >= 0, stepAt(c.r, d, op, briefing), name + " must lift the mission hold with Game.Hold(0) after its briefing: it has no Game.Hold"))
        must(c.out, briefing < hold, stepAt(c.r, d, op, hold),
             name + " must lift the mission hold after its briefing: Game.Hold comes before Script.MesEnd()" + lineOf(op, briefing));
    const std::vector<int> waves = range(1, d.waves() + 1);
    mustChangeOnly(c.r, d, c.out, op, SPAWN_RELEASE, waves, "the waves");
    const auto early = findStep(op, [](const SceneCall& call) { return isChange(call, SPAWN_RELEASE); });
    if (hold >= 0 && early >= 0)
        must(c.out, early > hold, stepAt(c.r, d, op, early), name + " must release the waves after Game.Hold(0)" + lineOf(op, hold) + ": it releases one before");
}

// Spawn 0 and the treasure chests are released under no fade; the gate closes after the pause.
void checkSuccess(const Check& c, const MissionDef& d) {
    const Scene& win = *d.scene(kSuccess);
    const std::string name(kSuccess);
    std::vector<int> freed = {0};
    for (int i = d.firstChest; i < d.chestEnd(); ++i) freed.push_back(i);
    mustChangeOnly(c.r, d, c.out, win, SPAWN_RELEASE, freed, "spawn 0 and then each treasure chest");
    const auto fade = indexOf(win, Op::FadeOut);
    const auto boss = findStep(win, [](const SceneCall& call) { return isAction(call, SPAWN_RELEASE, 0); });
    const std::string fadeHead = name + " must release spawn 0 after Script.FadeOut()";
    if (must(c.out, fade >= 0, stepAt(c.r, d, win, boss), fadeHead + ": it has no Script.FadeOut()") && boss >= 0)
        must(c.out, boss > fade, stepAt(c.r, d, win, boss), fadeHead + lineOf(win, fade) + ": it releases spawn 0 before it");
    std::ptrdiff_t close = -1;
    for (std::size_t i = 0; i < win.steps.size(); ++i)
        if (isAction(win.steps[i].call, OBJECT_CLOSE, MISSION_GATE_OBJECT)) close = static_cast<std::ptrdiff_t>(i);
    const auto pause = indexOf(win, Op::SetDelay, fade < 0 ? 0 : static_cast<std::size_t>(fade));
    const std::string gateHead = name + " must close gate 700 after its pause, a Script.SetDelay after its fade";
    if (!must(c.out, close >= 0, stepAt(c.r, d, win, pause), gateHead + ": it never closes the gate")) return;
    if (must(c.out, pause >= 0, stepAt(c.r, d, win, close), gateHead + ": it has no such pause"))
        must(c.out, pause < close, stepAt(c.r, d, win, close), gateHead + lineOf(win, pause) + ": it closes the gate before it");
}

void checkTimeOut(const Check& c, const MissionDef& d) {
    const Scene& lose = *d.scene(kTimeOut);
    const std::string name(kTimeOut);
    mustChangeOnly(c.r, d, c.out, lose, SPAWN_RELEASE, {}, "");
    const auto gate = findStep(lose, [](const SceneCall& call) {
        return call.op == Op::SetObjectAction && argOf(call, 0) == OBJECT_KIND_MAP && argOf(call, 1) == MISSION_GATE_OBJECT;
    });
    must(c.out, gate < 0, stepAt(c.r, d, lose, gate), name + " must leave gate 700 as it is: it sets the gate's action");
}

// Both end scenes hold the waves again, and set the play area before moving the players where the family says so.
void checkEndScenes(const Check& c, const MissionDef& d) {
    const bool replays = d.rules.replaysArea;
    const std::vector<int> waves = range(1, d.waves() + 1);
    for (const Scene* s : {d.scene(kSuccess), d.scene(kTimeOut)}) {
        mustChangeOnly(c.r, d, c.out, *s, SPAWN_HOLD, waves, "every wave");
        const auto first = indexOf(*s, Op::SetScrollRect);
        const auto move = indexOf(*s, Op::NpcSetPosAllPlayer);
        const bool before = first >= 0 && first < move;
        const bool replay = before && rectAt(*s, first) == d.playArea;
        if (replays)
            must(c.out, replay, stepAt(c.r, d, *s, before ? first : move),
                 s->name + " must set the play area " + str(d.playArea) + " again before it moves the players: " +
                     (before ? "it sets " + str(rectAt(*s, first)) : std::string("it sets no scroll rectangle before")));
        else
            must(c.out, !replay, stepAt(c.r, d, *s, first), s->name + " must set no play area before it moves the players: it sets " + str(d.playArea));
    }
}

// One reward room for both end scenes: beside the boss chest on its y, facing it, its rectangle
// around its point and every chest.
void checkRewardRoom(const Check& c, const MissionDef& d) {
    const Scene& win = *d.scene(kSuccess);
    const Scene& lose = *d.scene(kTimeOut);
    const RewardRoom room = rewardRoomOf(win);
    const RewardRoom other = rewardRoomOf(lose);
    must(c.out, room == other, stepAt(c.r, d, lose, indexOf(lose, Op::NpcSetPosAllPlayer)),
         std::string(kTimeOut) + " must move the players to the reward room " + std::string(kSuccess) + " does, " + roomText(room) + ": it has " +
             roomText(other));
    const auto move = indexOf(win, Op::NpcSetPosAllPlayer);
    if (!must(c.out, room.found, stepAt(c.r, d, win, move),
              std::string(kSuccess) + " must move the players with NPC.SetPosAllPlayer and set the reward room rectangle right after: " +
                  (move < 0 ? "it never moves them" : "the next call is no Script.SetScrollRect")))
        return;
    const Spawn& boss = d.spawns[0];
    const Place at = stepAt(c.r, d, win, move);
    const int tolerance = *c.f.limits.playersOffBossY;
    must(c.out, std::abs(room.point.y - boss.y) <= tolerance, at,
         "the players must be placed within " + std::to_string(tolerance) + " px of the boss chest's y " + std::to_string(boss.y) + ": " +
             std::string(kSuccess) + " places them at y " + std::to_string(room.point.y));
    mustSpan(c.out, at, "the players must stand", std::abs(room.point.x - boss.x), *c.f.limits.playersDistance,
             "px beside the boss chest at x " + std::to_string(boss.x) + ", in x");
    // A scene call is not read as a facing: one that is neither faces nothing.
    if (must(c.out, isFacing(room.facing), at,
             "the players must face the boss chest: " + std::string(kSuccess) + " gives them the facing " + std::to_string(room.facing) +
                 ", neither left (0) nor right (1)"))
        mustFace(c.out, at, "the players", "the boss chest", room.facing, room.point.x, boss.x);
    const Place rect = stepAt(c.r, d, win, move + 1);
    mustHoldPoint(c.out, rect, room.rect, "the reward room rectangle", room.point, "the reward room point");
    mustHoldPoint(c.out, rect, room.rect, "the reward room rectangle", boss.pos(), "the boss chest (spawn 0)");
    for (int i = d.firstChest; i < d.chestEnd(); ++i)
        mustHoldPoint(c.out, rect, room.rect, "the reward room rectangle", d.spawns[static_cast<std::size_t>(i)].pos(),
                      "treasure chest " + std::to_string(i - d.firstChest + 1) + " (spawn " + std::to_string(i) + ")");
}

}  // namespace

const Template& missionTemplate() {
    static const TemplateOf<Mission> t;
    return t;
}

}  // namespace ss
