// The relations of the story stages built on the single-boss template: the spawn layout with its
// chests, the counted range and door threshold, the music, and where the door scene, the boss
// trigger and the boss scene stand to the boss and the start.
#include <algorithm>
#include <cstdlib>

#include "templates/single_boss.hpp"

namespace ss {

void storyRelations(const Reader& r, const SingleBossDef& d, Problems& out) {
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
    for (int i = e.countedLo; i <= std::min(e.countedHi, last); ++i) {
        const int f = d.spawns[static_cast<std::size_t>(i)].fourth;
        relation(r, out, f == -1 || f == 150000, spawnAt(static_cast<std::size_t>(i)),
                 "spawn " + std::to_string(i) + ": a regular monster takes -1 or 150000; found " + std::to_string(f));
    }
    for (std::size_t i = 0; i < d.spawns.size(); ++i) scrollHolds(r, out, d.scroll, d.spawns[i].pos(), spawnAt(i), 1, "spawn " + std::to_string(i));
    if (lastChest && head >= 1)
        relation(r, out, d.spawns[1].pos() == d.spawns[static_cast<std::size_t>(last)].pos(), spawnAt(static_cast<std::size_t>(last)),
                 "the last chest stands on the spot of chest 1, " + str(d.spawns[1].pos()) + "; found " +
                     str(d.spawns[static_cast<std::size_t>(last)].pos()));

    relation(r, out, *e.deathBgm == d.look.bgm, "boss_death_bgm",
             "the boss-death BGM equals the stage BGM (" + std::to_string(d.look.bgm) + "); found " + std::to_string(*e.deathBgm));
    relation(r, out, d.look.bgm == 2 || d.look.bgm == 4 || d.look.bgm == 7 || d.look.bgm == 8, "bgm",
             "a story stage BGM is 2, 4, 7 or 8; found " + std::to_string(d.look.bgm));
    relation(r, out, *e.bossBgm == 1 || *e.bossBgm == 5 || *e.bossBgm == 6, "boss_bgm", "a boss BGM is 1, 5 or 6; found " + std::to_string(*e.bossBgm));

    const Rect& trig = e.trigger;
    // Values measured from the boss are reported at its spawn, where a moved boss is fixed.
    const std::string bossAt = spawnAt(kFinalBoss);
    relation(r, out, boss.x >= trig.x1 && boss.x <= trig.x2, bossAt,
             "the boss's x lies inside the boss-trigger rectangle; found x " + std::to_string(boss.x) + ", the rectangle spans " +
                 std::to_string(trig.x1) + " to " + std::to_string(trig.x2));
    relationRange(r, out, boss.y - trig.y2, -1, 22, bossAt,
                  "the boss-trigger rectangle's bottom edge lies between 22 px above and 1 px below the boss (px above the boss)");
    scrollHolds(r, out, d.scroll, d.look.start, "start", 0, "the start");
    relation(r, out, d.scroll.x1 <= trig.x1 && trig.x2 <= d.scroll.x2, "scroll",
             "the scroll rectangle " + str(d.scroll) + " holds the boss-trigger rectangle's x range; found " + str(trig));

    const bool startRight = d.look.start.x > boss.x;
    const int towardBoss = startRight ? DIR_LEFT : DIR_RIGHT;
    relation(r, out, (d.look.startFacing == towardBoss) != ex("start_faces_away"), "start",
             ex("start_faces_away") ? "the start is declared to face away from the boss" : "the start faces the boss");

    const Scene* door = d.scene(e.doorScene);
    const std::optional<DoorForm> doorForm = door ? dialogueDoorForm(*door) : std::nullopt;
    if (d.story) checkStory(r, d, *d.story, d.look, ex("story_npc_turns_away"), e.doorScene, out);
    relation(r, out, !ex("story_npc_turns_away") || d.story, "exceptions", "story_npc_turns_away needs a [story] table");
    relation(r, out, !ex("lacks_one_position") && !ex("special_codes_split") && !ex("own_background"), "exceptions",
             "lacks_one_position, special_codes_split and own_background belong to the daily class dungeons");
    if (!doorForm) {
        out.push_back(sceneAt(r, d, e.doorScene, "", e.doorScene + " must be declared with form \"door\", or be a scene file of the door form with a story block"));
    } else {
        const bool storyBlock = std::any_of(door->steps.begin(), door->steps.end(), [](const SceneStep& st) { return st.isGate(); });
        relation(r, out, !storyBlock || d.story, "story", "a door scene with story lines needs the stage's [story] table");
        const Pos f = doorForm->focus;
        const bool doorRight = f.x > boss.x;
        relation(r, out, (d.bossFacing == DIR_RIGHT) == doorRight, "boss_facing", "the boss faces the door");
        relation(r, out, startRight == doorRight, "start", "the start lies on the door's side of the boss");
        const int beyond = doorRight ? f.x - trig.x2 : trig.x1 - f.x;
        if (beyond < 89 || beyond > 218)
            out.push_back(sceneAt(r, d, e.doorScene, "focus",
                                  "the door focus point lies 89 to 218 px outside the boss-trigger rectangle on the start side; found " +
                                      std::to_string(beyond) + " px"));
    }
    const BossForm* form = bossFormOf(r, out, d, e.bossScene, e.door, kFinalBoss);
    if (!form) return;
    const BossForm& b = *form;
    const std::string sk = "scenes." + e.bossScene;
    const int above = b.effect2.y - b.focus.y;
    relation(r, out, b.focus.x == b.effect2.x && above >= 133 && above <= 300, sk + ".focus",
             "the boss focus point lies 133 to 300 px straight above the effect 2 point; found " + std::to_string(above) + " px above, x " +
                 std::to_string(b.focus.x) + " over x " + std::to_string(b.effect2.x));
    const Pos want2 = ex("effect2_off_by_one") ? Pos{boss.x, boss.y + 1} : boss.pos();
    relation(r, out, b.effect2 == want2, bossAt,
             "the effect 2 point is the boss position; " + e.bossScene + " has " + str(b.effect2) + ", the boss stands at " + str(boss.pos()));
    const int dy = b.players.y - boss.y;
    relation(r, out, ex("players_off_by_one") ? std::abs(dy) == 1 : dy == 0, bossAt,
             "the players are placed on the boss's y; " + e.bossScene + " places them at y " + std::to_string(b.players.y) +
                 ", the boss stands at y " + std::to_string(boss.y));
    const int dx = b.players.x - boss.x;
    const bool doorSide = doorForm && ((doorForm->focus.x > boss.x) == (dx > 0));
    relation(r, out, std::abs(dx) >= 170 && std::abs(dx) <= 575 && doorSide && b.players.x >= trig.x1 && b.players.x <= trig.x2, bossAt,
             "the players stand 170 to 575 px from the boss on the door's side, inside the trigger's x range; found " +
                 std::to_string(std::abs(dx)) + " px on the " + (doorSide ? "door's" : "other") + " side, at x " + std::to_string(b.players.x) +
                 " in " + std::to_string(trig.x1) + " to " + std::to_string(trig.x2));
    relation(r, out, b.playersFacing == (dx < 0 ? DIR_RIGHT : DIR_LEFT), sk + ".players", "the players face the boss");
    if (b.weather)
        relation(r, out, b.weather->variant == 0 && b.weather->element <= WEATHER_EARTH, sk + ".weather",
                 "boss-scene weather is element 0 to 2 with variant 0");
    relation(r, out, !b.arenaScroll, sk + ".arena_scroll", "no single-boss stage sets an arena scroll rectangle");
}

}  // namespace ss
