/*
 * Ties check functions to the text stating what they hold and gathers them into constexpr family
 * rows, built from limits, allowed exceptions, a boss-scene rule and a list of relations. A
 * running check reads its numbers from the row through c.f.limits and asks the stage with
 * declares() whether it departs from a rule, so one function can serve several families with
 * different bounds. Names in braces inside the texts, such as {door_beyond}, stand for those
 * limits. Several checks return quietly when a door or boss scene lacks the expected form and rely
 * on kDoor and kBossScene in the same list to report it. The static_assert at the end stops the
 * build when a row lacks a bound that its relations name.
 */
#pragma once
// The families of single-boss stages, each a row: its limits, the exceptions its stages may
// declare, and the checks it runs. A stage names its family with `relations`.
#include <algorithm>
#include <iterator>

#include "templates/single_boss/story.hpp"

namespace ss::single_boss {

using X = SingleBossException;

// Every exception a single-boss family may allow, with what a stage declaring it departs from.
inline constexpr Exception kStartFacesAway = exception(X::StartFacesAway, "start_faces_away", "the start faces away from the boss");
// storyBossScene moves the expected point instead of widening the tolerance: with the boss at y
// 500, effect 2 is measured from y 501. Y grows downward.
inline constexpr Exception kEffect2OffByOne = exception(X::Effect2OffByOne, "effect2_off_by_one", "the boss scene's effect 2 point lies 1 px below the boss");
// storyDoor also rejects this on a stage without a [story] table, since there would be no NPC to
// turn.
inline constexpr Exception kStoryNpcTurnsAway =
    exception(X::StoryNpcTurnsAway, "story_npc_turns_away", "the story scene turns one story NPC away from the start");
inline constexpr Exception kLacksOnePosition = exception(X::LacksOnePosition, "lacks_one_position",
                                                         "a daily class dungeon leaves one position of its map empty; its counted range stays the map's");
inline constexpr Exception kSpecialCodesSplit = exception(X::SpecialCodesSplit, "special_codes_split",
                                                          "a daily class dungeon's specials carry the level's own third code as well as its special code");
inline constexpr Exception kOwnBackground =
    exception(X::OwnBackground, "own_background", "a daily class dungeon pictures and colours other layers than the stage it is like");
// Handed to mustFace in storyDoor, where the door focus is the target the boss is measured
// against.
inline constexpr Exception kBossFacesAway = exception(X::BossFacesAway, "boss_faces_away", "the boss is held facing away from its door");
// storyBossScene then asks for 1 to 8 px and turns the ordinary y check off. With the boss at y
// 500, players at 492 to 499 pass and players at 500 fail, so a needless declaration is reported.
inline constexpr Exception kPlayersAboveBoss =
    exception(X::PlayersAboveBoss, "players_above_boss", "the boss scene places the players up to 8 px above the boss's y");
// Declaring it demands the offset: storyBossScene fails when both points share an x, and the
// focus-height checks are told not to expect one x.
inline constexpr Exception kEffect2BesideFocus =
    exception(X::Effect2BesideFocus, "effect2_beside_focus", "the boss scene's effect 2 point stands off the boss focus point's x");
// Reverses the comparison in storyMusic, so a stage that declares it and still uses equal BGMs
// fails.
inline constexpr Exception kBossDeathBgmApart = exception(X::BossDeathBgmApart, "boss_death_bgm_apart", "the boss-death BGM differs from the stage BGM");
// bossBelowTrigger returns early for a stage declaring this, which leaves the distance to
// lateDepartures. A family that allows it therefore has to run kDepartures too.
inline constexpr Exception kTriggerReachesBelowBoss =
    exception(X::TriggerReachesBelowBoss, "trigger_reaches_below_boss",
              "the boss-trigger rectangle's bottom edge lies further below the boss than the family allows; the rectangle still holds the boss's y");
// Switches off the effect 2 position check in storyBossScene and the whole of focusOffBoss.
// lateDepartures judges effect 2 instead, so this exception also belongs with kDepartures.
inline constexpr Exception kScenePointsOffBoss =
    exception(X::ScenePointsOffBoss, "scene_points_off_boss",
              "the boss scene plays both effects beside the boss, effect 2 on its y, the boss focus above it");

// The relations the story families share, each its check and what it holds, as the reference states it.
inline constexpr SingleBossRelation kSpawns{&storySpawns,
    "{spawns}; chests right after the boss (at most two) or last, the last on chest 1's spot; the counted range covers exactly the regular "
    "monsters; the door threshold equals their number (lies below it with the story layer); the boss and chests take the fourth value -1, "
    "regular monsters -1 or 150000"};
// The equality of the two BGMs turns into a required difference under boss_death_bgm_apart.
inline constexpr SingleBossRelation kMusic{&storyMusic,
    "the stage BGM is 2, 4, 7 or 8; the boss BGM 1, 5 or 6; the boss-death BGM equals the stage BGM"};
// Looks at x alone. How the boss stands to the trigger in y is left to kBelowTrigger, which the
// middle family does not run.
inline constexpr SingleBossRelation kTrigger{&storyTrigger, "the boss stands inside the boss-trigger rectangle's x range; the start faces the boss"};
// The distance is the boss's y minus the bottom edge's y, so a negative bound lets the boss stand
// above the edge. With a lower bound of -1 and the edge at y 400, the boss may stand as high as y
// 399.
inline constexpr SingleBossRelation kBelowTrigger{&bossBelowTrigger, "the boss stands {boss_below_trigger} below the boss-trigger rectangle's bottom edge"};
inline constexpr SingleBossRelation kTriggerHeight{&triggerHeight, "the boss-trigger rectangle is {trigger_height} high"};
// Reports a door scene that lacks the door form. Relations such as kDoorAbove, kStartDoorSide and
// kShortOfDoor skip that case, so a list using them needs this one as well.
inline constexpr SingleBossRelation kDoor{&storyDoor,
    "the door scene is of the door form (or a scene file of it with a story block); the boss faces the door focus, which lies "
    "{door_beyond} beyond the trigger; the story layer's NPCs stand {npc_ahead} ahead of the start, with its lines and pages"};
inline constexpr SingleBossRelation kDoorAbove{&doorAboveBoss, "the door focus point lies {door_above} above the boss"};
// Plays the same part for the boss scene: it passes the output to the form lookup, while
// kFocusAbove, kPlayersInTrigger and others just return when there is no boss form.
inline constexpr SingleBossRelation kBossScene{&storyBossScene,
    "the effect 2 point {effect2_off_boss} of the boss; the players {players_off_boss_y} of the boss's y, {players_distance} from it on "
    "the door's side, facing it"};
// Measured from effect 2's own y, unlike kFocusAboveBoss, which starts from the boss. The two give
// different heights as soon as effect 2 stands off the boss's y, so a family picks one and sets
// the matching limit.
inline constexpr SingleBossRelation kFocusAbove{&focusAboveEffect2, "the boss focus {focus_above} straight above the effect 2 point"};
inline constexpr SingleBossRelation kFocusAboveBoss{&focusAboveBoss, "the boss focus {focus_above_boss} above the boss, on the effect 2 point's x"};
inline constexpr SingleBossRelation kFocusOffBoss{&focusOffBoss, "the boss focus point's x {focus_off_boss} of the boss's"};
// Covers the trigger's x range but not its y range; kSceneInScroll asks for the whole rectangle.
inline constexpr SingleBossRelation kScrollStart{&scrollHoldsStart, "the scroll rectangle holds the start and the boss-trigger rectangle's x range"};
inline constexpr SingleBossRelation kScrollSpawns{&scrollHoldsSpawns, "the scroll rectangle holds every spawn"};
inline constexpr SingleBossRelation kStartDoorSide{&startOnDoorSide, "the start lies on the door's side of the boss"};
// Complements kSpawns, which accepts -1 or 150000 for each monster by itself and so would let a
// stage mix them.
inline constexpr SingleBossRelation kOneFourth{&oneRegularFourth, "every regular monster takes one fourth value"};
inline constexpr SingleBossRelation kPlayersInTrigger{&storyPlayersInTrigger, "the placed players stand inside the trigger's x range"};
// Also refuses an arena scroll rectangle, so it cannot share a list with kLateWeather on a stage
// that sets one.
inline constexpr SingleBossRelation kPlainWeather{&plainSceneWeather,
    "boss-scene weather is element 0 to 2 with variant 0; no arena scroll rectangle"};
inline constexpr SingleBossRelation kSceneInScroll{&sceneInScroll,
    "the scroll rectangle holds the whole trigger, the door focus point and the placed players"};
// Compares distances from the boss without regard to direction; the side is left to kBossScene.
inline constexpr SingleBossRelation kShortOfDoor{&playersShortOfDoor, "the placed players stand short of the door"};
// Codes 557 and 558 fit either place, so a code alone does not tell which chest it belongs to.
inline constexpr SingleBossRelation kChestCodes{&chestCodes,
    "chest 1 is 557, 558, 644 or 1697, the second chest 691, 692, 557, 558 or 1698; no regular monster bears one"};
inline constexpr SingleBossRelation kLateWeather{&lateSceneWeatherAndArena,
    "boss-scene weather takes variant 0, or 1 with wind; an arena scroll rectangle, where the boss scene sets one, is set under the fade, "
    "without weather, and holds the trigger, the boss, the players and the door focus point"};
// Does nothing for a stage that declares neither exception. It takes over exactly where the shared
// checks step aside.
inline constexpr SingleBossRelation kDepartures{&lateDepartures,
    "a declared trigger_reaches_below_boss reaches below the boss further than the family's {boss_below_trigger} allow and still holds "
    "its y; a declared scene_points_off_boss puts effect 2 on the boss's y, beside it rather than {effect2_off_boss} of it"};

// The story families' boss scenes: the players on the door's side; the trigger, the weather and
// an arena scroll rectangle judged by relations of their own.
inline constexpr BossSceneRule kStoryScene{.side = BossSceneRule::Side::Door, .weather = true, .arena = true};

// The first story chapters' limits, which the middle and late spans and the daily attribute
// dungeons change where they differ.
inline constexpr Limits kStoryLimits{.spawns = Span{17, 38},
                                     .doorBeyond = Span{89, 218},
                                     .bossBelowTrigger = Span{-1, 22},
                                     .focusAbove = Span{133, 300},
                                     .effect2OffBoss = 0,
                                     .playersDistance = Span{170, 575},
                                     .playersOffBossY = 1,
                                     .npcAhead = Span{149, 532}};

// kDoor and kBossScene have to stay in this list, because kStartDoorSide, kFocusAbove,
// kPlayersInTrigger and kPlainWeather pass silently on a scene without the right form.
inline constexpr SingleBossRelation kStoryRelations[] = {kSpawns, kMusic,      kTrigger,   kBelowTrigger, kScrollStart,      kScrollSpawns,
                                                         kDoor,   kStartDoorSide, kBossScene, kFocusAbove,   kPlayersInTrigger, kPlainWeather};
inline constexpr Exception kStoryExceptions[] = {kStartFacesAway, kEffect2OffByOne, kStoryNpcTurnsAway};
// The inner braces fill the row: name, description, limits, exceptions and boss-scene rule. Keys,
// reader and comparison keep their defaults, as this family has no table of its own.
inline constexpr SingleBossFamily kStory{
    {"story", "the first story stages: story BGMs, the start on the door's side of the boss", kStoryLimits, kStoryExceptions, kStoryScene},
    kStoryRelations};

// Leaves out kBelowTrigger, kStartDoorSide and kPlayersInTrigger as well as the scroll relations,
// so in this family neither the boss's y against the trigger nor the start's side is judged.
inline constexpr SingleBossRelation kMiddleRelations[] = {kSpawns, kOneFourth, kMusic, kTrigger, kDoor, kBossScene, kFocusAbove, kPlainWeather};
inline constexpr Exception kMiddleExceptions[] = {kStartFacesAway, kPlayersAboveBoss, kBossFacesAway};
// bossBelowTrigger is unset because no relation in the list reads it. Adding kBelowTrigger means
// adding that bound here too.
inline constexpr Limits kMiddleLimits{.spawns = Span{17, 38},
                                      .doorBeyond = Span{72, 153},
                                      .focusAbove = Span{130, 200},
                                      .effect2OffBoss = 0,
                                      .playersDistance = Span{223, 454},
                                      .playersOffBossY = 1,
                                      .npcAhead = Span{149, 532}};
inline constexpr SingleBossFamily kMiddle{
    {"middle", "the story stages X_1045 to X_1062: one fourth value for every regular monster, no scroll rectangle relations",
     kMiddleLimits, kMiddleExceptions, kStoryScene},
    kMiddleRelations};

// Takes kFocusAboveBoss for kFocusAbove and kLateWeather for kPlainWeather; the replaced ones
// would measure from another point or refuse an arena scroll rectangle.
inline constexpr SingleBossRelation kLateRelations[] = {
    kSpawns,    kOneFourth,     kChestCodes,   kScrollSpawns, kMusic,        kTrigger,          kBelowTrigger, kTriggerHeight,
    kScrollStart, kSceneInScroll, kDoor,       kDoorAbove,    kBossScene,    kFocusAboveBoss,   kFocusOffBoss, kPlayersInTrigger,
    kShortOfDoor, kLateWeather, kDepartures};
// The last two make shared checks step aside, so they depend on kDepartures being in
// kLateRelations.
inline constexpr Exception kLateExceptions[] = {kStartFacesAway,    kBossFacesAway,          kBossDeathBgmApart,
                                                kEffect2BesideFocus, kTriggerReachesBelowBoss, kScenePointsOffBoss};
// effect2OffBoss and bossBelowTrigger serve twice: as tolerances in the shared checks and as
// thresholds a declared departure must exceed in lateDepartures. Widening one also raises what a
// declaring stage has to show.
inline constexpr Limits kLateLimits{.spawns = Span{17, 38},
                                    .doorBeyond = Span{63, 244},
                                    .doorAbove = Span{0, 231},
                                    .bossBelowTrigger = Span{-1, 22},
                                    .triggerHeight = Span{186, 647},
                                    .focusOffBoss = 3,
                                    .effect2OffBoss = 3,
                                    .playersDistance = Span{224, 483},
                                    .playersOffBossY = 3,
                                    .npcAhead = Span{149, 532},
                                    .focusAboveBoss = Span{94, 300}};
inline constexpr SingleBossFamily kLate{
    {"late", "the story stages from X_1063: every spawn and the whole boss scene in the scroll rectangle, chest codes by place, wind in "
             "variant 1, and an arena scroll rectangle, where one is set, only under the fade",
     kLateLimits, kLateExceptions, kStoryScene},
    kLateRelations};

// The whole story list plus two checks of its own. The numbers agree: the boss and rows of 9, 6,
// 7, 7 and 6 make 1 + 35 = 36 spawns, inside the 17 to 38 that kSpawns allows.
inline constexpr SingleBossRelation kDailyAttributeRelations[] = {
    kSpawns, kMusic, kTrigger, kBelowTrigger, kScrollStart, kScrollSpawns, kDoor, kStartDoorSide, kBossScene, kFocusAbove, kPlayersInTrigger,
    kPlainWeather,
    {&dailyAttributeLayout,
     "36 spawns, no chest, every fourth value -1, the regular monsters in five rows of 9, 6, 7, 7 and 6 short of the door; no weather; the "
     "players on the trigger's bottom edge"},
    {&dailyAttributeCodes, "code 1700 on every spawn and a 60000 ms time attack, or a 180000 ms one with 2 or 5 regular codes, none the boss's"}};
// The empty braces allow no exception, so the shared relations apply in their strict form.
inline constexpr SingleBossFamily kDailyAttribute{
    {"daily_attribute", "the daily attribute dungeons: the story set, and 36 spawns in five rows, no chest, code 1700 on every spawn or on none, "
                        "a time attack of 60000 ms on a placeholder and 180000 ms on a dungeon level, no weather",
     kStoryLimits, {}, kStoryScene},
    kDailyAttributeRelations};

// Uses none of the shared relations, so a change to the story checks does not reach these dungeons
// through this list.
inline constexpr SingleBossRelation kDailyClassRelations[] = {
    {&dailyClassPlace, "no story layer; the map by run and level; special_codes_split only in levels 6 and 7"},
    {&dailyClassSpawns,
     "no chest; the map's positions filled (a second wave on the same spots in the mage run's levels 5 to 7); the counted range 1 to the "
     "positions; the door threshold equals the regular monsters; the fourth values by level"},
    {&dailyClassCodes, "the codes by run and level, or 1700 on every spawn of a placeholder"},
    {&dailyClassStand,
     "the start and the boss face each other; the boss inside the trigger's x range, {boss_below_trigger} below its bottom edge; the scroll "
     "rectangle holds the start and every spawn; the boss-death BGM is the stage BGM; the run's weather"},
    {&dailyClassScenes,
     "the door focus between the boss and the start, every regular monster on the way; the boss scene's points on the boss at the run's height, "
     "the players {players_off_boss_y} of the boss's y inside the trigger, facing it; no weather, no arena scroll rectangle"}};
inline constexpr Exception kDailyClassExceptions[] = {kLacksOnePosition, kSpecialCodesSplit, kOwnBackground};
// Sets just the two bounds that the texts above name in braces.
inline constexpr Limits kDailyClassLimits{.bossBelowTrigger = Span{0, 22}, .playersOffBossY = 0};
inline constexpr const Key* kDailyClassKeys[] = {&keys::kDailyClass, &keys::kLike};
// The row that sets keys, a reader and a comparison: the reader gives the stage its place from the
// `daily_class` table, which the relations depend on. Its boss-scene rule differs from
// kStoryScene, asking for players inside the trigger.
inline constexpr SingleBossFamily kDailyClass{
    .row = {"daily_class", "the daily class dungeons: codes by run and level, a second wave in the mage run's levels 5 to 7, placeholders",
            kDailyClassLimits, kDailyClassExceptions, {.insideTrigger = true}},
    .relations = kDailyClassRelations,
    .keys = kDailyClassKeys,
    .read = readDailyClass,
    .compare = compareDailyClass};

// In the order of the `relations` key's choices.
inline constexpr const SingleBossFamily* kFamilies[] = {&kStory, &kDailyClass, &kDailyAttribute, &kMiddle, &kLate};
// The checks dereference their limits without testing them, so a missing bound has to fail here,
// at compile time, and not while a stage is checked.
static_assert(std::all_of(std::begin(kFamilies), std::end(kFamilies), [](const SingleBossFamily* f) { return f->boundsSet(); }),
              "a family's row sets every bound its relations name");

}  // namespace ss::single_boss
