// The relations of the story stages built on the single-boss template: the spawn layout with its
// chests, the counted range and door threshold, the music, and where the door scene, the boss
// trigger and the boss scene stand to the boss and the start, within the family's limits.
#include "templates/story_relations.hpp"

#include <algorithm>
#include <cstdlib>

#include "templates/relations.hpp"

namespace ss {
namespace {

using X = SingleBossException;

// This list and kBossBgms share no number, so a stage that passes both checks in storyMusic has a
// boss BGM that differs from its stage BGM.
constexpr int kStoryBgms[] = {2, 4, 7, 8};
constexpr int kBossBgms[] = {1, 5, 6};

// Values measured from the boss are reported at its spawn, where a moved boss is fixed.
const std::string& bossAt() {
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid for callers that hold it.
    static const std::string at = spawnAt(kFinalBoss);
    return at;
}

// Where the chests stand: `head` of them right after the boss, and perhaps one as the last spawn.
struct Chests {
    // Length of the unbroken run of chests from spawn 1. It doubles as the index of the last chest
    // in that run, so the regular monsters begin at head + 1.
    int head = 0;
    int last = 0;
    // Every spawn that is neither the boss, a head chest nor the last chest, so 1 + head + last +
    // regular is the spawn count when all chests stand where they may.
    int regular = 0;
};

// Works from the chest indices alone, without looking at codes. With 8 spawns and chests 1, 2 and
// 7, head is 2, last is 1 and regular is 7 - 2 - 1 = 4, which are spawns 3 to 6.
Chests chestsOf(const SingleBossDef& d) {
    auto isChest = [&](int i) { return std::find(d.chests.begin(), d.chests.end(), i) != d.chests.end(); };
    const int lastSpawn = static_cast<int>(d.spawns.size()) - 1;
    // The run ends at the first index from 1 that is not a chest: chests 1 and 3 give a head of 1,
    // and chest 3 is left for storySpawns to report.
    Chests c;
    while (isChest(c.head + 1)) ++c.head;
    // The second condition keeps a chest from being counted twice when the head run reaches the
    // end: with 3 spawns and chests 1 and 2, head is 2, last is 0 and regular is 0.
    c.last = isChest(lastSpawn) && lastSpawn > c.head ? 1 : 0;
    c.regular = lastSpawn - c.head - c.last;
    return c;
}

// The counted spawns that exist: a counted range past the last spawn is reported on its own.
int countedEnd(const SingleBossDef& d) { return std::min(d.boss().countedHi, static_cast<int>(d.spawns.size()) - 1); }

// The chest numbers and countedLo index d.spawns directly here, so they must already be valid
// spawn indices; only the upper end of the counted range is clamped, by countedEnd.
void spawnFourths(const Reader& r, const SingleBossDef& d, Problems& out) {
    const Spawn& boss = d.spawns[kFinalBoss];
    must(out, boss.fourth == SPAWN_PLAIN, keyAt(r, bossAt()), "the boss must take the fourth value -1: found " + std::to_string(boss.fourth));
    for (int c : d.chests) {
        const auto i = static_cast<std::size_t>(c);
        must(out, d.spawns[i].fourth == SPAWN_PLAIN, keyAt(r, spawnAt(i)),
             "chest " + std::to_string(c) + " must take the fourth value -1: found " + std::to_string(d.spawns[i].fourth));
    }
    // If countedLo lies past the clamped end the loop does not run, and no regular monster is
    // judged.
    for (int i = d.boss().countedLo; i <= countedEnd(d); ++i) {
        const int f = d.spawns[static_cast<std::size_t>(i)].fourth;
        must(out, f == SPAWN_PLAIN || f == kRegularFourth, keyAt(r, spawnAt(static_cast<std::size_t>(i))),
             "spawn " + std::to_string(i) + ", a regular monster, must take the fourth value -1 or 150000: found " + std::to_string(f));
    }
}

}  // namespace

// The layout found by chestsOf is the yardstick: the counted range and the door threshold are
// compared with it, not with each other, so one misplaced chest can bring several problems at
// once.
void storySpawns(const Reader& r, const SingleBossDef& d, const Family& f, Problems& out) {
    const Encounter& e = d.boss();
    const Chests c = chestsOf(d);
    const int last = static_cast<int>(d.spawns.size()) - 1;
    // Comparing totals finds any chest outside the two allowed places, and also a repeated number:
    // chests 1 and 1 make two entries but a head of only 1.
    must(out, static_cast<int>(d.chests.size()) == c.head + c.last, keyAt(r, "chests"),
         "chests must stand right after the boss or as the last spawn: " + std::to_string(d.chests.size()) + " given, " +
             std::to_string(c.head + c.last) + " of them stand there");
    must(out, c.head <= 2, keyAt(r, "chests"),
         "at most two chests must stand before the regular monsters: found " + std::to_string(c.head) + ", spawns 1 to " + std::to_string(c.head));
    // For 8 spawns with chests 1, 2 and 7 the counted range has to be 3 to 6, from head + 1 to
    // head + regular.
    countedCovers(out, keyAt(r, "counted"), e, c.head + 1, c.head + c.regular);
    mustSpan(out, keyAt(r, "spawns"), "a stage of this family must have", static_cast<long long>(d.spawns.size()), *f.limits.spawns, "spawns");
    // Only a stage with the story layer opens its door before every regular monster has died.
    if (d.story) doorThresholdBelow(out, keyAt(r, "door_threshold"), e, c.regular);
    else doorThresholdEquals(out, keyAt(r, "door_threshold"), e, c.regular);
    spawnFourths(r, d, out);
    // Without a head chest there is no chest 1 to compare with. When last is set, the last spawn
    // lies past the head run, so the two positions come from different spawns.
    if (c.last && c.head >= 1) {
        const Pos first = d.spawns[1].pos(), lastAt = d.spawns[static_cast<std::size_t>(last)].pos();
        must(out, first == lastAt, keyAt(r, spawnAt(static_cast<std::size_t>(last))),
             "the last chest must stand on the spot of chest 1, " + str(first) + ": found " + str(lastAt));
    }
}

void storyMusic(const Reader& r, const SingleBossDef& d, const Family&, Problems& out) {
    const Encounter& e = d.boss();
    const bool apart = d.declares(X::BossDeathBgmApart);
    // The comparison with apart makes the declaration binding both ways. With stage BGM 2 and
    // boss-death BGM 2 an undeclared stage passes, while a stage that declares
    // boss_death_bgm_apart is reported. The encounter must have a deathBgm, as it is dereferenced
    // here.
    must(out, (*e.deathBgm == d.look.bgm) != apart, keyAt(r, "boss_death_bgm"),
         std::string(apart ? "the boss-death BGM must differ from the stage BGM, as declared (boss_death_bgm_apart)"
                            : "the boss-death BGM must equal the stage BGM") +
             ": the stage BGM is " + std::to_string(d.look.bgm) + ", the boss-death BGM " + std::to_string(*e.deathBgm));
    mustBeOneOf(out, keyAt(r, "bgm"), "a story stage's BGM", d.look.bgm, kStoryBgms);
    mustBeOneOf(out, keyAt(r, "boss_bgm"), "a boss BGM", *e.bossBgm, kBossBgms);
}

void storyTrigger(const Reader& r, const SingleBossDef& d, const Family&, Problems& out) {
    const Spawn& boss = d.spawns[kFinalBoss];
    // Reported at the boss's spawn and not at the trigger, while the facing check below is
    // reported at the start.
    bossInsideTrigger(out, keyAt(r, bossAt()), boss.x, d.boss().trigger);
    mustFace(out, keyAt(r, "start"), "the start", "the boss", d.look.startFacing, d.look.start.x, boss.x, d.declares(X::StartFacesAway));
}

void bossBelowTrigger(const Reader& r, const SingleBossDef& d, const Family& f, Problems& out) {
    // A declared trigger reaching further below the boss is judged by the family that allows it.
    if (d.declares(X::TriggerReachesBelowBoss)) return;
    const Rect& trig = d.boss().trigger;
    // y grows downwards, so the difference is positive below the edge: with the bottom edge at
    // 500, a boss at y 520 gives 20 and one at y 480 gives -20.
    mustSpan(out, keyAt(r, bossAt()), "the boss must stand", d.spawns[kFinalBoss].y - trig.y2, *f.limits.bossBelowTrigger,
             "px below the boss-trigger rectangle's bottom edge y " + std::to_string(trig.y2) + " (negative: above it)");
}

void triggerHeight(const Reader& r, const SingleBossDef& d, const Family& f, Problems& out) {
    const Rect& trig = d.boss().trigger;
    mustSpan(out, keyAt(r, "boss_trigger"), "the boss-trigger rectangle must be", trig.y2 - trig.y1, *f.limits.triggerHeight, "px high");
}

// The checks on the story table come first and need no door form; everything after the early
// return is measured from the door focus and has to wait for it.
void storyDoor(const Reader& r, const SingleBossDef& d, const Family& f, Problems& out) {
    const Spawn& boss = d.spawns[kFinalBoss];
    const Encounter& e = d.boss();
    if (d.story) checkStory(r, d, *d.story, d.look, f.limits, d.declares(X::StoryNpcTurnsAway), e.doorScene, out);
    must(out, !d.declares(X::StoryNpcTurnsAway) || d.story, keyAt(r, "exceptions"), "story_npc_turns_away must go with a [story] table: the stage has none");
    const std::optional<DoorForm> door = storyDoorOf(d);
    if (!door) {
        out.push_back(sceneAt(r, d, e.doorScene, "",
                              e.doorScene + " must be declared with form \"door\", or be a scene file of the door form with a story block"));
        return;
    }
    // The dereference relies on the test above: storyDoorOf gives a form only if d.scene found the
    // door scene.
    const Scene& scene = *d.scene(e.doorScene);
    // A single gate step is enough to count as story lines. The check runs one way only: a stage
    // with a story table and no gate step is not reported at this point.
    const bool storyBlock = std::any_of(scene.steps.begin(), scene.steps.end(), [](const SceneStep& st) { return st.isGate(); });
    must(out, !storyBlock || d.story, keyAt(r, "story"), "a door scene with story lines must go with the stage's [story] table: the stage has none");
    const Place focus = sceneValueAt(r, d, e.doorScene, "focus", Op::SetFocus2);
    mustFace(out, keyAt(r, "boss_facing"), "the boss", "the door focus", d.bossFacing, boss.x, door->focus.x, d.declares(X::BossFacesAway));
    // A focus on the boss's own x counts as left, because the comparison is strict.
    const bool doorRight = door->focus.x > boss.x;
    // Measured outwards from the trigger edge nearest the door. For a trigger from x 100 to 300, a
    // focus at 340 on the right and one at 60 on the left both give 40; a focus inside the
    // rectangle gives a negative number.
    mustSpan(out, focus, "the door focus point must lie", doorRight ? door->focus.x - e.trigger.x2 : e.trigger.x1 - door->focus.x,
             *f.limits.doorBeyond, "px outside the boss-trigger rectangle in x, on the door's side");
}

void doorAboveBoss(const Reader& r, const SingleBossDef& d, const Family& f, Problems& out) {
    const std::optional<DoorForm> door = storyDoorOf(d);
    if (!door) return;
    // The boss's y minus the focus's y is positive when the focus is higher on the map: boss y 300
    // and focus y 180 give 120.
    mustSpan(out, sceneValueAt(r, d, d.boss().doorScene, "focus", Op::SetFocus2), "the door focus point must lie",
             d.spawns[kFinalBoss].y - door->focus.y, *f.limits.doorAbove, "px above the boss");
}

// Judges the scene's points first, then the players' height, distance and facing. Declared
// departures either replace a check with another one or skip it.
void storyBossScene(const Reader& r, const SingleBossDef& d, const Family& f, Problems& out) {
    const Spawn& boss = d.spawns[kFinalBoss];
    const Encounter& e = d.boss();
    const BossForm* form = bossFormOf(r, out, d, e.bossScene, e.door, kFinalBoss);
    if (!form) return;
    const BossForm& b = *form;
    const BossSceneAt at = bossSceneAt(r, d, e.bossScene);
    const Limits& lim = f.limits;
    if (d.declares(X::Effect2BesideFocus))
        must(out, b.focus.x != b.effect2.x, at.focus,
             "the boss focus point must stand off the effect 2 point's x, as declared (effect2_beside_focus): both stand at x " + std::to_string(b.focus.x));
    // The declared offset is exactly one pixel down, not a tolerance: for a boss at (400, 300) the
    // wanted point becomes (400, 301), and the family's effect2OffBoss limit is then applied
    // around that point.
    const Pos want2 = d.declares(X::Effect2OffByOne) ? Pos{boss.x, boss.y + 1} : boss.pos();
    // A declared departure of both scene points is judged by the family that allows it.
    if (!d.declares(X::ScenePointsOffBoss)) effect2OnBoss(out, at, b, want2, *lim.effect2OffBoss);
    // A declaring stage is held to this fixed range instead of the family's playersOffBossY. For a
    // boss at y 300 the players may stand at y 292 to 299; y 300 itself is reported, since the
    // declaration would then not be true.
    if (d.declares(X::PlayersAboveBoss)) {
        const int dy = b.players.y - boss.y;
        must(out, dy >= -8 && dy < 0, at.players,
             "the players must be placed 1 to 8 px above the boss's y " + std::to_string(boss.y) + ", as declared (players_above_boss): " + e.bossScene +
                 " places them at y " + std::to_string(b.players.y));
    } else {
        playersOnBossY(out, at, b, boss.y, *lim.playersOffBossY);
    }
    const std::optional<DoorForm> door = storyDoorOf(d);
    // The side is taken from the door focus, so without a readable door form the distance is not
    // judged. The facing check below needs only the boss's x and runs regardless.
    if (door) playersBesideBoss(out, at, b, boss.x, door->focus.x > boss.x, "the door's", *lim.playersDistance);
    playersFaceBoss(out, at, b, boss.x);
}

// The last argument turns false when effect2_beside_focus is declared, because storyBossScene then
// demands that the two x values differ.
void focusAboveEffect2(const Reader& r, const SingleBossDef& d, const Family& f, Problems& out) {
    if (const BossForm* b = storyBossOf(d))
        focusAbove(out, bossSceneAt(r, d, d.boss().bossScene), *b, "the effect 2 point", b->effect2.y, *f.limits.focusAbove,
                   !d.declares(X::Effect2BesideFocus));
}

// Differs from focusAboveEffect2 in measuring from the boss's own y with a separate limit, so a
// declared one-pixel shift of the effect 2 point does not change this height.
void focusAboveBoss(const Reader& r, const SingleBossDef& d, const Family& f, Problems& out) {
    if (const BossForm* b = storyBossOf(d))
        focusAbove(out, bossSceneAt(r, d, d.boss().bossScene), *b, "the boss", d.spawns[kFinalBoss].y, *f.limits.focusAboveBoss,
                   !d.declares(X::Effect2BesideFocus));
}

void focusOffBoss(const Reader& r, const SingleBossDef& d, const Family& f, Problems& out) {
    const BossForm* b = storyBossOf(d);
    // A declared departure of both scene points is judged by the family that allows it.
    if (!b || d.declares(X::ScenePointsOffBoss)) return;
    const int bossX = d.spawns[kFinalBoss].x;
    // The limit applies to both sides and includes its end: with a limit of 4 and the boss at x
    // 500, focus points from x 496 to 504 pass.
    must(out, std::abs(b->focus.x - bossX) <= *f.limits.focusOffBoss, bossSceneAt(r, d, d.boss().bossScene).focus,
         "the boss focus point's x must lie within " + std::to_string(*f.limits.focusOffBoss) + " px of the boss's x " + std::to_string(bossX) +
             ": found x " + std::to_string(b->focus.x));
}

void scrollHoldsStart(const Reader& r, const SingleBossDef& d, const Family&, Problems& out) {
    const Rect& trig = d.boss().trigger;
    mustHoldPoint(r, out, d.scroll, "the scroll rectangle", d.look.start, "the start", "start", 0);
    // Edges that coincide pass, and y is left out of this comparison, unlike the check of the
    // start, which is given the whole point.
    must(out, d.scroll.x1 <= trig.x1 && trig.x2 <= d.scroll.x2, keyAt(r, "scroll"),
         "the scroll rectangle " + str(d.scroll) + " must hold the boss-trigger rectangle's x range: the trigger is " + str(trig));
}

void scrollHoldsSpawns(const Reader& r, const SingleBossDef& d, const Family&, Problems& out) {
    for (std::size_t i = 0; i < d.spawns.size(); ++i)
        mustHoldPoint(r, out, d.scroll, "the scroll rectangle", d.spawns[i].pos(), "spawn " + std::to_string(i), spawnAt(i), 1);
}

void startOnDoorSide(const Reader& r, const SingleBossDef& d, const Family&, Problems& out) {
    const std::optional<DoorForm> door = storyDoorOf(d);
    if (!door) return;
    const int bossX = d.spawns[kFinalBoss].x;
    // Both sides are compared as "right of the boss or not". Start 200 and door 100 with the boss
    // at 500 agree, and an x equal to the boss's counts as the left side.
    must(out, (d.look.start.x > bossX) == (door->focus.x > bossX), keyAt(r, "start"),
         "the start must lie on the door's side of the boss: the start at x " + std::to_string(d.look.start.x) + ", the boss at x " +
             std::to_string(bossX) + ", the door focus at x " + std::to_string(door->focus.x));
}

// Adds to spawnFourths, which accepts -1 or 150000 for each monster on its own; here a mix of the
// two is reported against the first counted spawn.
void oneRegularFourth(const Reader& r, const SingleBossDef& d, const Family&, Problems& out) {
    const int lo = d.boss().countedLo;
    // An empty range must leave before the next line, which uses lo as an index.
    if (lo > countedEnd(d)) return;
    const int first = d.spawns[static_cast<std::size_t>(lo)].fourth;
    for (int i = lo + 1; i <= countedEnd(d); ++i) {
        const int f = d.spawns[static_cast<std::size_t>(i)].fourth;
        must(out, f == first, keyAt(r, spawnAt(static_cast<std::size_t>(i))),
             "every regular monster must take one fourth value, spawn " + std::to_string(lo) + "'s " + std::to_string(first) + ": spawn " +
                 std::to_string(i) + " takes " + std::to_string(f));
    }
}

void storyPlayersInTrigger(const Reader& r, const SingleBossDef& d, const Family&, Problems& out) {
    if (const BossForm* b = storyBossOf(d)) playersInsideTrigger(out, bossSceneAt(r, d, d.boss().bossScene), *b, d.boss().trigger);
}

// A scene without weather passes the first check, while the ban on an arena scroll rectangle
// applies either way.
void plainSceneWeather(const Reader& r, const SingleBossDef& d, const Family& f, Problems& out) {
    const BossForm* b = storyBossOf(d);
    if (!b) return;
    const BossSceneAt at = bossSceneAt(r, d, d.boss().bossScene);
    if (b->weather)
        must(out, b->weather->variant == 0 && b->weather->element <= WEATHER_EARTH, at.weather,
             "boss-scene weather must be element 0 to 2 with variant 0: found element " + std::to_string(b->weather->element) + " with variant " +
                 std::to_string(b->weather->variant));
    noArenaScroll(out, at, *b, "a stage of the " + std::string(f.name) + " family");
}

}  // namespace ss
