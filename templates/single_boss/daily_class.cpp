// The daily class family's reading, relations and comparison: four class runs of seven levels on
// two maps each, whose monster codes follow from the run and the level, and twelve placeholder
// stages that copy the warrior run's level 7 with one code on every spawn.
#include <algorithm>
#include <map>

#include "templates/relations.hpp"
#include "templates/single_boss/story.hpp"

namespace ss {
namespace {

// Positions for regular monsters, the boss not included. A second wave uses the same positions
// again, so the second map then holds 70 regular monsters.
constexpr int kFirstMapPositions = 30;
constexpr int kSecondMapPositions = 35;
using X = SingleBossException;

struct RunTraits {
    int attributeDay;  // picks the code block of levels 1 to 4
    std::string_view mapStem;
    int focusAbove;  // the boss focus point above the boss spot
    int weather;     // -1 for none
    bool secondWave;  // in levels 5 to 7
};

// Indexed by the run number, in the same order as kRunNames in compareDailyClass. The run also
// enters the code arithmetic in levelCodes, so reordering the rows would change which codes are
// expected.
constexpr RunTraits kRuns[] = {
    {DAY_DEVIL, "Day_Devil", 177, -1, false},
    {DAY_FAIRY, "Day_Fairy", 200, -1, true},
    {DAY_HUMAN, "Day_Human", 200, WEATHER_WIND, false},
    {DAY_BEAST, "Day_Beast", 200, -1, false},
};

// The codes one wave of regular monsters draws on.
struct WaveCodes {
    // checkWave wants each of these on at least one spawn, but sets no exact number.
    std::vector<int> plain;
    std::vector<int> extra;  // the class monster, further or special code(s)
    // The total over all the extra codes together, not a count for each of them.
    int extraCount = 0;
    int elite = 0;  // 0: none
};

// The second wave is empty for levels with one wave. The boss's code stands apart because it
// belongs to neither wave.
struct LevelCodes {
    WaveCodes first;
    std::optional<WaveCodes> second;
    int boss = 0;
};

// Levels 3, 4 and 6 lie on the second map. The answer decides both the map's name and the number
// of positions.
bool onFirstMap(int level) { return level == 1 || level == 2 || level == 5 || level == 7; }

// Computes the expected codes rather than looking them up. Run must be 0 to 3 and level 1 to 7,
// since both index arrays here. Levels 1 to 4 draw on the run's attribute day, levels 5 to 7 on
// the run itself.
LevelCodes levelCodes(int run, int level, bool specialsSplit) {
    LevelCodes c;
    if (level <= 4) {
        const int b = 309 + 17 * kRuns[run].attributeDay;
        // Where each level starts in its day's block of 17 codes. Level 2 starts at offset 3:
        // plain 3 and 4, extra 5, boss 6. Level 4 starts at 12: plain 12 to 14, extra 15, boss 16,
        // which fills the block.
        const int lo[] = {0, 3, 7, 12};
        const int plainCount = level <= 2 ? 2 : 3;
        const int base = b + lo[level - 1];
        for (int k = 0; k < plainCount; ++k) c.first.plain.push_back(base + k);
        // Level 1 takes its extra code from outside the block, 999 plus the run, so run 2 expects
        // 1001. That is why its boss follows directly on the two plain codes, at base + 2.
        c.first.extra = {level == 1 ? 999 + run : base + plainCount};
        c.first.extraCount = level == 2 ? 1 : 2;
        c.boss = level == 1 ? base + 2 : base + plainCount + 1;
        return c;
    }
    // The first of a level's three consecutive codes: 18 codes to a run and 6 to a level. Run 1 at
    // level 6 gives 1155 + 18 + 6 = 1179.
    auto triple = [run](int l) { return 1155 + 18 * run + 6 * (l - 5); };
    const int p = triple(level);
    // Levels 6 and 7 take each other's third code as their special code.
    const int special = level == 5 ? p + 2 : level == 6 ? triple(7) + 2 : triple(6) + 2;
    c.first.plain = {p, p + 1};
    c.first.extra = {special};
    // Adds the level's own third code without raising the count below, so the two codes share it.
    // At level 5 this would list the same code twice and count its spawns double; dailyClassPlace
    // admits the exception only from level 6 up.
    if (specialsSplit) c.first.extra.push_back(p + 2);
    // Three, four and five spawns for levels 5, 6 and 7.
    c.first.extraCount = level - 2;
    // Run 1 at level 6 expects elite 1225 + 6 + 2 = 1233 and, by the same steps from 1249, boss
    // 1257.
    c.first.elite = 1225 + 6 * run + 2 * (level - 5);
    c.boss = 1249 + 6 * run + 2 * (level - 5);
    if (kRuns[run].secondWave) {
        // Not in rising order: level 5 starts at 1713, level 6 at 1716 and level 7 at 1710. Level
        // 6 therefore expects plain 1716 and 1717 and four spawns of 1718, with no elite.
        const int w[] = {1713, 1716, 1710};
        const int t = w[level - 5];
        c.second = WaveCodes{{t, t + 1}, {t + 2}, level - 2, 0};
    }
    return c;
}

// Ends in a space because the callers append "it" or "them".
std::string carry(int n) { return formatted(n == 1 ? "{} spawn carries " : "{} spawns carry ", n); }

// Spawns first..last against the codes of their wave: every plain code present, the extra codes
// on exactly their count of spawns, two elites where the level has them, nothing else.
void checkWave(const Reader& r, Problems& out, const std::vector<Spawn>& spawns, int first, int last, const WaveCodes& w,
               std::string_view wave) {
    const std::string head(wave);
    std::map<int, int> tally;
    for (int i = first; i <= last; ++i) {
        const int code = spawns[i].code;
        // The elite is tested for zero first, so that a level without elites does not accept code
        // 0 as known.
        const bool known = std::count(w.plain.begin(), w.plain.end(), code) || std::count(w.extra.begin(), w.extra.end(), code) ||
                           (w.elite && code == w.elite);
        // A wrong code is reported at the first spawn that carries it. The tally is raised
        // afterwards, so if spawns 4 and 9 share it, just spawn 4 is named.
        if (!known && !tally.count(code))
            must(out, false, keyAt(r, spawnAt(i)),
                 formatted("{}: spawn {} must carry one of its level's codes (plain {}; further or special {}{}): it carries {}", head, i,
                           joined(w.plain), joined(w.extra), w.elite ? formatted("; elite {}", w.elite) : "", code));
        ++tally[code];
    }
    const Place at = keyAt(r, "spawns");
    // Reading the map with [] adds a zero entry for a code nobody carries. That does no harm here,
    // as the loop that asks tally.count has finished.
    for (int p : w.plain) must(out, tally[p] > 0, at, formatted("{}: some spawn must carry plain code {}: none does", head, p));
    int extra = 0;
    for (int e : w.extra) {
        must(out, tally[e] > 0, at, formatted("{}: some spawn must carry code {}: none does", head, e));
        extra += tally[e];
    }
    // Held as a sum. At level 7 with split specials, 2 and 3 spawns make the required 5; 5 and 0
    // also add up, but the missing code is reported above.
    must(out, extra == w.extraCount, at, formatted("{}: {} spawns must carry {}: {}them", head, w.extraCount, joined(w.extra), carry(extra)));
    if (w.elite) must(out, tally[w.elite] == 2, at, formatted("{}: 2 spawns must carry elite code {}: {}it", head, w.elite, carry(tally[w.elite])));
}

// Stops at the first wrong value, since a stage built with the wrong fourth value would otherwise
// be reported once for each spawn.
void checkFourth(const Reader& r, Problems& out, const std::vector<Spawn>& spawns, int first, int last, int want) {
    for (int i = first; i <= last; ++i) {
        const int f = spawns[i].fourth;
        if (!must(out, f == want, keyAt(r, spawnAt(i)),
                  formatted("spawn {} must take the fourth value its level asks, {}: found {}", i, want, f)))
            return;
    }
}

// Two just for the run whose traits ask for a second wave, in levels 5 to 7. The spawn, code and
// comparison functions all take the count from here, so they split the spawn list alike.
int waveCount(const DailyClassPlace& p) { return kRuns[p.run].secondWave && p.level >= 5 && !p.placeholder ? 2 : 1; }

// The positions of the regular monsters of the stage's first wave, in spawn order.
std::vector<Pos> firstWave(const SingleBossDef& d) {
    // Needs the boss at index 0 and the place already read. With 71 spawns and two waves, 70 / 2 =
    // 35 positions are returned.
    const std::size_t n = (d.spawns.size() - 1) / static_cast<std::size_t>(waveCount(*d.dailyClass));
    std::vector<Pos> out;
    for (std::size_t i = 1; i <= n; ++i) out.push_back(d.spawns[i].pos());
    return out;
}

}  // namespace

namespace {

std::optional<DailyClassPlace> readDailyClassPlace(const Reader& r, const toml::node* n) {
    const auto& t = r.table(*n, keys::kDailyClass.name);
    r.onlyKeys(t, keys::kDailyClassFields);
    DailyClassPlace p;
    // Read first because it decides whether run and level are wanted or forbidden.
    p.placeholder = r.boolean(t, keys::kDailyPlaceholder);
    const bool placed = r.find(t, keys::kDailyRun) || r.find(t, keys::kDailyLevel);
    // Whatever run it closes, a placeholder stage is the warrior run's level 7.
    if (p.placeholder) {
        if (placed) r.problem(n, "a placeholder stage takes the warrior run's level 7: give no run or level");
        // Run and level get real values even for a placeholder, so the map, position and scene
        // checks can index kRuns without a special case.
        p.run = 0;
        p.level = 7;
        return p;
    }
    if (!r.find(t, keys::kDailyRun) || !r.find(t, keys::kDailyLevel)) r.problem(n, "a daily class dungeon gives its run and level");
    p.run = r.integer(t, keys::kDailyRun);
    p.level = r.integer(t, keys::kDailyLevel);
    return p;
}

}  // namespace

void readDailyClass(const Reader& r, const toml::table& t, SingleBossDef& d) {
    const toml::node* n = r.find(t, keys::kDailyClass);
    if (!n) {
        r.problem(r.nodeAt("relations"), "relations = \"daily_class\" goes with a daily_class table: the stage has none");
        // A default place is stored after the report because the functions below dereference
        // d.dailyClass without testing it.
        d.dailyClass = DailyClassPlace{};
        return;
    }
    d.dailyClass = readDailyClassPlace(r, n);
}

// The stage's place must have been read. A placeholder counts as run 0, level 7 here and so must
// lie on that run's first map.
void dailyClassPlace(const Check& c, const SingleBossDef& d) {
    const DailyClassPlace& place = *d.dailyClass;
    must(c.out, !d.story, c.at("story"), "a daily class dungeon must have no story layer: the stage has a [story] table");
    c.must(!d.declares(X::SpecialCodesSplit) || (place.level >= 6 && !place.placeholder), c.at("exceptions"),
           "special_codes_split must stand only in a level 6 or 7: the stage is {}",
           place.placeholder ? std::string("a placeholder") : formatted("level {}", place.level));
    // Run 2 at level 3 must lie on "Day_Human_2.map", and at level 5 on "Day_Human_1.map".
    const std::string map = formatted(onFirstMap(place.level) ? "{}_1.map" : "{}_2.map", kRuns[place.run].mapStem);
    c.must(d.look.map == map, c.at("map"), "level {} of this run must lie on \"{}\": found \"{}\"", place.level, map, d.look.map);
}

// Judges the number of spawns first and then their places, which make sense only when the number
// is right.
void dailyClassSpawns(const Check& c, const SingleBossDef& d) {
    const DailyClassPlace& place = *d.dailyClass;
    const int regular = static_cast<int>(d.spawns.size()) - 1;
    const int waves = waveCount(place);
    const int positions = onFirstMap(place.level) ? kFirstMapPositions : kSecondMapPositions;
    // The exception takes one spawn from each wave. Run 1 at level 6 then has 2 * 34 = 68 regular
    // monsters instead of 70.
    const int perWave = positions - (d.declares(X::LacksOnePosition) ? 1 : 0);
    c.must(d.chests.empty(), c.at("chests"), "a daily class dungeon must have no chests: found {}", d.chests.size());
    mustEqual(c.out, c.at("spawns"), "the number of regular monsters this map and level place", regular, waves * perWave);
    // The counted range follows the map's full positions, while the threshold follows the spawns
    // really present. With one position empty in both waves, the range still runs from 1 to 70 but
    // the door opens at 68.
    countedCovers(c.out, c.at("counted"), d.boss(), 1, waves * positions);
    doorThresholdEquals(c.out, c.at("door_threshold"), d.boss(), regular);
    // With another number of spawns the second wave would begin at a different index, so the
    // pairing below would compare unrelated spawns or run past the list.
    if (regular != waves * perWave) return;
    // The test on waves sits in the loop condition, so a single wave skips the loop. With 35 in a
    // wave, spawn 36 is paired with spawn 1 and spawn 70 with spawn 35.
    for (int k = 1; waves == 2 && k <= perWave; ++k) {
        const auto i = static_cast<std::size_t>(perWave + k);
        const Pos want = d.spawns[k].pos();
        if (!c.must(d.spawns[i].pos() == want, c.spawn(i), "second-wave spawn {} must stand at the position of spawn {}, {}: found {}", i, k, want,
                    d.spawns[i].pos()))
            break;
    }
    const Spawn& boss = d.spawns[kFinalBoss];
    c.must(boss.fourth == SPAWN_PLAIN, c.spawn(kFinalBoss), "the boss must take the fourth value -1: found {}", boss.fourth);
    // Levels 1 to 4 use kRegularFourth for their regular monsters; later levels, placeholders and
    // any second wave use the plain value.
    checkFourth(c.r, c.out, d.spawns, 1, perWave, place.level <= 4 && !place.placeholder ? kRegularFourth : SPAWN_PLAIN);
    if (waves == 2) checkFourth(c.r, c.out, d.spawns, perWave + 1, regular, SPAWN_PLAIN);
}

void dailyClassCodes(const Check& c, const SingleBossDef& d) {
    const DailyClassPlace& place = *d.dailyClass;
    const int regular = static_cast<int>(d.spawns.size()) - 1;
    const int waves = waveCount(place);
    // Must be the same arithmetic as in dailyClassSpawns, or a layout accepted there would be cut
    // into waves differently here.
    const int perWave = (onFirstMap(place.level) ? kFirstMapPositions : kSecondMapPositions) - (d.declares(X::LacksOnePosition) ? 1 : 0);
    // Codes are judged by wave only on the layout the spawn count asks, reported on its own.
    if (regular != waves * perWave) return;
    // Placeholders leave before levelCodes is asked, because as run 0, level 7 they would be held
    // to that level's real codes. The boss is included, and the first wrong spawn ends the loop.
    if (place.placeholder) {
        for (std::size_t i = 0; i < d.spawns.size(); ++i)
            if (!c.must(d.spawns[i].code == kPlaceholderCode, c.spawn(i),
                        "a placeholder stage must carry code 1700 on every spawn: spawn {} carries {}", i, d.spawns[i].code))
                break;
        return;
    }
    const LevelCodes codes = levelCodes(place.run, place.level, d.declares(X::SpecialCodesSplit));
    // Checked on its own, since the waves start at spawn 1.
    mustEqual(c.out, c.spawn(kFinalBoss), "the boss's code for its run and level", d.spawns[kFinalBoss].code, codes.boss);
    checkWave(c.r, c.out, d.spawns, 1, perWave, codes.first, "first wave");
    if (codes.second) checkWave(c.r, c.out, d.spawns, perWave + 1, regular, *codes.second, "second wave");
}

// The players walk from the start past every regular monster to the door, and the boss waits
// beyond it, facing them.
void dailyClassStand(const Check& c, const SingleBossDef& d) {
    const RunTraits& run = kRuns[d.dailyClass->run];
    const Spawn& boss = d.spawns[kFinalBoss];
    const Rect& trig = d.boss().trigger;
    mustFace(c.out, c.at("start"), "the start", "the boss", d.look.startFacing, d.look.start.x, boss.x);
    mustFace(c.out, c.at("boss_facing"), "the boss", "the start", d.bossFacing, boss.x, d.look.start.x);
    bossInsideTrigger(c.out, c.at("boss_trigger"), boss.x, trig);
    // Players who reach the boss stand in the trigger only this close under its bottom edge.
    mustSpan(c.out, c.at("boss_trigger"), "the boss spot must lie", boss.y - trig.y2, *c.f.limits.bossBelowTrigger,
             formatted("px below the boss-trigger rectangle's bottom edge y {}", trig.y2));
    mustHoldPoint(c.r, c.out, d.scroll, "the scroll rectangle", d.look.start, "the start", "start", 0);
    for (std::size_t i = 0; i < d.spawns.size(); ++i)
        mustHoldPoint(c.r, c.out, d.scroll, "the scroll rectangle", d.spawns[i].pos(), i == 0 ? std::string("the boss") : formatted("spawn {}", i), spawnAt(i), 1);
    c.must(d.boss().deathBgm == d.look.bgm, c.at("boss_death_bgm"),
           "the boss-death BGM must equal the stage BGM: the stage BGM is {}, the boss-death BGM {}", d.look.bgm, *d.boss().deathBgm);
    // With -1 standing for no weather on both sides, one comparison covers a missing, an unwanted
    // and a wrong weather.
    const int weather = d.load2Weather.value_or(-1);
    c.must(weather == run.weather, c.at("load2_weather"), "{}{}",
           run.weather < 0 ? std::string("this run must set no weather") : formatted("this run must set weather {} in Load2", run.weather),
           weather < 0 ? std::string(": the stage sets none") : formatted(": the stage sets {}", weather));
}

// The side the start lies on is worked out once and mirrors the comparisons below. Door and boss
// scene are judged independently, so a missing door form does not hide findings about the boss
// scene.
void dailyClassScenes(const Check& c, const SingleBossDef& d) {
    const Spawn& boss = d.spawns[kFinalBoss];
    const Rect& trig = d.boss().trigger;
    const Pos start = d.look.start;
    const bool startRight = start.x > boss.x;
    if (const DoorForm* door = doorFormOf(c.r, c.out, d, d.boss().doorScene)) {
        const int fx = door->focus.x;
        c.must(startRight ? fx > boss.x && fx < start.x : fx < boss.x && fx > start.x,
               sceneValueAt(c.r, d, d.boss().doorScene, "focus", Op::SetFocus2),
               "the door focus point must lie between the boss and the start: its x {}, the boss at x {}, the start at x {}", fx, boss.x, start.x);
        for (std::size_t i = 1; i < d.spawns.size(); ++i) {
            const int x = d.spawns[i].x;
            // Strict at the door, inclusive at the start. With the focus at 400 and the start at
            // 900, spawns at 401 and 900 pass and one at 400 fails.
            const bool on = startRight ? x > fx && x <= start.x : x < fx && x >= start.x;
            if (!c.must(on, c.spawn(i),
                        "spawn {} must stand on the way from the start to the door: its x {}, the start at x {}, the door focus at x {}", i, x,
                        start.x, fx))
                break;
        }
    }
    const BossForm* form = bossFormOf(c.r, c.out, d, d.boss().bossScene, d.boss().door, kFinalBoss);
    if (!form) return;
    const BossForm& b = *form;
    const BossSceneAt at = bossSceneAt(c.r, d, d.boss().bossScene);
    const int above = kRuns[d.dailyClass->run].focusAbove;
    // The run sets the focus height; the players stand anywhere on the start's side within the trigger.
    bossSceneSet(c.out, at, b, c.f.bossScene,
                 {boss.pos(), boss.pos(), startRight, trig, "a daily class dungeon", 0, Span{above, above}, *c.f.limits.playersOffBossY,
                  Span{1, trig.x2 - trig.x1}});
}

// Compares in two stages: first what all levels of a run share, then what depends on the map. Both
// stages must have their place read.
void compareDailyClass(const SingleBossDef& d, const SingleBossDef& m, const StageLink& like, Problems& out) {
    const std::string& other = like.stage;
    // Failures are placed at the link that asked for the comparison, and several can be reported
    // in one call.
    auto same = [&](bool ok, std::string_view what) {
        if (ok) return;
        Diagnostic p = like.at;
        p.message = formatted("{} must equal {}'s", what, other);
        out.push_back(std::move(p));
    };
    // The stage compared with must be a real level of the same run. This stage may itself be a
    // placeholder, which counts as run 0. Otherwise nothing further is compared, since the
    // remaining values differ between runs.
    if (m.dailyClass->placeholder || m.dailyClass->run != d.dailyClass->run) {
        static constexpr std::string_view kRunNames[] = {"warrior", "mage", "assassin", "archer"};
        const auto runOf = [](const DailyClassPlace& p) {
            return p.placeholder ? std::string("a placeholder's") : formatted("the {} run ({})", kRunNames[p.run], p.run);
        };
        must(out, false, like.at,
             formatted("the run must equal {}'s: this stage's is {}, {}'s {}", other, runOf(*d.dailyClass), other, runOf(*m.dailyClass)));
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
    // Skipped unless both stages have a boss form to compare.
    if (mine && theirs && mine->boss() && theirs->boss()) {
        const BossForm &a = *mine->boss(), &b = *theirs->boss();
        same(a.players == b.players && a.playersFacing == b.playersFacing && a.focus == b.focus && a.effect2 == b.effect2, "the boss scene");
    }
    // Levels 1 and 3 of a run lie on different maps, so for them the comparison ends here.
    if (d.look.map != m.look.map) return;

    // What the map fixes.
    std::vector<Pos> want = firstWave(m), got = firstWave(d);
    if (d.declares(X::LacksOnePosition)) {
        // Drop the first position the two disagree on, and compare the rest.
        auto at = std::mismatch(got.begin(), got.end(), want.begin()).second;
        // Guards against erasing at the end, which happens when both lists are equally long and
        // agree throughout.
        if (at != want.end()) want.erase(at);
    }
    same(got == want, "the regular monsters' positions");
    if (!d.declares(X::OwnBackground))
        same(d.look.layers == m.look.layers && d.look.colors == m.look.colors, "the background");
    const Scene* myDoor = d.scene(d.boss().doorScene);
    const Scene* theirDoor = m.scene(m.boss().doorScene);
    if (myDoor && theirDoor && myDoor->door() && theirDoor->door()) same(myDoor->door()->focus == theirDoor->door()->focus, "the door focus point");
}

}  // namespace ss
