// The relations of the daily attribute dungeons. Every stage of the family shares one map, one
// layout and one pair of scenes; its monster codes and its time limit are its own.
#include <algorithm>
#include <set>
#include <string>

#include "templates/single_boss_families.hpp"

namespace ss {
namespace {

constexpr int kPlaceholderCode = 1700;
constexpr int kLevelLimitMs = 180000;
constexpr int kPlaceholderLimitMs = 60000;
// The regular monsters stand in five rows, each on one y with a fixed step, in spawn-index order.
constexpr int kRowLengths[] = {9, 6, 7, 7, 6};
constexpr std::size_t kSpawns = 36;

std::string spawnText(std::size_t i) { return "spawn " + std::to_string(i); }

}  // namespace

void checkDailyAttribute(const Reader& r, const SingleBossView& v, Problems& out) {
    const auto& sp = v.spawns;
    if (sp.size() != kSpawns || !v.chests.empty()) {
        relation(r, out, false, "spawns", "a daily attribute dungeon has 36 spawns, the boss and 35 regular monsters, and no chest");
        return;
    }
    for (std::size_t i = 1; i < sp.size(); ++i)
        relation(r, out, sp[i].fourth == SPAWN_PLAIN, "spawns", spawnText(i) + ": every spawn of the family takes the fourth value -1");

    std::size_t first = 1;
    for (int len : kRowLengths) {
        const std::size_t last = first + static_cast<std::size_t>(len) - 1;
        const int step = sp[first + 1].x - sp[first].x;
        bool row = step > 0;
        for (std::size_t i = first + 1; i <= last; ++i) row = row && sp[i].y == sp[first].y && sp[i].x - sp[i - 1].x == step;
        relation(r, out, row, "spawns",
                 "spawns " + std::to_string(first) + " to " + std::to_string(last) + " stand in one row: one y, x rising by a fixed step");
        first = last + 1;
    }
    if (v.door)
        for (std::size_t i = 1; i < sp.size(); ++i)
            relation(r, out, sp[i].x < v.door->focus.x, "spawns", spawnText(i) + " stands beyond the door focus point");

    const bool placeholder = std::all_of(sp.begin(), sp.end(), [](const Spawn& s) { return s.code == kPlaceholderCode; });
    if (!v.timeAttackMs)
        relation(r, out, false, "template", "a daily attribute dungeon arms a boss time attack (time_attack)");
    else if (placeholder)
        relation(r, out, *v.timeAttackMs == kPlaceholderLimitMs, "time_attack", "a placeholder stage (code 1700 on every spawn) arms 60000 ms");
    else
        relation(r, out, *v.timeAttackMs == kLevelLimitMs, "time_attack", "a dungeon level arms 180000 ms");

    if (!placeholder) {
        std::set<int> regular;
        for (std::size_t i = 0; i < sp.size(); ++i) {
            relation(r, out, sp[i].code != kPlaceholderCode, "spawns", spawnText(i) + " carries the placeholder code 1700 in a dungeon level");
            if (i == 0) continue;
            relation(r, out, sp[i].code != sp[0].code, "spawns", spawnText(i) + " carries the boss's code " + std::to_string(sp[0].code));
            regular.insert(sp[i].code);
        }
        relation(r, out, regular.size() == 2 || regular.size() == 5, "spawns",
                 "a dungeon level fields one pair of codes, or two pairs and an elite, not " + std::to_string(regular.size()) + " codes");
    }

    relation(r, out, !v.load2Weather, "load2_weather", "no daily attribute dungeon sets weather");
    if (v.boss) {
        relation(r, out, !v.boss->weather, "scenes.SceneBoss1.weather", "no daily attribute dungeon sets weather");
        relation(r, out, v.boss->players.y == v.flow.bossTrigger.y2, "scenes.SceneBoss1.players",
                 "the players are placed on the boss-trigger rectangle's bottom edge");
    }
}

}  // namespace ss
