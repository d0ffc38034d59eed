// The relations of the daily attribute dungeons: the single-boss stage's own, and beyond them one
// layout on one map for every stage of the family, whose monster codes and time limit tell a
// dungeon level from a placeholder stage.
#include <algorithm>
#include <set>
#include <string>

#include "templates/single_boss.hpp"

namespace ss {
namespace {

// The single-boss story checks run before these, so a finding here adds to theirs.
constexpr int kLevelLimitMs = 180000;
constexpr int kPlaceholderLimitMs = 60000;
// The regular monsters stand in five rows, each on one y with a fixed step, in spawn-index order.
constexpr int kRowLengths[] = {9, 6, 7, 7, 6};
// The boss at index 0 plus the 35 regular monsters of kRowLengths (9 + 6 + 7 + 7 + 6). The row
// loop below walks those lengths without a bounds check, so the two constants must change
// together.
constexpr std::size_t kSpawns = 36;

std::string spawnText(std::size_t i) { return "spawn " + std::to_string(i); }

}  // namespace

void dailyAttributeRelations(const Reader& r, const SingleBossDef& d, Problems& out) {
    // A daily attribute dungeon is a single-boss stage first: counting, music, trigger and scenes.
    storyRelations(r, d, out);

    const auto& sp = d.spawns;
    if (sp.size() != kSpawns || !d.chests.empty()) {
        relation(r, out, false, "spawns",
                 "a daily attribute dungeon has 36 spawns, the boss and 35 regular monsters, and no chest; found " +
                     std::to_string(sp.size()) + " spawns and " + std::to_string(d.chests.size()) + " chests");
        // The row slices below index up to spawn 35, so a stage with another count gets this one
        // problem and no further relation of the family.
        return;
    }
    for (std::size_t i = 1; i < sp.size(); ++i)
        relation(r, out, sp[i].fourth == SPAWN_PLAIN, spawnAt(i),
                 spawnText(i) + ": every spawn of the family takes the fourth value -1, not " + std::to_string(sp[i].fourth));

    // Rows start behind the boss: spawns 1 to 9, 10 to 15, 16 to 22, 23 to 29 and 30 to 35.
    std::size_t first = 1;
    for (int len : kRowLengths) {
        const std::size_t last = first + static_cast<std::size_t>(len) - 1;
        // The row's first two spawns set the step that the rest must repeat, so x values 100, 160,
        // 220, 290 give step 60 and break at the fourth. A step of zero or less is blamed on the
        // second spawn.
        const int step = sp[first + 1].x - sp[first].x;
        // Zero can stand for "no break" because index 0 is the boss and belongs to no row.
        std::size_t broken = 0;
        for (std::size_t i = first + 1; i <= last && !broken; ++i)
            if (step <= 0 || sp[i].y != sp[first].y || sp[i].x - sp[i - 1].x != step) broken = i;
        relation(r, out, broken == 0, spawnAt(broken),
                 "spawns " + std::to_string(first) + " to " + std::to_string(last) +
                     " stand in one row: one y, x rising by a fixed step; " + spawnText(broken) + " breaks it");
        first = last + 1;
    }
    // A door scene that is absent or has no door form skips this check without a problem.
    const Scene* door = d.scene(d.boss().doorScene);
    if (const DoorForm* f = door ? door->door() : nullptr)
        for (std::size_t i = 1; i < sp.size(); ++i)
            relation(r, out, sp[i].x < f->focus.x, spawnAt(i),
                     spawnText(i) + " stands beyond the door focus point: x " + std::to_string(sp[i].x) + ", the door at x " +
                         std::to_string(f->focus.x));

    // Every spawn must carry the code; a single other code makes the stage a dungeon level, where
    // each remaining 1700 is then reported on its own.
    const bool placeholder = std::all_of(sp.begin(), sp.end(), [](const Spawn& s) { return s.code == kPlaceholderCode; });
    if (!d.timeAttackMs)
        relation(r, out, false, "template", "a daily attribute dungeon arms a boss time attack (time_attack)");
    else if (placeholder)
        relation(r, out, *d.timeAttackMs == kPlaceholderLimitMs, "time_attack",
                 "a placeholder stage (code 1700 on every spawn) arms 60000 ms, not " + std::to_string(*d.timeAttackMs));
    else
        relation(r, out, *d.timeAttackMs == kLevelLimitMs, "time_attack", "a dungeon level arms 180000 ms, not " + std::to_string(*d.timeAttackMs));

    if (!placeholder) {
        // Distinct codes of the spawns after the boss. Codes just reported as wrong are counted
        // too, so one misplaced code can also raise the problem about the number of codes.
        std::set<int> regular;
        for (std::size_t i = 0; i < sp.size(); ++i) {
            relation(r, out, sp[i].code != kPlaceholderCode, spawnAt(i), spawnText(i) + " carries the placeholder code 1700 in a dungeon level");
            if (i == 0) continue;
            relation(r, out, sp[i].code != sp[0].code, spawnAt(i), spawnText(i) + " carries the boss's code " + std::to_string(sp[0].code));
            regular.insert(sp[i].code);
        }
        relation(r, out, regular.size() == 2 || regular.size() == 5, "spawns",
                 "a dungeon level fields one pair of codes, or two pairs and an elite, not " + std::to_string(regular.size()) + " codes");
    }

    relation(r, out, !d.load2Weather, "load2_weather", "no daily attribute dungeon sets weather");
    const Scene* bossScene = d.scene(d.boss().bossScene);
    if (const BossForm* b = bossScene ? bossScene->boss() : nullptr) {
        const std::string key = "scenes." + d.boss().bossScene;
        relation(r, out, !b->weather, key + ".weather", "no daily attribute dungeon sets weather");
        relation(r, out, b->players.y == d.boss().trigger.y2, key + ".players",
                 "the players are placed on the boss-trigger rectangle's bottom edge, y " + std::to_string(d.boss().trigger.y2) +
                     "; found y " + std::to_string(b->players.y));
    }
}

}  // namespace ss
