// The relations of the story stages from X_1063 on: every spawn inside the scroll rectangle, scene
// points within 3 px of the boss, the placed players inside the trigger's x range, the door focus
// bounded above the boss, wind in its second variant, an arena scroll rectangle, and their own
// chest codes.
#include <cstdlib>

#include "templates/story_relations.hpp"

namespace ss {

void lateStoryRelations(const Reader& r, const SingleBossDef& d, Problems& out) {
    static constexpr StoryLimits kLimits{.doorBeyond = {63, 244},
                                         .doorAbove = Span{0, 231},
                                         .startOnDoorSide = false,
                                         .triggerHeight = Span{186, 647},
                                         .scrollHoldsEverySpawn = true,
                                         .scrollHoldsScene = true,
                                         .oneRegularFourth = true,
                                         .focusAbove = {94, 300},
                                         .focusAboveBoss = true,
                                         .focusOffBoss = 3,
                                         .effect2OffBoss = 3,
                                         .playersDistance = {224, 483},
                                         .playersOffBossY = 3,
                                         .playersInsideTrigger = true,
                                         .playersBeforeDoor = true,
                                         .windVariant = true,
                                         .arenaScroll = true,
                                         .chestCodes = true};
    const bool belowBoss = hasException(d.exceptions, "trigger_reaches_below_boss");
    const bool offBoss = hasException(d.exceptions, "scene_points_off_boss");
    // A declared departure takes the bound it replaces out of the span's relations; it is judged below.
    StoryLimits lim = kLimits;
    if (belowBoss) lim.bossBelowTrigger = std::nullopt;
    if (offBoss) lim.focusOffBoss = lim.effect2OffBoss = std::nullopt;
    storySpanRelations(r, d, out, lim);

    const Spawn& boss = d.spawns[kFinalBoss];
    const Encounter& e = d.boss();
    const std::string bossAt = spawnAt(kFinalBoss);
    if (belowBoss) {
        const Rect& trig = e.trigger;
        relation(r, out, boss.y - trig.y2 < kLimits.bossBelowTrigger->lo && trig.y1 <= boss.y, bossAt,
                 "the boss-trigger rectangle is declared to reach more than " + std::to_string(-kLimits.bossBelowTrigger->lo) +
                     " px below the boss and still holds the boss's y; found its edges at y " + std::to_string(trig.y1) + " and " +
                     std::to_string(trig.y2) + ", the boss at y " + std::to_string(boss.y));
    }
    const Scene* scene = d.scene(e.bossScene);
    // A boss scene of another form is reported by the span's relations.
    if (!offBoss || !scene || !scene->boss()) return;
    const BossForm& b = *scene->boss();
    // Both effects then play at one x beside the boss, effect 2 on the boss's y; the span's
    // relations keep the boss focus on effect 2's x.
    relation(r, out, b.effect2.y == boss.y && std::abs(b.effect2.x - boss.x) > *kLimits.effect2OffBoss, bossAt,
             "the effect 2 point is declared to stand more than " + std::to_string(*kLimits.effect2OffBoss) +
                 " px beside the boss, on its y; " + e.bossScene + " has " + str(b.effect2) + ", the boss stands at " + str(boss.pos()));
}

}  // namespace ss
