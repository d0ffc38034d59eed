#pragma once
// The mission template's definition, its families' rules and the relations they run: the
// template and its family rows are template.cpp's, the families' own relations families.cpp's,
// the relations every family shares relations.cpp's.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "templates/common.hpp"
#include "templates/family.hpp"
#include "templates/relations.hpp"

namespace ss::mission {

inline constexpr std::string_view kOpening = "OpScene";
inline constexpr std::string_view kSuccess = "SceneSuccess";
inline constexpr std::string_view kTimeOut = "SceneTimeOut";
// What the host counts as a star stone, the fourth value of the star-stone Init.
inline constexpr int kStarStoneItem = 593;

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
    FamilyRules rules;
    void (*init)(const MissionDef& d, Game& g);
};

inline constexpr Key kLevel{.name = "level", .type = KeyType::Integer, .meaning = "the mission level, the number in the map file's name", .lo = 1, .hi = 4};
inline constexpr Key kPlayArea{.name = "play_area", .type = KeyType::Tuple, .meaning = "the scroll rectangle of the mission, set in Load2; it holds the start",
                        .fields = shape::kRect};
inline constexpr Key kChest{.name = "chest index", .type = KeyType::Integer, .meaning = "a treasure chest's spawn index", .lo = 1, .hi = 200};
inline constexpr Key kChests{.name = "chests", .type = KeyType::List,
                      .meaning = "the treasure chests: the last spawns, consecutive, held until a success", .element = &kChest};
inline constexpr Key kTimeMs{.name = "time_ms", .type = KeyType::Integer,
                      .meaning = "the mission time passed to Game.Init, or the survivor countdown Load starts", .lo = 1000, .hi = 3'600'000};
inline constexpr Key kZone{.name = "zone", .type = KeyType::Tuple, .meaning = "defense only: the defense zone passed to Game.Init",
                    .presence = Presence::Optional, .absent = "not a defense mission", .fields = shape::kRect};
inline constexpr Key kMonsterCount{.name = "monster_count", .type = KeyType::Integer, .meaning = "defense only: the monster count passed to Game.Init",
                            .lo = 1, .hi = 100, .presence = Presence::Optional, .absent = "not a defense mission"};
inline constexpr Key kWaveFacing{.name = "wave facing", .type = KeyType::Facing, .meaning = "0 left, 1 right"};
inline constexpr Key kWaveFacings{.name = "wave_facings", .type = KeyType::List,
                           .meaning = "defense only: the facing Load2 gives each wave, spawns 1 on; waves face the zone",
                           .presence = Presence::Optional, .absent = "not a defense mission", .element = &kWaveFacing};
inline constexpr Key kKillCode{.name = "kill_code", .type = KeyType::Integer, .meaning = "burning only: the monster code Game.Init names",
                        .lo = 0, .hi = kCodeMax, .presence = Presence::Optional, .absent = "not a burning mission"};
inline constexpr Key kKillQuota{.name = "kill_quota", .type = KeyType::Integer,
                         .meaning = "burning only: the kills Game.Init asks for, as many as the burning monsters", .lo = 1, .hi = 200,
                         .presence = Presence::Optional, .absent = "not a burning mission"};
inline constexpr Key kStoneQuota{.name = "stone_quota", .type = KeyType::Integer, .meaning = "star stone only: the star stones Game.Init asks for",
                          .lo = 1, .hi = 1000, .presence = Presence::Optional, .absent = "not a star-stone mission"};
inline constexpr Key kStone{.name = "star stone", .type = KeyType::Tuple, .meaning = "one Game.Coin_Create", .fields = shape::kPos};
inline constexpr Key kStones{.name = "stones", .type = KeyType::List,
                      .meaning = "star stone only: the stones Load2 places, in call order, inside the play area and outside the reward room",
                      .presence = Presence::Optional, .absent = "not a star-stone mission", .element = &kStone};
inline constexpr Key kGoal{.name = "goal", .type = KeyType::Tuple,
                    .meaning = "survivor only: a player inside it (Script.CheckRect) stops the countdown and wins",
                    .presence = Presence::Optional, .absent = "not a survivor mission", .fields = shape::kRect};
// The deviations a mission family may allow, as values its row lists.
enum class MissionException { ChestCodesSwapped };
inline constexpr Exception kChestCodesSwapped =
    exception(MissionException::ChestCodesSwapped, "chest_codes_swapped", "the second and third treasure chests carry each other's codes");
// Only a family with a third treasure chest has two codes to swap.
inline constexpr Exception kThirdChestExceptions[] = {kChestCodesSwapped};

// Every family's bounds: the end scenes place the players 110 to 321 px beside the boss chest,
// within 2 px of its y. A family with a third treasure chest stands it 40 to 130 px beside it.
inline constexpr Limits kTwoChests{.playersDistance = Span{110, 321}, .playersOffBossY = 2};
inline constexpr Limits kThreeChests{.playersDistance = Span{110, 321}, .playersOffBossY = 2, .thirdChestBeside = Span{40, 130}};

struct MissionDef : StageDef {
    const MissionFamily* family = nullptr;  // the row of kFamilies the stage's family key chose
    FamilyRules rules;                      // the family's rules, which a tick and an event read
    int level = 1;                          // the mission level, 1 to 4
    Look look;                              // the head of Load
    // Spawn 0 the boss chest, then the family's monsters, then the treasure chests.
    std::vector<Spawn> spawns;
    int firstChest = 0;  // the spawn index of the first treasure chest
    // Whether the chests, and so the monsters before them, are the file's: a count of monsters
    // taken from refused chests is not judged.
    bool chestsRead = true;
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

// Each of the family's monsters with its spawn index, and the name a message gives it.
template <class Each>
void forEachMonster(const MissionDef& d, std::string_view kind, Each&& each) {
    for (int i = 1; i < d.firstChest; ++i)
        each(i, d.spawns[i], formatted("spawn {} (a {})", i, kind));
}

// The reward room's rectangle SceneSuccess sets, when it sets one where the room is read from.
std::optional<Rect> rewardRect(const MissionDef& d);

inline constexpr const Key* kDefenseKeys[] = {&kZone, &kMonsterCount, &kWaveFacings};
inline constexpr const Key* kSurvivorKeys[] = {&kGoal};
inline constexpr const Key* kBurningKeys[] = {&kKillCode, &kKillQuota};
inline constexpr const Key* kStarStoneKeys[] = {&kStoneQuota, &kStones};

// Each family's reading of the keys only its stages give, and its own relations (families.cpp).
void readDefense(const Reader& r, const toml::table& t, MissionDef& d);
void checkWaves(const Check& c, const MissionDef& d);
void readSurvivor(const Reader& r, const toml::table& t, MissionDef& d);
void checkSurvivors(const Check& c, const MissionDef& d);
void checkGoal(const Check& c, const MissionDef& d);
void readBurning(const Reader& r, const toml::table& t, MissionDef& d);
void checkBurning(const Check& c, const MissionDef& d);
void checkKillQuota(const Check& c, const MissionDef& d);
void readStarStone(const Reader& r, const toml::table& t, MissionDef& d);
void checkNoMonsters(const Check& c, const MissionDef& d);
void checkStarStones(const Check& c, const MissionDef& d);
void checkStoneQuota(const Check& c, const MissionDef& d);

// The relations every family shares (relations.cpp).
void checkLook(const Check& c, const MissionDef& d);
void checkStart(const Check& c, const MissionDef& d);
void checkBossChest(const Check& c, const MissionDef& d);
void checkTreasureChests(const Check& c, const MissionDef& d);
void checkThreeTreasureChests(const Check& c, const MissionDef& d);
void checkOpening(const Check& c, const MissionDef& d);
void checkSuccess(const Check& c, const MissionDef& d);
void checkTimeOut(const Check& c, const MissionDef& d);
void checkEndScenes(const Check& c, const MissionDef& d);
void checkRewardRoom(const Check& c, const MissionDef& d);

}  // namespace ss::mission
