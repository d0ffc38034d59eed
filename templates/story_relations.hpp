#pragma once
// How a single-boss story stage's values stand to each other. The story was laid out in spans,
// each with tolerances of its own: every span's relation set fills these limits in its own file,
// and what one span allows is no fault in another.
#include <optional>

#include "templates/single_boss.hpp"

namespace ss {

struct Span {
    int lo, hi;
};

// The defaults are the first story chapters' limits; a later span names what it changes.
struct StoryLimits {
    // Door focus x beyond the nearer edge of the boss-trigger rectangle.
    Span doorBeyond{89, 218};
    // Door focus y above the boss's y, where the span bounds it.
    std::optional<Span> doorAbove = std::nullopt;
    bool startOnDoorSide = true;
    // The boss's y below the trigger's bottom edge, and the trigger's height.
    std::optional<Span> bossBelowTrigger = Span{-1, 22};
    std::optional<Span> triggerHeight = std::nullopt;
    bool scrollHoldsEverySpawn = true;
    // The scroll rectangle holds the start, the boss and the trigger's x range; with
    // `scrollHoldsScene` also the whole trigger, the door focus point and the placed players.
    bool scrollHoldsStart = true;
    bool scrollHoldsScene = false;
    // All regular monsters pass one fourth value.
    bool oneRegularFourth = false;
    // Boss focus above the effect 2 point, or above the boss itself.
    Span focusAbove{133, 300};
    bool focusAboveBoss = false;
    // How far the boss focus x and the effect 2 point may stand off the boss; a set that places
    // them by a declared exception leaves them unbounded here and judges them itself.
    std::optional<int> focusOffBoss = std::nullopt;
    std::optional<int> effect2OffBoss = 0;
    Span playersDistance{170, 575};
    int playersOffBossY = 0;
    bool playersInsideTrigger = true;
    bool playersBeforeDoor = false;
    // Wind may blow in its second variant.
    bool windVariant = false;
    bool arenaScroll = false;
    bool chestCodes = false;
};

void storySpanRelations(const Reader& r, const SingleBossDef& d, Problems& out, const StoryLimits& lim);

}  // namespace ss
