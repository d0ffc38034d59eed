// The relations of the daily class dungeons: four class runs of seven levels on two maps each,
// whose monster codes follow from the run and the level, and twelve placeholder stages that copy
// the warrior run's level 7 with one code on every spawn.
#include <algorithm>
#include <map>

#include "templates/single_boss.hpp"

namespace ss {
namespace {

constexpr int kFirstMapPositions = 30;
constexpr int kSecondMapPositions = 35;

struct RunTraits {
    int attributeDay;  // picks the code block of levels 1 to 4
    std::string_view mapStem;
    int focusAbove;  // the boss focus point above the boss spot
    int weather;     // -1 for none
    bool secondWave;  // in levels 5 to 7
};

// A row's index is the run number. levelCodes also multiplies that number into its codes, so
// moving a row would pair a run's map and traits with another run's codes.
constexpr RunTraits kRuns[] = {
    {DAY_DEVIL, "Day_Devil", 177, -1, false},
    {DAY_FAIRY, "Day_Fairy", 200, -1, true},
    {DAY_HUMAN, "Day_Human", 200, WEATHER_WIND, false},
    {DAY_BEAST, "Day_Beast", 200, -1, false},
};

// The codes one wave of regular monsters draws on.
struct WaveCodes {
    std::vector<int> plain;
    std::vector<int> extra;  // the class monster, further or special code(s)
    // Spawns that carry a code of `extra`, summed over all of them rather than per code.
    int extraCount = 0;
    int elite = 0;  // 0: none
};

struct LevelCodes {
    WaveCodes first;
    std::optional<WaveCodes> second;
    int boss = 0;
};

bool onFirstMap(int level) { return level == 1 || level == 2 || level == 5 || level == 7; }

// Computes a level's codes by arithmetic: levels 1 to 4 share a block of 17 codes chosen by
// attributeDay, levels 5 to 7 take codes spaced by run and level. Run must be 0 to 3 and level 1
// to 7, since both index arrays. specialsSplit changes nothing below level 5.
LevelCodes levelCodes(int run, int level, bool specialsSplit) {
    LevelCodes c;
    if (level <= 4) {
        const int b = 309 + 17 * kRuns[run].attributeDay;
        // Offsets of the levels inside the 17-code block. Level 3 starts at b + 7 with plain codes
        // b + 7 to b + 9, further code b + 10 and boss b + 11; level 4 follows at b + 12, and its
        // boss ends the block at b + 16.
        const int lo[] = {0, 3, 7, 12};
        const int plainCount = level <= 2 ? 2 : 3;
        const int base = b + lo[level - 1];
        for (int k = 0; k < plainCount; ++k) c.first.plain.push_back(base + k);
        c.first.extra = {level == 1 ? 999 + run : base + plainCount};
        c.first.extraCount = level == 2 ? 1 : 2;
        c.boss = level == 1 ? base + 2 : base + plainCount + 1;
        return c;
    }
    // Six codes per level and three levels per run make 18 per run: run 1, level 6 starts at 1155
    // + 18 + 6 = 1179.
    auto triple = [run](int l) { return 1155 + 18 * run + 6 * (l - 5); };
    const int p = triple(level);
    // Levels 6 and 7 take each other's third code as their special code.
    const int special = level == 5 ? p + 2 : level == 6 ? triple(7) + 2 : triple(6) + 2;
    // For run 0, level 6 has p = 1161 and special 1169 (1167 + 2), while level 7 has p = 1167 and
    // special 1163 (1161 + 2).
    c.first.plain = {p, p + 1};
    c.first.extra = {special};
    // A split level also keeps its own third code, and the count below then covers both together:
    // run 0, level 6 spreads four spawns over 1169 and 1163, and checkWave wants each of the two
    // at least once.
    if (specialsSplit) c.first.extra.push_back(p + 2);
    c.first.extraCount = level - 2;
    // Elite and boss codes step by 2 per level and 6 per run. Elites run from 1225 to 1247 and
    // bosses from 1249 to 1271, so the two ranges never meet.
    c.first.elite = 1225 + 6 * run + 2 * (level - 5);
    c.boss = 1249 + 6 * run + 2 * (level - 5);
    if (kRuns[run].secondWave) {
        const int w[] = {1713, 1716, 1710};
        const int t = w[level - 5];
        c.second = WaveCodes{{t, t + 1}, {t + 2}, level - 2, 0};
    }
    return c;
}

std::string list(const std::vector<int>& v) {
    std::string s;
    for (int x : v) s += (s.empty() ? "" : ", ") + std::to_string(x);
    return s;
}

std::string carry(int n) { return std::to_string(n) + (n == 1 ? " spawn carries " : " spawns carry "); }

// Spawns first..last against the codes of their wave: every plain code present, the extra codes
// on exactly their count of spawns, two elites where the level has them, nothing else.
void checkWave(const Reader& r, Problems& out, const std::vector<Spawn>& spawns, int first, int last, const WaveCodes& w,
               std::string_view wave) {
    // Spawns per code. The lookups by [] in the later loops add zero entries, which changes
    // nothing because the count() test on unknown codes has finished by then.
    std::map<int, int> tally;
    for (int i = first; i <= last; ++i) {
        const int code = spawns[static_cast<std::size_t>(i)].code;
        const bool known = std::count(w.plain.begin(), w.plain.end(), code) || std::count(w.extra.begin(), w.extra.end(), code) ||
                           (w.elite && code == w.elite);
        // Reports an unknown code at its first spawn only, which works because the tally is raised
        // after this test.
        if (!known && !tally.count(code))
            relation(r, out, false, spawnAt(static_cast<std::size_t>(i)),
                     std::string(wave) + ": spawn " + std::to_string(i) + " carries code " + std::to_string(code) +
                         ", which is not among its level's codes (plain " + list(w.plain) + "; further or special " +
                         list(w.extra) + (w.elite ? "; elite " + std::to_string(w.elite) : "") + ")");
        ++tally[code];
    }
    for (int p : w.plain)
        relation(r, out, tally[p] > 0, "spawns", std::string(wave) + ": no spawn carries plain code " + std::to_string(p));
    // Plain codes need only be present, since the fixed extra and elite counts leave them the
    // rest: 30 spawns with 5 extra and 2 elites leave 23.
    int extra = 0;
    for (int e : w.extra) {
        relation(r, out, tally[e] > 0, "spawns", std::string(wave) + ": no spawn carries code " + std::to_string(e));
        extra += tally[e];
    }
    relation(r, out, extra == w.extraCount, "spawns",
             std::string(wave) + ": " + carry(extra) + list(w.extra) + ", the level asks for " +
                 std::to_string(w.extraCount));
    if (w.elite)
        relation(r, out, tally[w.elite] == 2, "spawns",
                 std::string(wave) + ": " + carry(tally[w.elite]) + "elite code " + std::to_string(w.elite) +
                     ", the level asks for 2");
}

void checkFourth(const Reader& r, Problems& out, const std::vector<Spawn>& spawns, int first, int last, int want) {
    for (int i = first; i <= last; ++i)
        if (spawns[static_cast<std::size_t>(i)].fourth != want) {
            relation(r, out, false, spawnAt(static_cast<std::size_t>(i)),
                     "spawn " + std::to_string(i) + " takes fourth value " + std::to_string(spawns[static_cast<std::size_t>(i)].fourth) +
                         ", its level asks for " + std::to_string(want));
            return;
        }
}

int waveCount(const DailyClassPlace& p) { return kRuns[p.run].secondWave && p.level >= 5 && !p.placeholder ? 2 : 1; }

// The positions of the regular monsters of the stage's first wave, in spawn order.
std::vector<Pos> firstWave(const SingleBossDef& d) {
    // The boss is left out and the rest split evenly: 61 spawns in two waves give 30 positions.
    // The stage must have a dailyClass and at least its boss spawn.
    const std::size_t n = (d.spawns.size() - 1) / static_cast<std::size_t>(waveCount(*d.dailyClass));
    std::vector<Pos> out;
    for (std::size_t i = 1; i <= n; ++i) out.push_back(d.spawns[i].pos());
    return out;
}

}  // namespace

// Returns nullopt when the root has no daily class table. Otherwise the placeholder flag is read
// first, because it decides whether run and level are refused or required.
std::optional<DailyClassPlace> readDailyClassPlace(const Reader& r) {
    const toml::node* n = r.find(r.root(), keys::kDailyClass);
    if (!n) return std::nullopt;
    const auto& t = r.table(*n, keys::kDailyClass.name);
    r.onlyKeys(t, keys::kDailyClassFields);
    DailyClassPlace p;
    p.placeholder = r.boolean(t, keys::kDailyPlaceholder);
    const bool placed = r.find(t, keys::kDailyRun) || r.find(t, keys::kDailyLevel);
    // Whatever run it closes, a placeholder stage is the warrior run's level 7.
    if (p.placeholder) {
        if (placed) r.problem(n, "a placeholder stage takes the warrior run's level 7: give no run or level");
        // Filling in run 0 and level 7 lets the kRuns lookup and onFirstMap serve a placeholder
        // stage without a special case.
        p.run = 0;
        p.level = 7;
        return p;
    }
    if (!r.find(t, keys::kDailyRun) || !r.find(t, keys::kDailyLevel)) r.problem(n, "a daily class dungeon gives its run and level");
    p.run = r.integer(t, keys::kDailyRun);
    p.level = r.integer(t, keys::kDailyLevel);
    return p;
}

// Dereferences d.dailyClass, so it may be called only for a stage that has one. Map and counts
// come first, because the checks on waves and codes index spawns by them; the geometry follows,
// mirrored by the side on which the start lies.
void dailyClassRelations(const Reader& r, const SingleBossDef& d, Problems& out) {
    const DailyClassPlace& place = *d.dailyClass;
    const RunTraits& run = kRuns[place.run];
    const auto ex = [&](std::string_view e) { return hasException(d.exceptions, e); };
    for (const auto& e : d.exceptions)
        relation(r, out, std::find(std::begin(kDailyClassExceptions), std::end(kDailyClassExceptions), e) != std::end(kDailyClassExceptions), "exceptions",
                 "exception \"" + e + "\" belongs to the story stages, not a daily class dungeon");
    relation(r, out, !d.story, "story", "a daily class dungeon has no story layer");
    // The level test alone would admit a placeholder stage, which counts as level 7, so it is
    // excluded separately.
    relation(r, out, !ex("special_codes_split") || (place.level >= 6 && !place.placeholder), "exceptions",
             "special_codes_split stands only in a level 6 or 7");

    const bool first = onFirstMap(place.level);
    const std::string map = std::string(run.mapStem) + (first ? "_1.map" : "_2.map");
    relation(r, out, d.look.map == map, "map",
             "level " + std::to_string(place.level) + " of this run lies on \"" + map + "\"; found \"" + d.look.map + "\"");

    // Spawn layout: the boss, then one wave (two in the mage run's levels 5 to 7) at the map's positions.
    const Spawn& boss = d.spawns[kFinalBoss];
    const int regular = static_cast<int>(d.spawns.size()) - 1;
    const int waves = waveCount(place);
    const int positions = first ? kFirstMapPositions : kSecondMapPositions;
    // The exception takes one position out of each wave: the second map then places 34 monsters
    // instead of 35. The counted range below still ends at the full 35, while the door threshold
    // follows the 34 present.
    const int perWave = positions - (ex("lacks_one_position") ? 1 : 0);
    relation(r, out, d.chests.empty(), "chests", "a daily class dungeon has no chests");
    relation(r, out, regular == waves * perWave, "spawns",
             std::to_string(regular) + " regular monsters; this map and level place " + std::to_string(waves * perWave));
    relation(r, out, d.boss().countedLo == 1 && d.boss().countedHi == waves * positions, "counted",
             "the counted range follows the map and level: 1.." + std::to_string(waves * positions));
    relation(r, out, d.boss().doorThreshold == regular, "door_threshold",
             "the door threshold is the number of regular monsters (" + std::to_string(regular) + ")");
    // The waves are cut at perWave from here on, so with a wrong total the indices would point
    // into the wrong wave or past the end.
    if (regular != waves * perWave) return;
    // Runs only for two waves. With 30 per wave, spawn 31 must share the position of spawn 1 and
    // spawn 32 that of spawn 2; the first mismatch ends the loop.
    for (int k = 1; waves == 2 && k <= perWave; ++k)
        if (d.spawns[static_cast<std::size_t>(perWave + k)].pos() != d.spawns[static_cast<std::size_t>(k)].pos()) {
            relation(r, out, false, spawnAt(static_cast<std::size_t>(perWave + k)),
                     "second-wave spawn " + std::to_string(perWave + k) + " must stand at the position of spawn " + std::to_string(k) + ", " +
                         str(d.spawns[static_cast<std::size_t>(k)].pos()) + "; found " + str(d.spawns[static_cast<std::size_t>(perWave + k)].pos()));
            break;
        }

    relation(r, out, boss.fourth == SPAWN_PLAIN, spawnAt(kFinalBoss), "the boss takes the fourth value -1; found " + std::to_string(boss.fourth));
    checkFourth(r, out, d.spawns, 1, perWave, place.level <= 4 && !place.placeholder ? kRegularFourth : SPAWN_PLAIN);
    if (waves == 2) checkFourth(r, out, d.spawns, perWave + 1, regular, SPAWN_PLAIN);

    if (place.placeholder) {
        for (std::size_t i = 0; i < d.spawns.size(); ++i)
            if (d.spawns[i].code != kPlaceholderCode) {
                relation(r, out, false, spawnAt(i),
                         "spawn " + std::to_string(i) + ": a placeholder stage carries code 1700 on every spawn; found " + std::to_string(d.spawns[i].code));
                break;
            }
    } else {
        const LevelCodes codes = levelCodes(place.run, place.level, ex("special_codes_split"));
        relation(r, out, boss.code == codes.boss, spawnAt(kFinalBoss),
                 "the boss carries code " + std::to_string(boss.code) + ", its run and level ask for " + std::to_string(codes.boss));
        checkWave(r, out, d.spawns, 1, perWave, codes.first, "first wave");
        if (codes.second) checkWave(r, out, d.spawns, perWave + 1, regular, *codes.second, "second wave");
    }

    // Where things stand: the players walk from the start past every regular monster to the
    // door, and the boss waits beyond it, facing them.
    const Rect& trig = d.boss().trigger;
    // The start may lie on either side of the boss; this flag mirrors the facings, the door focus
    // and the walking-range tests below.
    const bool startRight = d.look.start.x > boss.x;
    relation(r, out, d.look.startFacing == (startRight ? DIR_LEFT : DIR_RIGHT), "start", "the start faces the boss");
    relation(r, out, d.bossFacing == (startRight ? DIR_RIGHT : DIR_LEFT), "boss_facing", "the boss faces the start");
    relation(r, out, boss.x >= trig.x1 && boss.x <= trig.x2, "boss_trigger", "the boss spot lies inside the boss-trigger rectangle's x range");
    // Players who reach the boss stand in the trigger only this close under its bottom edge.
    relationRange(r, out, boss.y - trig.y2, 0, 22, "boss_trigger", "the boss spot lies on the boss-trigger rectangle's bottom edge or at most 22 px below it");
    scrollHolds(r, out, d.scroll, d.look.start, "start", 0, "the start");
    scrollHolds(r, out, d.scroll, boss.pos(), spawnAt(kFinalBoss), 1, "the boss");
    for (std::size_t i = 1; i < d.spawns.size(); ++i) scrollHolds(r, out, d.scroll, d.spawns[i].pos(), spawnAt(i), 1, "spawn " + std::to_string(i));
    relation(r, out, d.boss().deathBgm == d.look.bgm, "boss_death_bgm", "the boss-death BGM is the stage BGM");
    // An unset weather reads as -1, the value RunTraits uses for none, so one comparison catches
    // both a wrong weather and a weather in a run that has none.
    relation(r, out, d.load2Weather.value_or(-1) == run.weather, "load2_weather",
             run.weather < 0 ? "this run sets no weather" : "this run sets weather " + std::to_string(run.weather) + " in Load2");

    if (const DoorForm* door = doorFormOf(r, out, d, d.boss().doorScene)) {
        const int fx = door->focus.x;
        relation(r, out, startRight ? fx > boss.x && fx < d.look.start.x : fx < boss.x && fx > d.look.start.x,
                 "scenes.DoorScene1.focus", "the door focus point lies between the boss and the start");
        for (std::size_t i = 1; i < d.spawns.size(); ++i) {
            const int x = d.spawns[i].x;
            // A monster may stand on the start's x but not on the door focus: with the start at
            // 2000 and the focus at 900, x must be 901 to 2000. Mirrored, a start at 300 and a
            // focus at 900 allow 300 to 899.
            if (startRight ? x <= fx || x > d.look.start.x : x >= fx || x < d.look.start.x) {
                relation(r, out, false, spawnAt(i),
                         "spawn " + std::to_string(i) + " stands outside the way from the start to the door: x " + std::to_string(x) +
                             ", the start at x " + std::to_string(d.look.start.x) + ", the door focus at x " + std::to_string(fx));
                break;
            }
        }
    }
    if (const BossForm* b = bossFormOf(r, out, d, d.boss().bossScene, d.boss().door, kFinalBoss)) {
        checkBossScene(r, out, "SceneBoss1", *b, kFinalBoss, boss, startRight, {run.focusAbove, run.focusAbove, 1, trig.x2 - trig.x1});
        relation(r, out, b->players.x >= trig.x1 && b->players.x <= trig.x2, "scenes.SceneBoss1.players",
                 "the placement point lies inside the boss-trigger rectangle's x range");
        relation(r, out, !b->arenaScroll, "scenes.SceneBoss1.arena_scroll", "a daily class dungeon sets no arena scroll rectangle");
    }
}

// Compares stage d with stage m from the widest claim to the narrowest: the same run, then what a
// run fixes, then what a shared map fixes. Both stages need a dailyClass.
void compareDailyClass(const SingleBossDef& d, const SingleBossDef& m, Problems& out) {
    const std::string& other = d.comparedWith;
    auto same = [&](bool ok, std::string_view what) {
        if (ok) return;
        Diagnostic p = d.comparedAt;
        p.message = std::string(what) + " must equal " + other + "'s";
        out.push_back(std::move(p));
    };
    // A placeholder d has run 0, so it can be compared with a real level of that run, but a
    // placeholder m is refused. Stages of different runs share none of the values below by rule,
    // hence the return.
    if (m.dailyClass->placeholder || m.dailyClass->run != d.dailyClass->run) {
        same(false, "the run");
        return;
    }
    // What the run fixes on both its maps.
    same(d.look.start == m.look.start && d.look.startFacing == m.look.startFacing, "the start");
    same(d.look.bgm == m.look.bgm && d.boss().bossBgm == m.boss().bossBgm && d.boss().deathBgm == m.boss().deathBgm, "the music");
    same(d.spawns[kFinalBoss].pos() == m.spawns[kFinalBoss].pos() && d.bossFacing == m.bossFacing, "the boss spot or facing");
    same(d.scroll == m.scroll, "the scroll rectangle");
    same(d.load2Weather == m.load2Weather, "the weather");
    same(d.boss().trigger == m.boss().trigger, "the boss-trigger rectangle");
    const Scene* mine = d.scene(d.boss().bossScene);
    const Scene* theirs = m.scene(m.boss().bossScene);
    if (mine && theirs && mine->boss() && theirs->boss()) {
        const BossForm &a = *mine->boss(), &b = *theirs->boss();
        same(a.players == b.players && a.playersFacing == b.playersFacing && a.focus == b.focus && a.effect2 == b.effect2, "the boss scene");
    }
    // Levels 1 and 3 of a run lie on different maps, so their positions, background and door focus
    // may differ.
    if (d.look.map != m.look.map) return;

    // What the map fixes.
    std::vector<Pos> want = firstWave(m), got = firstWave(d);
    if (hasException(d.exceptions, "lacks_one_position")) {
        // Drop the first position the two disagree on, and compare the rest.
        auto at = std::mismatch(got.begin(), got.end(), want.begin()).second;
        // With got {A, C} and want {A, B, C} the two differ at index 1, so B is erased and the
        // rest matches. If got lacks just the last position, the mismatch lands on that one; the
        // end test covers lists with no difference.
        if (at != want.end()) want.erase(at);
    }
    // Both lists hold first waves only, so a two-wave level 5 can be compared with a one-wave
    // level 1 on the same map.
    same(got == want, "the regular monsters' positions");
    if (!hasException(d.exceptions, "own_background"))
        same(d.look.layers == m.look.layers && d.look.colors == m.look.colors, "the background");
    const Scene* myDoor = d.scene(d.boss().doorScene);
    const Scene* theirDoor = m.scene(m.boss().doorScene);
    if (myDoor && theirDoor && myDoor->door() && theirDoor->door()) same(myDoor->door()->focus == theirDoor->door()->focus, "the door focus point");
}

}  // namespace ss
