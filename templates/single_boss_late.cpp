// The relations of the story stages from X_1063 on: scene points within 3 px of the boss, the
// door focus bounded above the boss, wind in its second variant, an arena scroll rectangle, and
// their own chest codes.
#include "templates/story_relations.hpp"

namespace ss {

void lateStoryRelations(const Reader& r, const SingleBossDef& d, Problems& out) {
    static constexpr StoryLimits kLimits{.doorBeyond = {63, 244},
                                         .doorAbove = Span{0, 231},
                                         .startOnDoorSide = false,
                                         .triggerHeight = Span{186, 647},
                                         .scrollHoldsEverySpawn = false,
                                         .scrollHoldsScene = true,
                                         .oneRegularFourth = true,
                                         .focusAbove = {94, 300},
                                         .focusAboveBoss = true,
                                         .focusOffBoss = 3,
                                         .effect2OffBoss = 3,
                                         .playersDistance = {224, 483},
                                         .playersOffBossY = 3,
                                         .playersInsideTrigger = false,
                                         .playersBeforeDoor = true,
                                         .windVariant = true,
                                         .arenaScroll = true,
                                         .chestCodes = true};
    storySpanRelations(r, d, out, kLimits);
}

}  // namespace ss
