#pragma once
// The single-boss stage's definition, shared by the template and its families' relation sets.
#include <optional>
#include <string>
#include <vector>

#include "templates/boss_flow.hpp"
#include "templates/common.hpp"
#include "templates/story_layer.hpp"

namespace ss {

// Where a daily class dungeon stands among the class runs; its codes, map and counts follow.
struct DailyClassPlace {
    int run = 0;    // 0 warrior, 1 mage, 2 assassin, 3 archer
    int level = 1;  // 1 to 7
    // A placeholder takes the warrior run's level 7 with code 1700 on every spawn.
    bool placeholder = false;
};

struct SingleBossDef : StageDef {
    Look look;
    int bossFacing = DIR_LEFT;
    std::optional<int> load2Weather;
    std::vector<Spawn> spawns;
    std::vector<int> chests;
    Rect scroll;
    std::vector<std::string> exceptions;
    // Counted range, door threshold, boss trigger and the two boss BGMs.
    BossFlow flow;
    std::optional<StoryLayer> story;
    // Present in a daily class dungeon (relations = "daily_class"), whose relation set it drives.
    std::optional<DailyClassPlace> dailyClass;
};

// [daily_class] with run, level and placeholder.
std::optional<DailyClassPlace> readDailyClassPlace(const Reader& r);

// The relations every daily class dungeon keeps.
void checkDailyClass(const Reader& r, const SingleBossDef& d, Problems& out);
// The values a daily class dungeon shares with another of its run, named by `like`: the run's
// values, and on the same map its positions, background and door scene.
void compareDailyClass(const SingleBossDef& d, const SingleBossDef& model, Problems& out);

}  // namespace ss
