#pragma once
// The single-boss stage's definition, which its template (template.cpp) runs and its families
// (families.hpp) check. A stage names its family with `relations`; the relations the story
// families share are in story.cpp, each other family's own in a file named after it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "templates/common.hpp"
#include "templates/family.hpp"
#include "templates/single_boss/story_layer.hpp"

namespace ss {

namespace keys {
inline constexpr Key kDailyRun{.name = "run", .type = KeyType::Integer, .meaning = "the class run: 0 warrior, 1 mage, 2 assassin, 3 archer",
                               .lo = 0, .hi = 3, .presence = Presence::Optional, .absent = "a placeholder stage: the warrior run"};
inline constexpr Key kDailyLevel{.name = "level", .type = KeyType::Integer, .meaning = "the dungeon level within its run", .lo = 1, .hi = 7,
                                 .presence = Presence::Optional, .absent = "a placeholder stage: level 7"};
inline constexpr Key kDailyPlaceholder{.name = "placeholder", .type = KeyType::Boolean,
                                       .meaning = "the warrior run's level 7 with code 1700 on every spawn, whatever run it closes",
                                       .presence = Presence::Default, .fallback = 0};
inline constexpr const Key* kDailyClassFields[] = {&kDailyRun, &kDailyLevel, &kDailyPlaceholder};
inline constexpr Key kDailyClass{.name = "daily_class", .type = KeyType::Table,
                                 .meaning = "where a daily class dungeon stands among the class runs; its codes, map and counts follow",
                                 .presence = Presence::Optional, .absent = "not a daily class dungeon", .fields = kDailyClassFields};
}  // namespace keys

// Where a daily class dungeon stands among the class runs.
struct DailyClassPlace {
    int run = 0;    // 0 warrior, 1 mage, 2 assassin, 3 archer
    int level = 1;  // 1 to 7
    // A placeholder takes the warrior run's level 7 with code 1700 on every spawn.
    bool placeholder = false;
};

// The code every spawn of a daily dungeon's placeholder stage carries.
inline constexpr int kPlaceholderCode = 1700;
// The fourth value a counted regular monster may take besides SPAWN_PLAIN.
inline constexpr int kRegularFourth = 150000;

// The deviations from its family's relations a single-boss stage may declare; each family allows
// the few its stages need (families.hpp).
enum class SingleBossException {
    StartFacesAway,
    Effect2OffByOne,
    StoryNpcTurnsAway,
    LacksOnePosition,
    SpecialCodesSplit,
    OwnBackground,
    BossFacesAway,
    PlayersAboveBoss,
    Effect2BesideFocus,
    BossDeathBgmApart,
    TriggerReachesBelowBoss,
    ScenePointsOffBoss,
};

struct SingleBossDef;
using SingleBossFamily = FamilyOf<SingleBossDef>;
using SingleBossRelation = Relation<SingleBossDef>;

struct SingleBossDef : StageDef {
    Look look;                            // the head of Load
    int bossFacing = DIR_LEFT;            // the way the held boss faces from Load2 on
    std::optional<int> load2Weather;      // the weather element Load2 sets, where the stage has one
    std::vector<Spawn> spawns;            // created in Load, spawn 0 the boss
    std::vector<int> chests;              // the spawn indexes that are treasure chests, which nothing counts
    Rect scroll;                          // the scroll rectangle Load2 sets
    ExceptionSet exceptions;              // the deviations from the family's relations the stage names
    std::optional<StoryLayer> story;      // the [story] layer, where the stage has one
    // The one row of the encounter table: counted range, door threshold, boss trigger and the
    // two boss BGMs.
    Encounters<1> bosses;

    // The stage's family, whose row its relations check reads.
    const SingleBossFamily* family = nullptr;
    // Present in a daily class dungeon, whose relation set it drives.
    std::optional<DailyClassPlace> dailyClass;

    const Encounter& boss() const { return bosses[0]; }
    bool declares(SingleBossException e) const { return exceptions.has(e); }
};

// The daily class family's reading: the place its `daily_class` table gives.
void readDailyClass(const Reader& r, const toml::table& t, SingleBossDef& d);
// The values a daily class dungeon shares with another of its run, named by `like`: the run's
// values, and on the same map its positions, background and door scene.
void compareDailyClass(const SingleBossDef& d, const SingleBossDef& model, const StageLink& like, Problems& out);

}  // namespace ss
