#pragma once
// The single-boss stage's definition, which its template runs and which the relation set of
// each family of single-boss stages checks. A family states its relations in a file of its own
// (single_boss_<family>.cpp) and its stages name it with `relations`.
#include <optional>
#include <string>
#include <vector>

#include "templates/common.hpp"
#include "templates/story_layer.hpp"

namespace ss {

struct SingleBossDef;
// One family's relations over a single-boss stage: reported, not thrown.
using SingleBossRelations = void (*)(const Reader& r, const SingleBossDef& d, Problems& out);

struct SingleBossDef : StageDef {
    Look look;
    int bossFacing = DIR_LEFT;
    std::optional<int> load2Weather;
    std::vector<Spawn> spawns;
    std::vector<int> chests;
    Rect scroll;
    std::vector<std::string> exceptions;
    std::optional<StoryLayer> story;
    // The one row of the encounter table: counted range, door threshold, boss trigger and the
    // two boss BGMs.
    Encounters<1> bosses;

    // The relation set of the stage's family.
    SingleBossRelations relations = nullptr;

    const Encounter& boss() const { return bosses[0]; }
};

// The story stages' relations, the set a stage keeps unless it names another.
void storyRelations(const Reader& r, const SingleBossDef& d, Problems& out);
// The story stages X_1045 to X_1062.
void middleStoryRelations(const Reader& r, const SingleBossDef& d, Problems& out);
// The story stages from X_1063 on.
void lateStoryRelations(const Reader& r, const SingleBossDef& d, Problems& out);

}  // namespace ss
