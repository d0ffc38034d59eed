#pragma once
// How a single-boss story stage's values stand to each other. The story was laid out in three
// spans, each with tolerances of its own; a stage names its span with `relations`, and what one
// span allows is no fault in another.
#include <optional>
#include <string_view>

namespace ss {

struct Span {
    int lo, hi;
    bool holds(int v) const { return v >= lo && v <= hi; }
};

struct StoryRelations {
    std::string_view name;
    // Door focus x beyond the nearer edge of the boss-trigger rectangle.
    Span doorBeyond;
    // Door focus y above the boss's y, where the span bounds it.
    std::optional<Span> doorAbove;
    bool startOnDoorSide;
    // The trigger's bottom edge minus the boss's y, and the trigger's height.
    std::optional<Span> triggerBottom;
    std::optional<Span> triggerHeight;
    bool scrollHoldsEverySpawn;
    // The scroll rectangle holds the start, the boss and the trigger's x range; with
    // `scrollHoldsScene` also the whole trigger, the door focus point and the placed players.
    bool scrollHoldsStart;
    bool scrollHoldsScene;
    // All regular monsters pass one fourth value.
    bool oneRegularFourth;
    // Boss focus above the effect 2 point, or above the boss itself.
    Span focusAbove;
    bool focusAboveBoss;
    // How far the boss focus x and the effect 2 point may stand off the boss.
    std::optional<int> focusOffBoss;
    int effect2OffBoss;
    Span playersDistance;
    int playersOffBossY;
    bool playersInsideTrigger;
    bool playersBeforeDoor;
    // Wind may blow in its second variant.
    bool windVariant;
    bool arenaScroll;
    bool chestCodes;
};

inline constexpr StoryRelations kStoryRelations[] = {
    {.name = "early",
     .doorBeyond = {89, 218},
     .doorAbove = std::nullopt,
     .startOnDoorSide = true,
     .triggerBottom = Span{-22, 1},
     .triggerHeight = std::nullopt,
     .scrollHoldsEverySpawn = true,
     .scrollHoldsStart = true,
     .scrollHoldsScene = false,
     .oneRegularFourth = false,
     .focusAbove = {133, 300},
     .focusAboveBoss = false,
     .focusOffBoss = std::nullopt,
     .effect2OffBoss = 0,
     .playersDistance = {170, 575},
     .playersOffBossY = 0,
     .playersInsideTrigger = true,
     .playersBeforeDoor = false,
     .windVariant = false,
     .arenaScroll = false,
     .chestCodes = false},
    {.name = "middle",
     .doorBeyond = {72, 153},
     .doorAbove = std::nullopt,
     .startOnDoorSide = false,
     .triggerBottom = std::nullopt,
     .triggerHeight = std::nullopt,
     .scrollHoldsEverySpawn = false,
     .scrollHoldsStart = false,
     .scrollHoldsScene = false,
     .oneRegularFourth = true,
     .focusAbove = {130, 200},
     .focusAboveBoss = false,
     .focusOffBoss = std::nullopt,
     .effect2OffBoss = 0,
     .playersDistance = {223, 454},
     .playersOffBossY = 0,
     .playersInsideTrigger = false,
     .playersBeforeDoor = false,
     .windVariant = false,
     .arenaScroll = false,
     .chestCodes = false},
    {.name = "late",
     .doorBeyond = {63, 244},
     .doorAbove = Span{0, 231},
     .startOnDoorSide = false,
     .triggerBottom = Span{-22, 1},
     .triggerHeight = Span{186, 647},
     .scrollHoldsEverySpawn = false,
     .scrollHoldsStart = true,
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
     .chestCodes = true},
};

}  // namespace ss
