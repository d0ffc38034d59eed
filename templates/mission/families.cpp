// The mission families' own reading and relations, family by family.
#include <algorithm>
#include <cstdlib>

#include "templates/mission/def.hpp"

namespace ss::mission {

// ---- defense: waves held until the opening scene, judged by the host from the zone and the time


void readDefense(const Reader& r, const toml::table& t, MissionDef& d) {
    // Mission::parse has already reported a missing family key when it calls this, so an absent
    // zone is passed over without a second report.
    if (!r.has(t, kZone)) return;
    d.zone = r.rect(t, kZone);
    d.monsterCount = r.optInteger(t, kMonsterCount).value_or(1);
    for (const auto& n : r.array(t, kWaveFacings)) d.waveFacings.push_back(r.facing(n, kWaveFacing.name));
    // A stage without spawns is reported once, at its spawns; its waves are not counted again.
    const toml::array* spawns = t.get_as<toml::array>(keys::kSpawns.name);
    // The monsters are the spawns between the boss chest and the first treasure chest, so their
    // number can be compared only when the chest list was read without a problem.
    if (d.chestsRead && d.waves() != d.monsters() && spawns && !spawns->empty()) {
        r.problem(&r.need(t, kWaveFacings),
                  formatted("wave_facings must give one facing for each wave, spawns 1 to {}: it gives {}", d.monsters(), d.waves()));
        // Trims or fills the list to one facing per monster, so that a lookup by wave number still
        // finds an entry after the report: 3 monsters with 1 facing get two more DIR_LEFT. The
        // floor of 0 keeps a negative count from turning into a huge unsigned size.
        d.waveFacings.resize(static_cast<std::size_t>(std::max(d.monsters(), 0)), DIR_LEFT);
    }
}

void checkWaves(const Check& c, const MissionDef& d) {
    if (!d.waves()) return;
    forEachMonster(d, "wave", [&](int i, const Spawn& m, const std::string& which) {
        // Waves count from spawn 1 but facings from index 0, so spawn 3 takes wave_facings[2].
        const int facing = d.waveFacings[i - 1];
        // The edges belong to the zone: for x 100 to 300, a wave at 99 or 301 stands beside it,
        // one at 100 or 300 does not.
        const bool beside = m.x < d.zone.x1 || m.x > d.zone.x2;
        c.must(beside, spawnValueAt(c.r, i, 1), "{} must stand beside the defense zone's x range {} to {}: its x {} lies within it", which, d.zone.x1,
               d.zone.x2, m.x);
        // A wave within the zone has no side to face it from, so the facing is judged only once
        // the position holds, and against the nearer edge.
        if (beside)
            mustFace(c.out, c.at(formatted("wave_facings[{}]", i - 1)), which, "the defense zone", facing, m.x,
                     m.x < d.zone.x1 ? d.zone.x1 : d.zone.x2);
        c.must(m.fourth > 0, spawnValueAt(c.r, i, 3), "the fourth value of {}, its walk to the zone, must be above 0: found {}", which, m.fourth);
    });
}

// ---- survivor: the stage's own countdown, won on the first tick a player stands in the goal zone


void readSurvivor(const Reader& r, const toml::table& t, MissionDef& d) {
    // Without a goal the optional stays empty, and both checkGoal and Mission::Update skip it.
    if (r.has(t, kGoal)) d.goal = r.rect(t, kGoal);
}

void checkSurvivors(const Check& c, const MissionDef& d) {
    forEachMonster(d, "survivor monster", [&](int i, const Spawn& m, const std::string& which) {
        mustEqual(c.out, spawnValueAt(c.r, i, 3), formatted("the fourth value of {}", which), m.fourth, 150000);
        // Load gives SetFinalBoss nothing but the code of spawn 0, so a monster with the same code
        // could not be told from the chest by it.
        c.must(m.code != d.spawns[0].code, spawnValueAt(c.r, i, 0), "{} must not carry the boss chest's code {}: found {}", which, d.spawns[0].code,
               m.code);
    });
}

void checkGoal(const Check& c, const MissionDef& d) {
    if (!d.goal) return;
    const Rect& g = *d.goal;
    const std::string head = formatted("the goal zone must lie inside the play area's x range {} to {}: its ", d.playArea.x1, d.playArea.x2);
    // The right edge is judged only after the left one holds, so a zone that sticks out on both
    // sides gets one report. Only x is compared.
    if (c.must(g.x1 >= d.playArea.x1, c.at("goal[0]"), "{}left edge {} lies left of {}", head, g.x1, d.playArea.x1))
        c.must(g.x2 <= d.playArea.x2, c.at("goal[2]"), "{}right edge {} lies right of {}", head, g.x2, d.playArea.x2);
}

// ---- burning: a kill quota of one monster code, judged by the host


void readBurning(const Reader& r, const toml::table& t, MissionDef& d) {
    d.killCode = r.optInteger(t, kKillCode).value_or(0);
    d.killQuota = r.optInteger(t, kKillQuota).value_or(1);
}

void checkBurning(const Check& c, const MissionDef& d) {
    forEachMonster(d, "burning monster", [&](int i, const Spawn& m, const std::string& which) {
        c.must(m.code == d.killCode, spawnValueAt(c.r, i, 0), "the code of {} must be the kill code {}: found {}", which, d.killCode, m.code);
        // The last argument is where x stands in the written value: second in a spawn, after its
        // code, but first in a bare point such as a star stone.
        mustHoldPoint(c.r, c.out, d.playArea, "the play area", m.pos(), which, formatted("spawns[{}]", i), 1);
    });
}

// Since checkBurning wants the kill code on each monster, an equal quota means that all of them
// must die; a higher one could not be met by the monsters placed.
void checkKillQuota(const Check& c, const MissionDef& d) {
    mustEqual(c.out, c.at("kill_quota"), "the kill quota, as many as the burning monsters,", d.killQuota, d.monsters());
}

// ---- star stone: star stones placed in Load2, a quota of them judged by the host


void readStarStone(const Reader& r, const toml::table& t, MissionDef& d) {
    if (!r.has(t, kStones)) return;
    d.stoneQuota = r.optInteger(t, kStoneQuota).value_or(1);
    for (const auto& n : r.array(t, kStones)) {
        const auto v = r.ints(n, kStone.name, 2);
        d.stones.push_back({v[0], v[1]});
    }
    if (d.stones.size() > 1000) r.problem(&r.need(t, kStones), formatted("a stage must place at most 1000 star stones: found {}", d.stones.size()));
}

void checkNoMonsters(const Check& c, const MissionDef& d) {
    // Spawn 1 must already be a treasure chest. With chests from spawn 3 on, spawns 1 and 2 would
    // count as monsters.
    c.must(d.monsters() == 0, c.at("spawns[1]"), "a star-stone mission must place no monsters: the treasure chests begin at spawn {}", d.firstChest);
}

void checkStarStones(const Check& c, const MissionDef& d) {
    const std::optional<Rect> room = rewardRect(d);
    for (std::size_t i = 0; i < d.stones.size(); ++i) {
        const Pos p = d.stones[i];
        const std::string at = formatted("stones[{}]", i);
        const std::string which = formatted("star stone {}", i + 1);
        if (!room) continue;
        mustHoldPoint(c.r, c.out, d.playArea, "the play area", p, which, at, 0);
        c.must(!inside(*room, p), c.at(at), "{} at {} must lie outside the reward room {}: it lies inside", which, p, *room);
    }
    // The search gives the first stone at the same point, which is the stone itself unless an
    // earlier one lies there. With stones at (5, 5), (9, 9) and (5, 5), the third finds index 0
    // and is reported against star stone 1.
    for (std::size_t i = 0; i < d.stones.size(); ++i) {
        const auto first = std::find(d.stones.begin(), d.stones.end(), d.stones[i]) - d.stones.begin();
        c.must(static_cast<std::size_t>(first) == i, c.at(formatted("stones[{}]", i)),
               "star stone {} must lie at a point of its own: {} is star stone {}'s", i + 1, d.stones[i], first + 1);
    }
}

void checkStoneQuota(const Check& c, const MissionDef& d) {
    // The cast keeps the comparison signed. Spare stones are allowed, unlike spare monsters under
    // a kill quota.
    c.must(static_cast<int>(d.stones.size()) >= d.stoneQuota, c.at("stone_quota"),
           "the stone quota must be at most the star stones placed, {}: found {}", d.stones.size(), d.stoneQuota);
}

}  // namespace ss::mission
