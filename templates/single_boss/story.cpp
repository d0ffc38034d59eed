// The relations the story families share.
#include "templates/single_boss/story.hpp"

#include <algorithm>
#include <cstdlib>

#include "scene/forms.hpp"
#include "templates/relations.hpp"

namespace ss {
namespace {

using X = SingleBossException;

// Has no value in common with the boss BGMs below, so a stage passing both checks changes its
// music for the boss.
constexpr int kStoryBgms[] = {2, 4, 7, 8};
constexpr int kBossBgms[] = {1, 5, 6};

// Where the chests stand: `head` of them right after the boss, and perhaps one as the last spawn.
struct Chests {
    int head = 0;
    // A count of 0 or 1, not a spawn index.
    int last = 0;
    // What remains after the boss and the chests found at either end.
    int regular = 0;
};

// With 30 spawns and chests {1, 2, 29} this gives head 2, last 1 and regular 26. A chest in the
// middle of the list falls into regular; storySpawns notices it because the chests found are then
// fewer than the chests given.
Chests chestsOf(const SingleBossDef& d) {
    auto isChest = [&](int i) { return std::find(d.chests.begin(), d.chests.end(), i) != d.chests.end(); };
    const int lastSpawn = static_cast<int>(d.spawns.size()) - 1;
    Chests c;
    while (isChest(c.head + 1)) ++c.head;
    // Without the second condition a list ending in its head chests would count one twice: with 3
    // spawns and chests {1, 2}, spawn 2 already belongs to the head.
    c.last = isChest(lastSpawn) && lastSpawn > c.head ? 1 : 0;
    c.regular = lastSpawn - c.head - c.last;
    return c;
}

// The counted spawns that exist: a counted range past the last spawn is reported on its own.
int countedEnd(const SingleBossDef& d) { return std::min(d.boss().countedHi, static_cast<int>(d.spawns.size()) - 1); }

// Chests are checked by their own list and monsters by the counted range, so the order of the
// spawns does not matter here.
void spawnFourths(const Check& c, const SingleBossDef& d) {
    const Spawn& boss = d.spawns[kFinalBoss];
    c.must(boss.fourth == SPAWN_PLAIN, c.spawn(kFinalBoss), "the boss must take the fourth value -1: found {}", boss.fourth);
    for (int i : d.chests)
        c.must(d.spawns[i].fourth == SPAWN_PLAIN, c.spawn(i), "chest {} must take the fourth value -1: found {}", i, d.spawns[i].fourth);
    for (int i = d.boss().countedLo; i <= countedEnd(d); ++i) {
        const int f = d.spawns[i].fourth;
        c.must(f == SPAWN_PLAIN || f == kRegularFourth, c.spawn(i), "spawn {}, a regular monster, must take the fourth value -1 or 150000: found {}", i, f);
    }
}

}  // namespace

// Derives the layout from the chest list first, then holds the encounter's numbers against it, so
// the counted range and door threshold are judged by the spawns that are really there.
void storySpawns(const Check& c, const SingleBossDef& d) {
    const Encounter& e = d.boss();
    const Chests ch = chestsOf(d);
    const int last = static_cast<int>(d.spawns.size()) - 1;
    // Catches a chest among the monsters and also an index given twice: chests {1, 1} have size 2
    // but a head of 1.
    c.must(static_cast<int>(d.chests.size()) == ch.head + ch.last, c.at("chests"),
           "chests must stand right after the boss or as the last spawn: {} given, {} of them stand there", d.chests.size(), ch.head + ch.last);
    c.must(ch.head <= 2, c.at("chests"), "at most two chests must stand before the regular monsters: found {}, spawns 1 to {}", ch.head, ch.head);
    // Continuing the example of 30 spawns and chests {1, 2, 29}, the range must be 3 to 28, which
    // is 26 monsters.
    countedCovers(c.out, c.at("counted"), e, ch.head + 1, ch.head + ch.regular);
    mustSpan(c.out, c.at("spawns"), "a stage of this family must have", static_cast<long long>(d.spawns.size()), *c.f.limits.spawns, "spawns");
    // Only a stage with the story layer opens its door before every regular monster has died.
    if (d.story) doorThresholdBelow(c.out, c.at("door_threshold"), e, ch.regular);
    else doorThresholdEquals(c.out, c.at("door_threshold"), e, ch.regular);
    spawnFourths(c, d);
    // Needs a chest at both ends; with no head chest, spawn 1 is a monster and there is no spot to
    // compare.
    if (ch.last && ch.head >= 1) {
        const Pos first = d.spawns[1].pos(), lastAt = d.spawns[last].pos();
        c.must(first == lastAt, c.spawn(last), "the last chest must stand on the spot of chest 1, {}: found {}", first, lastAt);
    }
}

// Both encounter BGMs are dereferenced without a test, so they must be set before this runs.
void storyMusic(const Check& c, const SingleBossDef& d) {
    const Encounter& e = d.boss();
    const bool apart = d.declares(X::BossDeathBgmApart);
    // Reads as "equal, unless declared apart". Stage 4 and death 4 pass undeclared (true != false)
    // and fail when declared (true != true).
    c.must((*e.deathBgm == d.look.bgm) != apart, c.at("boss_death_bgm"), "{}: the stage BGM is {}, the boss-death BGM {}",
           apart ? "the boss-death BGM must differ from the stage BGM, as declared (boss_death_bgm_apart)" : "the boss-death BGM must equal the stage BGM",
           d.look.bgm, *e.deathBgm);
    mustBeOneOf(c.out, c.at("bgm"), "a story stage's BGM", d.look.bgm, kStoryBgms);
    mustBeOneOf(c.out, c.at("boss_bgm"), "a boss BGM", *e.bossBgm, kBossBgms);
}

void storyTrigger(const Check& c, const SingleBossDef& d) {
    const Spawn& boss = d.spawns[kFinalBoss];
    bossInsideTrigger(c.out, c.spawn(kFinalBoss), boss.x, d.boss().trigger);
    mustFace(c.out, c.at("start"), "the start", "the boss", d.look.startFacing, d.look.start.x, boss.x, d.declares(X::StartFacesAway));
}

void bossBelowTrigger(const Check& c, const SingleBossDef& d) {
    // A declared trigger reaching further below the boss is judged by the family that allows it.
    if (d.declares(X::TriggerReachesBelowBoss)) return;
    const Rect& trig = d.boss().trigger;
    mustSpan(c.out, c.spawn(kFinalBoss), "the boss must stand", d.spawns[kFinalBoss].y - trig.y2, *c.f.limits.bossBelowTrigger,
             formatted("px below the boss-trigger rectangle's bottom edge y {} (negative: above it)", trig.y2));
}

void triggerHeight(const Check& c, const SingleBossDef& d) {
    const Rect& trig = d.boss().trigger;
    mustSpan(c.out, c.at("boss_trigger"), "the boss-trigger rectangle must be", trig.y2 - trig.y1, *c.f.limits.triggerHeight, "px high");
}

// Checks the story layer first, as that needs no door form, then the form itself. Facing and
// distance come after the early return because they need the door focus.
void storyDoor(const Check& c, const SingleBossDef& d) {
    const Spawn& boss = d.spawns[kFinalBoss];
    const Encounter& e = d.boss();
    if (d.story) checkStory(c.r, d, *d.story, d.look, c.f.limits, d.declares(X::StoryNpcTurnsAway), e.doorScene, c.out);
    must(c.out, !d.declares(X::StoryNpcTurnsAway) || d.story, c.at("exceptions"), "story_npc_turns_away must go with a [story] table: the stage has none");
    const std::optional<DoorForm> door = storyDoorOf(d);
    if (!door) {
        const std::string message = formatted("{} must be declared with form \"door\", or be a scene file of the door form with a story block", e.doorScene);
        // Prefers the diagnostic that shows where the scene departs from the door form; if the
        // scene does not exist or no difference is found, the general message is placed at the
        // scene.
        const std::optional<Diagnostic> differs = d.scene(e.doorScene) ? doorFormDifference(*d.scene(e.doorScene), message) : std::nullopt;
        c.out.push_back(differs ? *differs : sceneAt(c.r, d, e.doorScene, "", message));
        return;
    }
    const Scene& scene = *d.scene(e.doorScene);
    // A gate step is what marks the scene as carrying story lines.
    const bool storyBlock = std::any_of(scene.steps.begin(), scene.steps.end(), [](const SceneStep& st) { return st.isGate(); });
    must(c.out, !storyBlock || d.story, c.at("story"), "a door scene with story lines must go with the stage's [story] table: the stage has none");
    const Place focus = sceneValueAt(c.r, d, e.doorScene, "focus", Op::SetFocus2);
    mustFace(c.out, c.at("boss_facing"), "the boss", "the door focus", d.bossFacing, boss.x, door->focus.x, d.declares(X::BossFacesAway));
    // Picks the trigger edge to measure from. With the trigger at x 600 to 1000 and the boss at
    // 800, a focus at 1100 lies 1100 - 1000 = 100 px beyond and one at 500 lies 600 - 500 = 100. A
    // focus inside the trigger gives a negative distance.
    const bool doorRight = door->focus.x > boss.x;
    mustSpan(c.out, focus, "the door focus point must lie", doorRight ? door->focus.x - e.trigger.x2 : e.trigger.x1 - door->focus.x,
             *c.f.limits.doorBeyond, "px outside the boss-trigger rectangle in x, on the door's side");
}

// Y grows downward, so the boss's y minus the focus's y is positive when the focus is above.
void doorAboveBoss(const Check& c, const SingleBossDef& d) {
    const std::optional<DoorForm> door = storyDoorOf(d);
    if (!door) return;
    mustSpan(c.out, sceneValueAt(c.r, d, d.boss().doorScene, "focus", Op::SetFocus2), "the door focus point must lie",
             d.spawns[kFinalBoss].y - door->focus.y, *c.f.limits.doorAbove, "px above the boss");
}

// Settles the declared exceptions first, then fills a stand with the expected positions and hands
// it to bossSceneSet. A check switched off in the stand has to be made elsewhere, or nothing
// judges that point.
void storyBossScene(const Check& c, const SingleBossDef& d) {
    const Spawn& boss = d.spawns[kFinalBoss];
    const Encounter& e = d.boss();
    const BossForm* form = bossFormOf(c.r, c.out, d, e.bossScene, e.door, kFinalBoss);
    if (!form) return;
    const BossForm& b = *form;
    const BossSceneAt at = bossSceneAt(c.r, d, e.bossScene);
    const Limits& lim = c.f.limits;
    if (d.declares(X::Effect2BesideFocus))
        c.must(b.focus.x != b.effect2.x, at.focus,
               "the boss focus point must stand off the effect 2 point's x, as declared (effect2_beside_focus): both stand at x {}", b.focus.x);
    if (d.declares(X::PlayersAboveBoss)) {
        // Negative means above the boss. Zero is refused, because a stage declaring the exception
        // must really depart from the rule.
        const int dy = b.players.y - boss.y;
        c.must(dy >= -8 && dy < 0, at.players,
               "the players must be placed 1 to 8 px above the boss's y {}, as declared (players_above_boss): {} places them at y {}", boss.y,
               e.bossScene, b.players.y);
    }
    // The focus is judged by relations of its own; a declared departure of both scene points by
    // the family that allows it; without a door form there is no door's side to stand on.
    const std::optional<DoorForm> door = storyDoorOf(d);
    // A copy, so that dropping the side for a stage without a door form leaves the family's rule
    // as it is.
    BossSceneRule rule = c.f.bossScene;
    if (!door) rule.side = BossSceneRule::Side::Either;
    BossSceneStand stand{boss.pos(), d.declares(X::Effect2OffByOne) ? Pos{boss.x, boss.y + 1} : boss.pos(), door && door->focus.x > boss.x,
                         e.trigger, c.f.name, *lim.effect2OffBoss, std::nullopt, *lim.playersOffBossY, *lim.playersDistance};
    // These two switches hand the judgement over: effect 2 to lateDepartures, the players' y to
    // the check above.
    stand.effect2Judged = !d.declares(X::ScenePointsOffBoss);
    stand.yJudged = !d.declares(X::PlayersAboveBoss);
    bossSceneSet(c.out, at, b, rule, stand);
}

// The last argument is false under effect2_beside_focus, where the two points must differ in x.
void focusAboveEffect2(const Check& c, const SingleBossDef& d) {
    if (const BossForm* b = storyBossOf(d))
        focusAbove(c.out, bossSceneAt(c.r, d, d.boss().bossScene), *b, "the effect 2 point", b->effect2.y, *c.f.limits.focusAbove,
                   !d.declares(X::Effect2BesideFocus));
}

// Takes the height from the boss's y, so a tolerated shift of effect 2 does not change the result.
void focusAboveBoss(const Check& c, const SingleBossDef& d) {
    if (const BossForm* b = storyBossOf(d))
        focusAbove(c.out, bossSceneAt(c.r, d, d.boss().bossScene), *b, "the boss", d.spawns[kFinalBoss].y, *c.f.limits.focusAboveBoss,
                   !d.declares(X::Effect2BesideFocus));
}

void focusOffBoss(const Check& c, const SingleBossDef& d) {
    const BossForm* b = storyBossOf(d);
    // A declared departure of both scene points is judged by the family that allows it.
    if (!b || d.declares(X::ScenePointsOffBoss)) return;
    const int bossX = d.spawns[kFinalBoss].x;
    c.must(std::abs(b->focus.x - bossX) <= *c.f.limits.focusOffBoss, bossSceneAt(c.r, d, d.boss().bossScene).focus,
           "the boss focus point's x must lie within {} px of the boss's x {}: found x {}", *c.f.limits.focusOffBoss, bossX, b->focus.x);
}

// The start is tested as a point in x and y, the trigger only by its left and right edges.
void scrollHoldsStart(const Check& c, const SingleBossDef& d) {
    const Rect& trig = d.boss().trigger;
    mustHoldPoint(c.r, c.out, d.scroll, "the scroll rectangle", d.look.start, "the start", "start", 0);
    c.must(d.scroll.x1 <= trig.x1 && trig.x2 <= d.scroll.x2, c.at("scroll"),
           "the scroll rectangle {} must hold the boss-trigger rectangle's x range: the trigger is {}", d.scroll, trig);
}

// Starts at 0, so the boss and the chests have to lie inside as well as the monsters.
void scrollHoldsSpawns(const Check& c, const SingleBossDef& d) {
    for (std::size_t i = 0; i < d.spawns.size(); ++i)
        mustHoldPoint(c.r, c.out, d.scroll, "the scroll rectangle", d.spawns[i].pos(), formatted("spawn {}", i), spawnAt(i), 1);
}

void startOnDoorSide(const Check& c, const SingleBossDef& d) {
    const std::optional<DoorForm> door = storyDoorOf(d);
    if (!door) return;
    const int bossX = d.spawns[kFinalBoss].x;
    // Both comparisons must agree. With the boss at x 800, a start at 300 and a door focus at 500
    // are both to its left and pass; a focus at 1100 fails.
    c.must((d.look.start.x > bossX) == (door->focus.x > bossX), c.at("start"),
           "the start must lie on the door's side of the boss: the start at x {}, the boss at x {}, the door focus at x {}", d.look.start.x, bossX,
           door->focus.x);
}

void oneRegularFourth(const Check& c, const SingleBossDef& d) {
    const int lo = d.boss().countedLo;
    // Leaves before reading spawns[lo], which may not exist when the range is empty or begins past
    // the list.
    if (lo > countedEnd(d)) return;
    // The first counted monster sets the value for the others, so a diagnostic names the spawn
    // that differs from it, even if that first one is the odd one out.
    const int first = d.spawns[lo].fourth;
    for (int i = lo + 1; i <= countedEnd(d); ++i) {
        const int f = d.spawns[i].fourth;
        c.must(f == first, c.spawn(i), "every regular monster must take one fourth value, spawn {}'s {}: spawn {} takes {}", lo, first, i, f);
    }
}

void storyPlayersInTrigger(const Check& c, const SingleBossDef& d) {
    if (const BossForm* b = storyBossOf(d)) playersInsideTrigger(c.out, bossSceneAt(c.r, d, d.boss().bossScene), *b, d.boss().trigger);
}

void plainSceneWeather(const Check& c, const SingleBossDef& d) {
    const BossForm* b = storyBossOf(d);
    if (!b) return;
    const BossSceneAt at = bossSceneAt(c.r, d, d.boss().bossScene);
    // Weather is optional in the boss scene; a scene without it still goes on to the arena check
    // below.
    if (b->weather)
        c.must(b->weather->variant == 0 && b->weather->element <= WEATHER_EARTH, at.weather,
               "boss-scene weather must be element 0 to 2 with variant 0: found element {} with variant {}", b->weather->element,
               b->weather->variant);
    noArenaScroll(c.out, at, *b, formatted("a stage of the {} family", c.f.name));
}

}  // namespace ss
