#pragma once
// The relations of the single-boss families. Every family's row lists the relations it runs
// (families.hpp); what one family allows is no fault in another, and how far it allows it is a
// value of its limits.
#include "templates/single_boss/def.hpp"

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

// The single-boss relations, each named by its subject; what each holds is its row's text
// (families.hpp).

// The story families'.
void storySpawns(const Check& c, const SingleBossDef& d);
void storyMusic(const Check& c, const SingleBossDef& d);
void storyTrigger(const Check& c, const SingleBossDef& d);
void bossBelowTrigger(const Check& c, const SingleBossDef& d);
void triggerHeight(const Check& c, const SingleBossDef& d);
void storyDoor(const Check& c, const SingleBossDef& d);
void doorAboveBoss(const Check& c, const SingleBossDef& d);
void storyBossScene(const Check& c, const SingleBossDef& d);
void focusAboveEffect2(const Check& c, const SingleBossDef& d);
void focusAboveBoss(const Check& c, const SingleBossDef& d);
void focusOffBoss(const Check& c, const SingleBossDef& d);
void scrollHoldsStart(const Check& c, const SingleBossDef& d);
void scrollHoldsSpawns(const Check& c, const SingleBossDef& d);
void startOnDoorSide(const Check& c, const SingleBossDef& d);
void oneRegularFourth(const Check& c, const SingleBossDef& d);
void storyPlayersInTrigger(const Check& c, const SingleBossDef& d);
void plainSceneWeather(const Check& c, const SingleBossDef& d);

// The late family's own (late.cpp).
void sceneInScroll(const Check& c, const SingleBossDef& d);
void playersShortOfDoor(const Check& c, const SingleBossDef& d);
void chestCodes(const Check& c, const SingleBossDef& d);
void lateSceneWeatherAndArena(const Check& c, const SingleBossDef& d);
void lateDepartures(const Check& c, const SingleBossDef& d);

// The daily attribute family's own (daily_attribute.cpp).
void dailyAttributeLayout(const Check& c, const SingleBossDef& d);
void dailyAttributeCodes(const Check& c, const SingleBossDef& d);

// The daily class family's own (daily_class.cpp).
void dailyClassPlace(const Check& c, const SingleBossDef& d);
void dailyClassSpawns(const Check& c, const SingleBossDef& d);
void dailyClassCodes(const Check& c, const SingleBossDef& d);
void dailyClassStand(const Check& c, const SingleBossDef& d);
void dailyClassScenes(const Check& c, const SingleBossDef& d);

}  // namespace ss
