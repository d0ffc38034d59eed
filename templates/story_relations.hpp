#pragma once
// The relations of the single-boss story families, by subject. Every family's row lists the
// relations it runs (single_boss_families.hpp); what one family allows is no fault in another, and
// how far it allows it is a value of its limits.
#include "templates/single_boss.hpp"

namespace ss {

// The stage's door scene read as the door form (a scene file of it with a story block included),
// and its boss scene's form; nothing when the scene has another, which storyDoor and
// storyBossScene report.
inline std::optional<DoorForm> storyDoorOf(const SingleBossDef& d) {
    const Scene* door = d.scene(d.boss().doorScene);
    return door ? dialogueDoorForm(*door) : std::nullopt;
}
inline const BossForm* storyBossOf(const SingleBossDef& d) {
    const Scene* s = d.scene(d.boss().bossScene);
    return s ? s->boss() : nullptr;
}

// Shared by every story family.
// Spawn layout: chests at the head or last, the counted range, the spawn count, the door
// threshold, the fourth values, the last chest on chest 1's spot.
void storySpawns(const Check& c, const SingleBossDef& d);
// Stage BGM, boss BGM and boss-death BGM.
void storyMusic(const Check& c, const SingleBossDef& d);
// The boss in its trigger's x range, the start facing the boss.
void storyTrigger(const Check& c, const SingleBossDef& d);
// The boss against the trigger's bottom edge; the trigger's height.
void bossBelowTrigger(const Check& c, const SingleBossDef& d);
void triggerHeight(const Check& c, const SingleBossDef& d);
// The door scene's form and focus, the boss facing the door, and the story layer.
void storyDoor(const Check& c, const SingleBossDef& d);
// The door focus point's height above the boss.
void doorAboveBoss(const Check& c, const SingleBossDef& d);
// The boss scene's points and players against the boss.
void storyBossScene(const Check& c, const SingleBossDef& d);
// The boss focus point's height above the effect 2 point, or above the boss; its x against the boss's.
void focusAboveEffect2(const Check& c, const SingleBossDef& d);
void focusAboveBoss(const Check& c, const SingleBossDef& d);
void focusOffBoss(const Check& c, const SingleBossDef& d);

// Checks some story families run and others do not.
// The scroll rectangle holds the start and the boss-trigger rectangle's x range.
void scrollHoldsStart(const Check& c, const SingleBossDef& d);
// The scroll rectangle holds every spawn.
void scrollHoldsSpawns(const Check& c, const SingleBossDef& d);
// The start lies on the door's side of the boss.
void startOnDoorSide(const Check& c, const SingleBossDef& d);
// Every regular monster passes one fourth value.
void oneRegularFourth(const Check& c, const SingleBossDef& d);
// The placed players stand inside the trigger's x range.
void storyPlayersInTrigger(const Check& c, const SingleBossDef& d);
// Boss-scene weather of element 0 to 2 with variant 0, and no arena scroll rectangle.
void plainSceneWeather(const Check& c, const SingleBossDef& d);

// The late story stages' own.
// The scroll rectangle holds the whole trigger, the door focus point and the placed players.
void sceneInScroll(const Check& c, const SingleBossDef& d);
// The placed players stand short of the door.
void playersShortOfDoor(const Check& c, const SingleBossDef& d);
// The chests' codes by their place, and no regular monster bearing one.
void chestCodes(const Check& c, const SingleBossDef& d);
// Boss-scene weather of variant 0, or 1 with wind, and the arena scroll rectangle.
void lateSceneWeatherAndArena(const Check& c, const SingleBossDef& d);
// What the declared departures trigger_reaches_below_boss and scene_points_off_boss still ask.
void lateDepartures(const Check& c, const SingleBossDef& d);

// The daily attribute dungeons' own: one layout on one map, the codes and time limits that tell
// a dungeon level from a placeholder stage, no weather.
void dailyAttributeLayout(const Check& c, const SingleBossDef& d);
void dailyAttributeCodes(const Check& c, const SingleBossDef& d);

// The daily class dungeons', over the place their `daily_class` table gives.
void dailyClassPlace(const Check& c, const SingleBossDef& d);
void dailyClassSpawns(const Check& c, const SingleBossDef& d);
void dailyClassCodes(const Check& c, const SingleBossDef& d);
void dailyClassStand(const Check& c, const SingleBossDef& d);
void dailyClassScenes(const Check& c, const SingleBossDef& d);

}  // namespace ss
