// The relations of the story stages built on the single-boss template: the spawn layout with its
// chests, the counted range and door threshold, the music, and where the door scene, the boss
// trigger and the boss scene stand to the boss and the start, within one span's limits.
#include "templates/story_relations.hpp"

#include <algorithm>
#include <cstdlib>
#include <span>

namespace ss {
namespace {

// The chest codes of the late story stages, by the chest's place in the spawn list.
constexpr int kFirstChestCodes[] = {557, 558, 644, 1697};
constexpr int kSecondChestCodes[] = {691, 692, 557, 558, 1698};

bool among(int code, std::span<const int> codes) { return std::find(codes.begin(), codes.end(), code) != codes.end(); }

std::string spanText(const Span& s) { return std::to_string(s.lo) + " to " + std::to_string(s.hi) + " px"; }

}  // namespace

void storySpanRelations(const Reader& r, const SingleBossDef& d, Problems& out, const StoryLimits& lim) {
    const Spawn& boss = d.spawns[kFinalBoss];
    const Encounter& e = d.boss();
    const int last = static_cast<int>(d.spawns.size()) - 1;
    auto isChest = [&](int i) { return std::find(d.chests.begin(), d.chests.end(), i) != d.chests.end(); };
    auto ex = [&](std::string_view name) { return hasException(d.exceptions, name); };

    // Spawn layout: boss, chests at the head, one unbroken run of regular monsters, a last chest.
    int head = 0;
    while (isChest(head + 1)) ++head;
    const int lastChest = isChest(last) && last > head ? 1 : 0;
    relation(r, out, static_cast<int>(d.chests.size()) == head + lastChest, "chests",
             "chests must stand at index 1 (and 2) or as the last spawn");
    relation(r, out, head <= 2, "chests", "at most two chests stand before the regular monsters");
    const int regular = last - head - lastChest;
    relation(r, out, e.countedLo == head + 1 && e.countedHi == head + regular, "counted",
             "the counted range must cover exactly the regular monsters (" + std::to_string(head + 1) + ".." +
                 std::to_string(head + regular) + "); found " + std::to_string(e.countedLo) + ".." + std::to_string(e.countedHi));
    relationRange(r, out, static_cast<long long>(d.spawns.size()), 17, 38, "spawns", "a single-boss stage has 17 to 38 spawns");
    // Only a stage with the story layer opens its door before every regular monster has died.
    if (d.story)
        relation(r, out, e.doorThreshold < regular, "door_threshold",
                 "with the story layer the door threshold lies below the number of regular monsters (" + std::to_string(regular) + "); found " +
                     std::to_string(e.doorThreshold));
    else
        relation(r, out, e.doorThreshold == regular, "door_threshold",
                 "the door threshold must equal the number of regular monsters (" + std::to_string(regular) + "); found " +
                     std::to_string(e.doorThreshold));

    relation(r, out, boss.fourth == SPAWN_PLAIN, spawnAt(kFinalBoss), "the boss takes the fourth value -1; found " + std::to_string(boss.fourth));
    for (int c : d.chests) {
        const int f = d.spawns[static_cast<std::size_t>(c)].fourth;
        relation(r, out, f == SPAWN_PLAIN, spawnAt(static_cast<std::size_t>(c)), "chests take the fourth value -1; found " + std::to_string(f));
    }
    // A counted range that reaches past the last spawn is reported above; only spawns that exist are read.
    const int countedEnd = std::min(e.countedHi, last);
    const int firstFourth = e.countedLo <= last ? d.spawns[static_cast<std::size_t>(e.countedLo)].fourth : SPAWN_PLAIN;
    for (int i = e.countedLo; i <= countedEnd; ++i) {
        const int f = d.spawns[static_cast<std::size_t>(i)].fourth;
        relation(r, out, f == SPAWN_PLAIN || f == kRegularFourth, spawnAt(static_cast<std::size_t>(i)),
                 "spawn " + std::to_string(i) + ": a regular monster takes -1 or 150000; found " + std::to_string(f));
        if (lim.oneRegularFourth)
            relation(r, out, f == firstFourth, spawnAt(static_cast<std::size_t>(i)),
                     "spawn " + std::to_string(i) + ": every regular monster takes one fourth value, " + std::to_string(firstFourth) +
                         " as spawn " + std::to_string(e.countedLo) + "; found " + std::to_string(f));
    }
    if (lim.chestCodes) {
        if (head >= 1)
            relation(r, out, among(d.spawns[1].code, kFirstChestCodes), spawnAt(1),
                     "chest 1 is 557, 558, 644 or 1697; found " + std::to_string(d.spawns[1].code));
        const int second = head == 2 ? 2 : lastChest ? last : -1;
        if (second > 0) {
            const int code = d.spawns[static_cast<std::size_t>(second)].code;
            relation(r, out, among(code, kSecondChestCodes), spawnAt(static_cast<std::size_t>(second)),
                     "the second chest is 691, 692, 557, 558 or 1698; found " + std::to_string(code));
        }
        for (int i = e.countedLo; i <= countedEnd; ++i) {
            const int code = d.spawns[static_cast<std::size_t>(i)].code;
            relation(r, out, !among(code, kFirstChestCodes) && !among(code, kSecondChestCodes), spawnAt(static_cast<std::size_t>(i)),
                     "spawn " + std::to_string(i) + ": a regular monster bears the chest code " + std::to_string(code));
        }
    }
    if (lim.scrollHoldsEverySpawn)
        for (std::size_t i = 0; i < d.spawns.size(); ++i) scrollHolds(r, out, d.scroll, d.spawns[i].pos(), spawnAt(i), 1, "spawn " + std::to_string(i));
    if (lastChest && head >= 1)
        relation(r, out, d.spawns[1].pos() == d.spawns[static_cast<std::size_t>(last)].pos(), spawnAt(static_cast<std::size_t>(last)),
                 "the last chest stands on the spot of chest 1, " + str(d.spawns[1].pos()) + "; found " +
                     str(d.spawns[static_cast<std::size_t>(last)].pos()));

    relation(r, out, (*e.deathBgm == d.look.bgm) != ex("boss_death_bgm_apart"), "boss_death_bgm",
             (ex("boss_death_bgm_apart") ? "the boss-death BGM is declared to differ from the stage BGM ("
                                         : "the boss-death BGM equals the stage BGM (") +
                 std::to_string(d.look.bgm) + "); found " + std::to_string(*e.deathBgm));
    relation(r, out, d.look.bgm == 2 || d.look.bgm == 4 || d.look.bgm == 7 || d.look.bgm == 8, "bgm",
             "a story stage BGM is 2, 4, 7 or 8; found " + std::to_string(d.look.bgm));
    relation(r, out, *e.bossBgm == 1 || *e.bossBgm == 5 || *e.bossBgm == 6, "boss_bgm", "a boss BGM is 1, 5 or 6; found " + std::to_string(*e.bossBgm));

    const Rect& trig = e.trigger;
    // Values measured from the boss are reported at its spawn, where a moved boss is fixed.
    const std::string bossAt = spawnAt(kFinalBoss);
    relation(r, out, boss.x >= trig.x1 && boss.x <= trig.x2, bossAt,
             "the boss's x lies inside the boss-trigger rectangle; found x " + std::to_string(boss.x) + ", the rectangle spans " +
                 std::to_string(trig.x1) + " to " + std::to_string(trig.x2));
    if (lim.bossBelowTrigger)
        relationRange(r, out, boss.y - trig.y2, lim.bossBelowTrigger->lo, lim.bossBelowTrigger->hi, bossAt,
                      "the boss-trigger rectangle's bottom edge lies between " + std::to_string(lim.bossBelowTrigger->hi) + " px above and " +
                          std::to_string(-lim.bossBelowTrigger->lo) + " px below the boss (px above the boss)");
    if (lim.triggerHeight)
        relationRange(r, out, trig.y2 - trig.y1, lim.triggerHeight->lo, lim.triggerHeight->hi, "boss_trigger",
                      "the boss-trigger rectangle is " + spanText(*lim.triggerHeight) + " high");
    if (lim.scrollHoldsStart) {
        scrollHolds(r, out, d.scroll, d.look.start, "start", 0, "the start");
        if (!lim.scrollHoldsEverySpawn) scrollHolds(r, out, d.scroll, boss.pos(), bossAt, 1, "the boss");
        relation(r, out, d.scroll.x1 <= trig.x1 && trig.x2 <= d.scroll.x2, "scroll",
                 "the scroll rectangle " + str(d.scroll) + " holds the boss-trigger rectangle's x range; found " + str(trig));
    }
    if (lim.scrollHoldsScene)
        relation(r, out, inside(d.scroll, {trig.x1, trig.y1}) && inside(d.scroll, {trig.x2, trig.y2}), "scroll",
                 "the scroll rectangle " + str(d.scroll) + " holds the boss-trigger rectangle; found " + str(trig));

    const bool startRight = d.look.start.x > boss.x;
    const int towardBoss = startRight ? DIR_LEFT : DIR_RIGHT;
    relation(r, out, (d.look.startFacing == towardBoss) != ex("start_faces_away"), "start",
             ex("start_faces_away") ? "the start is declared to face away from the boss" : "the start faces the boss");

    const Scene* door = d.scene(e.doorScene);
    const std::optional<DoorForm> doorForm = door ? dialogueDoorForm(*door) : std::nullopt;
    if (d.story) checkStory(r, d, *d.story, d.look, ex("story_npc_turns_away"), e.doorScene, out);
    relation(r, out, !ex("story_npc_turns_away") || d.story, "exceptions", "story_npc_turns_away needs a [story] table");
    relation(r, out, std::none_of(std::begin(kDailyClassExceptions), std::end(kDailyClassExceptions), ex), "exceptions",
             "lacks_one_position, special_codes_split and own_background belong to the daily class dungeons");
    if (!doorForm) {
        out.push_back(sceneAt(r, d, e.doorScene, "", e.doorScene + " must be declared with form \"door\", or be a scene file of the door form with a story block"));
    } else {
        const bool storyBlock = std::any_of(door->steps.begin(), door->steps.end(), [](const SceneStep& st) { return st.isGate(); });
        relation(r, out, !storyBlock || d.story, "story", "a door scene with story lines needs the stage's [story] table");
        const Pos f = doorForm->focus;
        const bool doorRight = f.x > boss.x;
        relation(r, out, ((d.bossFacing == DIR_RIGHT) == doorRight) != ex("boss_faces_away"), "boss_facing",
                 ex("boss_faces_away") ? "the boss is declared to face away from the door" : "the boss faces the door");
        if (lim.startOnDoorSide) relation(r, out, startRight == doorRight, "start", "the start lies on the door's side of the boss");
        const int beyond = doorRight ? f.x - trig.x2 : trig.x1 - f.x;
        if (beyond < lim.doorBeyond.lo || beyond > lim.doorBeyond.hi)
            out.push_back(sceneAt(r, d, e.doorScene, "focus",
                                  "the door focus point lies " + spanText(lim.doorBeyond) + " outside the boss-trigger rectangle in x; found " +
                                      std::to_string(beyond) + " px"));
        const int doorAbove = boss.y - f.y;
        if (lim.doorAbove && (doorAbove < lim.doorAbove->lo || doorAbove > lim.doorAbove->hi))
            out.push_back(sceneAt(r, d, e.doorScene, "focus",
                                  "the door focus point lies " + spanText(*lim.doorAbove) + " above the boss; found " + std::to_string(doorAbove) + " px"));
        if (lim.scrollHoldsScene && !inside(d.scroll, f))
            out.push_back(sceneAt(r, d, e.doorScene, "focus", "the scroll rectangle holds the door focus point; found " + str(f)));
    }
    const BossForm* form = bossFormOf(r, out, d, e.bossScene, e.door, kFinalBoss);
    if (!form) return;
    const BossForm& b = *form;
    const std::string sk = "scenes." + e.bossScene;
    const int above = (lim.focusAboveBoss ? boss.y : b.effect2.y) - b.focus.y;
    relation(r, out, (b.focus.x == b.effect2.x) != ex("effect2_beside_focus") && above >= lim.focusAbove.lo && above <= lim.focusAbove.hi,
             sk + ".focus",
             "the boss focus point lies " + spanText(lim.focusAbove) + " straight above the " + (lim.focusAboveBoss ? "boss" : "effect 2 point") +
                 "; found " + std::to_string(above) + " px above, x " + std::to_string(b.focus.x) + " over x " + std::to_string(b.effect2.x));
    if (lim.focusOffBoss)
        relation(r, out, std::abs(b.focus.x - boss.x) <= *lim.focusOffBoss, sk + ".focus",
                 "the boss focus point's x lies within " + std::to_string(*lim.focusOffBoss) + " px of the boss's; found x " +
                     std::to_string(b.focus.x) + ", the boss at x " + std::to_string(boss.x));
    const Pos want2 = ex("effect2_off_by_one") ? Pos{boss.x, boss.y + 1} : boss.pos();
    if (lim.effect2OffBoss) {
        const int near = *lim.effect2OffBoss;
        relation(r, out, std::abs(b.effect2.x - want2.x) <= near && std::abs(b.effect2.y - want2.y) <= near, bossAt,
                 (near ? "the effect 2 point lies within " + std::to_string(near) + " px of the boss position; "
                       : std::string("the effect 2 point is the boss position; ")) +
                     e.bossScene + " has " + str(b.effect2) + ", the boss stands at " + str(boss.pos()));
    }
    const int dy = b.players.y - boss.y;
    const bool onBossY = ex("players_off_by_one") ? std::abs(dy) == 1
                         : ex("players_above_boss") ? dy >= -8 && dy < 0
                                                    : std::abs(dy) <= lim.playersOffBossY;
    relation(r, out, onBossY, bossAt,
             "the players are placed on the boss's y; " + e.bossScene + " places them at y " + std::to_string(b.players.y) +
                 ", the boss stands at y " + std::to_string(boss.y));
    const int dx = b.players.x - boss.x;
    const bool doorSide = doorForm && ((doorForm->focus.x > boss.x) == (dx > 0));
    const bool beforeDoor = !lim.playersBeforeDoor || (doorForm && std::abs(dx) < std::abs(doorForm->focus.x - boss.x));
    const bool inTrigger = !lim.playersInsideTrigger || (b.players.x >= trig.x1 && b.players.x <= trig.x2);
    relation(r, out, std::abs(dx) >= lim.playersDistance.lo && std::abs(dx) <= lim.playersDistance.hi && doorSide && beforeDoor && inTrigger, bossAt,
             "the players stand " + spanText(lim.playersDistance) + " from the boss on the door's side" +
                 (lim.playersInsideTrigger ? ", inside the trigger's x range" : "") + (lim.playersBeforeDoor ? ", short of the door" : "") +
                 "; found " + std::to_string(std::abs(dx)) + " px on the " + (doorSide ? "door's" : "other") + " side, at x " +
                 std::to_string(b.players.x) + " in " + std::to_string(trig.x1) + " to " + std::to_string(trig.x2));
    relation(r, out, b.playersFacing == (dx < 0 ? DIR_RIGHT : DIR_LEFT), sk + ".players", "the players face the boss");
    if (lim.scrollHoldsScene)
        relation(r, out, inside(d.scroll, b.players), sk + ".players", "the scroll rectangle holds the placed players; found " + str(b.players));
    if (b.weather) {
        const bool windTwo = lim.windVariant && b.weather->element == WEATHER_WIND && b.weather->variant == 1;
        relation(r, out, windTwo || (b.weather->variant == 0 && (lim.windVariant || b.weather->element <= WEATHER_EARTH)), sk + ".weather",
                 lim.windVariant ? "boss-scene weather takes variant 0, or 1 with wind" : "boss-scene weather is element 0 to 2 with variant 0");
    }
    if (!b.arenaScroll) return;
    relation(r, out, lim.arenaScroll, sk + ".arena_scroll", "no single-boss stage of these relations sets an arena scroll rectangle");
    const Rect& a = *b.arenaScroll;
    relation(r, out, b.arenaScrollAt == BossForm::ScrollAt::Fade && !b.weather, sk + ".arena_scroll",
             "an arena scroll rectangle is set under the fade, in a boss scene without weather");
    relation(r, out,
             inside(a, {trig.x1, trig.y1}) && inside(a, {trig.x2, trig.y2}) && inside(a, boss.pos()) && inside(a, b.players) &&
                 (!doorForm || inside(a, doorForm->focus)),
             sk + ".arena_scroll", "the arena scroll rectangle holds the boss-trigger rectangle, the boss, the players and the door focus point");
}

}  // namespace ss
