#pragma once
// The relations between a stage's values, each written once. Every one reports in one form, at
// the value that breaks it: what must hold, then the values found and the bound, e.g.
// "the boss must face its door: it faces right (1), the door focus is 410 px to its left".
// Each returns whether the relation held, so a caller can skip what only a held one makes sense of.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "datafile/reader.hpp"
#include "scene/scene.hpp"
#include "stage/stage.hpp"
#include "templates/encounter_flow.hpp"
#include "templates/family.hpp"
#include "templates/places.hpp"

namespace ss {


// "right (1)" / "left (0)".
std::string facingText(int facing);

// `who` at x `fromX`, facing `facing`, must face `what` at x `toX` (away from it when `away`):
// "the boss must face its door: it faces right (1), the door focus is 410 px to its left".
bool mustFace(Problems& out, const Place& at, std::string_view who, std::string_view what, int facing, int fromX, int toX, bool away = false);
// The same for the players: "the players must face the boss: they face left (0), the boss is 200 px to their right".
bool playersMustFace(Problems& out, const Place& at, std::string_view what, int facing, int fromX, int toX);

// A measured value within a span: "<head> <lo> to <hi> <tail>: found <found>".
bool mustSpan(Problems& out, const Place& at, std::string_view head, long long found, const Span& bound, std::string_view tail);

// An exact value: "<what> must be <want>: found <found>".
bool mustEqual(Problems& out, const Place& at, std::string_view what, long long found, long long want);

// One of a few values: "<what> must be 2, 4, 7 or 8: found 3".
bool mustBeOneOf(Problems& out, const Place& at, std::string_view what, long long found, std::span<const int> allowed);

// The area holds the point: "the start must lie inside the scroll rectangle [..]: its x 120 lies
// left of 200", reported at the coordinate that lies outside: `key` is the array holding the point,
// its x at index `xAt` and its y after it.
bool mustHoldPoint(const Reader& r, Problems& out, const Rect& area, std::string_view areaName, Pos p, std::string_view pointName,
                   std::string_view key, int xAt);
// The same for a point a scene holds, reported where the scene holds it.
bool mustHoldPoint(Problems& out, const Place& at, const Rect& area, std::string_view areaName, Pos p, std::string_view pointName);

// "the boss must stand inside the boss-trigger rectangle's x range 4500 to 5500: its x 4400 lies
// left of 4500".
bool bossInsideTrigger(Problems& out, const Place& at, int bossX, const Rect& trigger);

// The counted range covers exactly the spawns lo..hi (the regular monsters).
bool countedCovers(Problems& out, const Place& at, const Encounter& e, int lo, int hi);

// The door threshold against the number of regular monsters: equal to it, or, for a stage whose
// story layer opens the door early, below it.
bool doorThresholdEquals(Problems& out, const Place& at, const Encounter& e, int regular);
bool doorThresholdBelow(Problems& out, const Place& at, const Encounter& e, int regular);

// The effect 2 point within `near` px of `want` (the boss position, or where an exception puts it).
bool effect2OnBoss(Problems& out, const BossSceneAt& at, const BossForm& b, Pos want, int near);
// The boss focus point `bound` px above `baseY` (the effect 2 point's or the boss's, named
// `baseName`), and unless `straight` is false on the effect 2 point's x.
bool focusAbove(Problems& out, const BossSceneAt& at, const BossForm& b, std::string_view baseName, int baseY, const Span& bound,
                bool straight = true);
// The placed players within `tolerance` px of the boss's y.
bool playersOnBossY(Problems& out, const BossSceneAt& at, const BossForm& b, int bossY, int tolerance);
// The placed players on the `side` of the boss (the start's or the door's: the side with x
// greater than the boss's when `right`), `bound` px from it in x.
bool playersBesideBoss(Problems& out, const BossSceneAt& at, const BossForm& b, int bossX, bool right, std::string_view side,
                       const Span& bound);
// "the players must face the boss: they face left (0), the boss is 300 px to their right".
bool playersFaceBoss(Problems& out, const BossSceneAt& at, const BossForm& b, int bossX);
// No weather in the boss scene, for a family (named in `whose`) that sets none.
bool noSceneWeather(Problems& out, const BossSceneAt& at, const BossForm& b, std::string_view whose);

// The placed players inside the boss-trigger rectangle's x range.
bool playersInsideTrigger(Problems& out, const BossSceneAt& at, const BossForm& b, const Rect& trigger);
// No arena scroll rectangle in the boss scene, for a family (named in `whose`) that sets none.
bool noArenaScroll(Problems& out, const BossSceneAt& at, const BossForm& b, std::string_view whose);

// What the boss-scene set measures a scene against: its boss, where its effect 2 point belongs
// (the boss, or where an exception puts it), which side is the rule's (the one with x above the
// boss's when `sideRight`), the trigger, the family named in reports, and the bounds (the row's
// limits, or what a family computes in their place). A part a stage's declared exception judges
// in its own way is left out: effect 2 (`effect2Judged`), the focus (no `focusAbove`), the
// players' y (`yJudged`).
struct BossSceneStand {
    Pos boss;
    Pos effect2;
    bool sideRight = false;
    Rect trigger;
    std::string_view whose;
    int effect2Near = 0;
    std::optional<Span> focusAbove;
    int playersOffY = 0;
    Span playersDistance{0, 0};
    bool effect2Judged = true;
    bool yJudged = true;
};
// The stand with the bounds of the family's limits: effect2_off_boss, focus_above,
// players_off_boss_y and players_distance, where its rule measures a distance.
BossSceneStand standOf(const Limits& l, Pos boss, bool sideRight, const Rect& trigger, std::string_view whose);
// The boss-scene set, by the family's rule: the effect 2 point near where it belongs, the focus
// straight above it, the players on the boss's y, on the rule's side at the distance, facing the
// boss, inside the trigger's x range where the rule says, and no weather or arena scroll
// rectangle unless the rule leaves them to a relation of the family.
void bossSceneSet(Problems& out, const BossSceneAt& at, const BossForm& b, const BossSceneRule& rule, const BossSceneStand& s);

}  // namespace ss
