// The late family's own relations.
#include <algorithm>
#include <cstdlib>
#include <span>

#include "templates/relations.hpp"
#include "templates/single_boss/story.hpp"

namespace ss {
namespace {

using X = SingleBossException;

// The chest codes, by the chest's place in the spawn list.
constexpr int kFirstChestCodes[] = {557, 558, 644, 1697};
// Shares 557 and 558 with the first list, which is why chestCodes picks the list by the chest's
// place.
constexpr int kSecondChestCodes[] = {691, 692, 557, 558, 1698};

bool among(int code, std::span<const int> codes) { return std::find(codes.begin(), codes.end(), code) != codes.end(); }

// Two opposite corners are enough, since the sides of a Rect run along the axes.
bool holdsRect(const Rect& outer, const Rect& r) { return inside(outer, {r.x1, r.y1}) && inside(outer, {r.x2, r.y2}); }

}  // namespace

// Judges the trigger in any case, but the door focus and the players only where their scene has
// the expected form; storyDoor and storyBossScene report a scene that has not.
void sceneInScroll(const Check& c, const SingleBossDef& d) {
    const Rect& trig = d.boss().trigger;
    c.must(holdsRect(d.scroll, trig), c.at("scroll"), "the scroll rectangle {} must hold the boss-trigger rectangle: the trigger is {}", d.scroll,
           trig);
    if (const auto door = storyDoorOf(d))
        mustHoldPoint(c.out, sceneValueAt(c.r, d, d.boss().doorScene, "focus", Op::SetFocus2), d.scroll, "the scroll rectangle", door->focus,
                      "the door focus point");
    if (const BossForm* b = storyBossOf(d))
        mustHoldPoint(c.out, bossSceneAt(c.r, d, d.boss().bossScene).players, d.scroll, "the scroll rectangle", b->players, "the placed players");
}

// Works on x distances from the boss and asks for strictly less. With the boss at x 1000, players
// at 700 and the door focus at 650 give 300 < 350 and pass; players at 650 fail.
void playersShortOfDoor(const Check& c, const SingleBossDef& d) {
    const auto door = storyDoorOf(d);
    const BossForm* b = storyBossOf(d);
    if (!door || !b) return;
    const int bossX = d.spawns[kFinalBoss].x;
    const int players = std::abs(b->players.x - bossX), doorAt = std::abs(door->focus.x - bossX);
    c.must(players < doorAt, bossSceneAt(c.r, d, d.boss().bossScene).players,
           "the players must stand short of the door: they stand {} px from the boss, the door focus {} px", players, doorAt);
}

void chestCodes(const Check& c, const SingleBossDef& d) {
    auto isChest = [&](int i) { return std::find(d.chests.begin(), d.chests.end(), i) != d.chests.end(); };
    const int last = static_cast<int>(d.spawns.size()) - 1;
    // Chest 2 counts as a head chest only when spawn 1 is a chest too, and the count stops at 2,
    // the most storySpawns accepts.
    const int head = isChest(1) ? (isChest(2) ? 2 : 1) : 0;
    const auto code = [&](int i) { return d.spawns[i].code; };
    if (head >= 1) mustBeOneOf(c.out, c.spawn(1), "chest 1's code", code(1), kFirstChestCodes);
    // The second chest is spawn 2 if two stand at the head, otherwise a chest in the last place.
    // With 31 spawns, chests {1, 2} give 2 and chests {1, 30} give 30. A lone chest 1 gives -1,
    // which skips the check.
    const int second = head == 2 ? 2 : (isChest(last) && last > head) ? last : -1;
    if (second > 0) mustBeOneOf(c.out, c.spawn(second), "the second chest's code", code(second), kSecondChestCodes);
    // A counted range running past the list is reported by storySpawns; the min keeps the index
    // inside the list here.
    for (int i = d.boss().countedLo; i <= std::min(d.boss().countedHi, last); ++i)
        c.must(!among(code(i), kFirstChestCodes) && !among(code(i), kSecondChestCodes), c.spawn(i),
               "a regular monster must bear no chest code: spawn {} bears {}", i, code(i));
}

void lateSceneWeatherAndArena(const Check& c, const SingleBossDef& d) {
    const BossForm* form = storyBossOf(d);
    if (!form) return;
    const BossForm& b = *form;
    const std::string& scene = d.boss().bossScene;
    if (b.weather) {
        // Variant 1 is accepted with wind alone; every other element needs variant 0.
        const bool windTwo = b.weather->element == WEATHER_WIND && b.weather->variant == 1;
        c.must(windTwo || b.weather->variant == 0, bossSceneAt(c.r, d, scene).weather,
               "boss-scene weather must take variant 0, or 1 with wind: found element {} with variant {}", b.weather->element, b.weather->variant);
    }
    if (!b.arenaScroll) return;
    const Place at = sceneValueAt(c.r, d, scene, "arena_scroll", Op::SetScrollRect);
    const Rect& a = *b.arenaScroll;
    // The message gives one cause: a scene that sets weather and also sets the rectangle after the
    // fade is told about the weather.
    c.must(b.arenaScrollAt == BossForm::ScrollAt::Fade && !b.weather, at,
           "an arena scroll rectangle must be set under the fade, in a boss scene without weather: {}{}", scene,
           b.weather ? " sets weather" : " sets it after the fade");
    const Spawn& boss = d.spawns[kFinalBoss];
    const Rect& trig = d.boss().trigger;
    const auto door = storyDoorOf(d);
    // Gathers whatever falls outside, so that one diagnostic lists it all. Each piece starts with
    // a comma and a space.
    std::string missing;
    if (!holdsRect(a, trig)) missing += formatted(", the boss-trigger rectangle {}", trig);
    if (!inside(a, boss.pos())) missing += formatted(", the boss at {}", boss.pos());
    if (!inside(a, b.players)) missing += formatted(", the players at {}", b.players);
    if (door && !inside(a, door->focus)) missing += formatted(", the door focus point at {}", door->focus);
    // The arguments are built even when the check holds, and substr(1) on an empty string throws,
    // hence the test for empty. Otherwise it drops the leading comma and keeps the space after
    // "leaves out".
    c.must(missing.empty(), at,
           "the arena scroll rectangle {} must hold the boss-trigger rectangle, the boss, the players and the door focus point: it leaves out{}", a,
           missing.empty() ? std::string() : missing.substr(1));
}

void lateDepartures(const Check& c, const SingleBossDef& d) {
    const Spawn& boss = d.spawns[kFinalBoss];
    const std::string bossAt = spawnAt(kFinalBoss);
    if (d.declares(X::TriggerReachesBelowBoss)) {
        const Rect& trig = d.boss().trigger;
        // Turns the family's lower bound into a distance: -1 becomes 1 px below the boss.
        const int below = -c.f.limits.bossBelowTrigger->lo;
        // A declaration has to be needed. With the boss at y 500, a bottom edge at 501 gives -1,
        // which the family allows anyway, so the check fails; an edge at 502 gives -2 and passes,
        // provided the top edge is not below 500.
        c.must(boss.y - trig.y2 < -below && trig.y1 <= boss.y, c.at(bossAt),
               "the boss-trigger rectangle must reach more than {} px below the boss and still hold the boss's y, as declared "
               "(trigger_reaches_below_boss): its edges stand at y {} and {}, the boss at y {}",
               below, trig.y1, trig.y2, boss.y);
    }
    const BossForm* b = storyBossOf(d);
    // A boss scene of another form is reported by the shared boss-scene relations.
    if (!d.declares(X::ScenePointsOffBoss) || !b) return;
    // The tolerance of the shared check becomes the least distance here. With 3 px and the boss at
    // x 800, effect 2 at 803 fails and at 804 passes.
    const int near = *c.f.limits.effect2OffBoss;
    // Both effects then play at one x beside the boss, effect 2 on the boss's y; the shared
    // relations keep the boss focus on effect 2's x.
    c.must(b->effect2.y == boss.y && std::abs(b->effect2.x - boss.x) > near, bossSceneAt(c.r, d, d.boss().bossScene).effect2,
           "the effect 2 point must stand more than {} px beside the boss, on its y, as declared (scene_points_off_boss): {} has {}, the boss stands "
           "at {}",
           near, d.boss().bossScene, b->effect2, boss.pos());
}

}  // namespace ss
