// The daily attribute family's own relations.
#include <algorithm>
#include <set>
#include <string>

#include "templates/relations.hpp"
#include "templates/single_boss/story.hpp"

namespace ss {
namespace {

constexpr int kLevelLimitMs = 180000;
constexpr int kPlaceholderLimitMs = 60000;
// The regular monsters stand in five rows, each on one y with a fixed step, in spawn-index order.
constexpr int kRowLengths[] = {9, 6, 7, 7, 6};
// The boss at index 0 plus the rows: 1 + 9 + 6 + 7 + 7 + 6 = 36. Change this together with
// kRowLengths, because rows() indexes the spawns by those lengths.
constexpr std::size_t kSpawns = 36;

std::string spawnText(std::size_t i) { return formatted("spawn {}", i); }

// The layout is judged only on the family's count of spawns and no chest, reported once.
bool laidOut(const SingleBossDef& d) { return d.spawns.size() == kSpawns && d.chests.empty(); }

// Call this only with the family's 36 spawns, as it does not check the size. The rows start at
// indexes 1, 10, 16, 23 and 30, and the last one ends at 35.
void rows(const Reader& r, const std::vector<Spawn>& sp, Problems& out) {
    std::size_t first = 1;
    for (int len : kRowLengths) {
        const std::size_t last = first + static_cast<std::size_t>(len) - 1;
        // The first two spawns of a row set its step, so a row needs at least two. With x 100 and
        // 140 the step is 40, and a third spawn at 185 breaks the row.
        const int step = sp[first + 1].x - sp[first].x;
        // Zero can mean "not broken" because index 0 is the boss and the loop starts at 2 or
        // later. The loop stops at the first break, giving one report per row.
        std::size_t broken = 0;
        for (std::size_t i = first + 1; i <= last && !broken; ++i)
            if (step <= 0 || sp[i].y != sp[first].y || sp[i].x - sp[i - 1].x != step) broken = i;
        if (broken)
            must(out, false, keyAt(r, spawnAt(broken)),
                 formatted("spawns {} to {} must stand in one row, on spawn {}'s y {}, x rising by one step {}: {} stands at {}, after {}", first,
                           last, first, sp[first].y, step, spawnText(broken), sp[broken].pos(), sp[broken - 1].pos()));
        first = last + 1;
    }
}

}  // namespace

// A wrong count ends the function at once, since the row check would otherwise index past the list
// or judge shifted rows.
void dailyAttributeLayout(const Check& c, const SingleBossDef& d) {
    const auto& sp = d.spawns;
    if (!c.must(laidOut(d), c.at("spawns"),
                "a daily attribute dungeon must have 36 spawns, the boss and 35 regular monsters, and no chest: found {} spawns and {} chests",
                sp.size(), d.chests.size()))
        return;
    for (std::size_t i = 1; i < sp.size(); ++i)
        c.must(sp[i].fourth == SPAWN_PLAIN, c.spawn(i), "every spawn of the family must take the fourth value -1: {} takes {}", spawnText(i),
               sp[i].fourth);
    rows(c.r, sp, c.out);
    const Scene* door = d.scene(d.boss().doorScene);
    // A missing scene or one without a door form skips this comparison. The test is strict: a
    // spawn exactly on the focus point's x is reported. The boss, index 0, is left out.
    if (const DoorForm* f = door ? door->door() : nullptr)
        for (std::size_t i = 1; i < sp.size(); ++i)
            c.must(sp[i].x < f->focus.x, c.spawn(i), "{} must stand short of the door focus point: its x {}, the door at x {}", spawnText(i), sp[i].x,
                   f->focus.x);
    // The message arguments are evaluated even when the check passes, so value_or supplies a
    // number for a stage without weather.
    c.must(!d.load2Weather, c.at("load2_weather"), "a daily attribute dungeon must set no weather: Load2 sets element {}",
           d.load2Weather.value_or(0));
    const Scene* bossScene = d.scene(d.boss().bossScene);
    if (const BossForm* b = bossScene ? bossScene->boss() : nullptr) {
        const BossSceneAt at = bossSceneAt(c.r, d, d.boss().bossScene);
        noSceneWeather(c.out, at, *b, "a daily attribute dungeon");
        c.must(b->players.y == d.boss().trigger.y2, at.players,
               "the players must be placed on the boss-trigger rectangle's bottom edge, y {}: {} places them at y {}", d.boss().trigger.y2,
               d.boss().bossScene, b->players.y);
    }
}

void dailyAttributeCodes(const Check& c, const SingleBossDef& d) {
    // Silent, because dailyAttributeLayout already reports a wrong layout.
    if (!laidOut(d)) return;
    const auto& sp = d.spawns;
    // The boss counts too: one spawn with another code makes the stage a dungeon level, held to
    // the longer time attack.
    const bool placeholder = std::all_of(sp.begin(), sp.end(), [](const Spawn& s) { return s.code == kPlaceholderCode; });
    if (!d.timeAttackMs) must(c.out, false, c.at("template"), "a daily attribute dungeon must arm a boss time attack (time_attack): it arms none");
    else if (placeholder)
        mustEqual(c.out, c.at("time_attack"), "a placeholder stage's time attack (code 1700 on every spawn)", *d.timeAttackMs, kPlaceholderLimitMs);
    else mustEqual(c.out, c.at("time_attack"), "a dungeon level's time attack", *d.timeAttackMs, kLevelLimitMs);
    if (placeholder) return;
    // A set, so that the size counts distinct codes, however many spawns share one.
    std::set<int> regular;
    for (std::size_t i = 0; i < sp.size(); ++i) {
        c.must(sp[i].code != kPlaceholderCode, c.spawn(i),
               "a dungeon level must not carry the placeholder code 1700 unless every spawn does: {} carries it", spawnText(i));
        // The boss is tested for the placeholder code above, but is neither compared with itself
        // nor counted among the regular codes.
        if (i == 0) continue;
        c.must(sp[i].code != sp[0].code, c.spawn(i), "a regular monster must not carry the boss's code {}: {} carries it", sp[0].code, spawnText(i));
        regular.insert(sp[i].code);
    }
    // Three or four codes fail, as does a single one. A stray 1700 on a regular monster is in the
    // set as well, so it can cause this report besides its own.
    c.must(regular.size() == 2 || regular.size() == 5, c.at("spawns"),
           "a dungeon level must field one pair of codes, or two pairs and an elite (2 or 5 codes): found {} codes", regular.size());
}

}  // namespace ss
