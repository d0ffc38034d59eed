// The relations of the story stages X_1045 to X_1062: the door scene nearer the trigger, the
// boss focus 130 to 200 px above the boss, one fourth value for every regular monster, and no
// bound on the trigger's bottom or the scroll rectangle.
#include "templates/story_relations.hpp"

namespace ss {

void middleStoryRelations(const Reader& r, const SingleBossDef& d, Problems& out) {
    static constexpr StoryLimits kLimits{.doorBeyond = {72, 153},
                                         .startOnDoorSide = false,
                                         .bossBelowTrigger = std::nullopt,
                                         .scrollHoldsEverySpawn = false,
                                         .scrollHoldsStart = false,
                                         .oneRegularFourth = true,
                                         .focusAbove = {130, 200},
                                         .playersDistance = {223, 454},
                                         .playersInsideTrigger = false};
    storySpanRelations(r, d, out, kLimits);
}

}  // namespace ss
