#pragma once
// A stage's bosses as rows of a table. Each row says where its boss waits, what opens the way to
// it and what its death opens next; one flow (templates/encounter_flow.hpp) runs every table.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "host/codes.hpp"

namespace ss {

// Spawn 0 is the final boss of every stage that has bosses.
inline constexpr int kFinalBoss = 0;

// Where a party coming for a boss stops: on the boss's spot, which the stage's trigger reaches
// with its foot slack, or at the nearest point of the trigger rectangle.
enum class Approach : std::uint8_t { BossSpot, IntoTrigger };

struct Encounter {
    // What a tick or an event reads comes first, so that it shares a cache line or two.
    int spawn = kFinalBoss;  // the boss, held from Load2 until its scene releases it
    int hpBar = kFinalBoss;  // the HP-bar slot its death hides
    int door = 1;            // the door its boss scene closes behind the players
    int opensOnDeath = 0;    // the door its death opens on into the next section; 0: none
    // A kill counter over spawns countedLo..countedHi opens `door` with `doorScene` at
    // `doorThreshold` deaths; a row without a door scene has its door opened otherwise.
    int countedLo = 0, countedHi = -1;
    std::int64_t doorThreshold = 0;
    Rect trigger;  // the players inside it start the boss scene
    bool triggerNeedsDoor = true;
    Approach approach = Approach::IntoTrigger;
    std::optional<int> bossBgm;   // set right before the boss scene starts
    std::optional<int> deathBgm;  // set when the boss dies
    std::string bossScene;
    std::string doorScene;

    bool counts(std::int64_t spawnIndex) const { return spawnIndex >= countedLo && spawnIndex <= countedHi; }
    bool countedDoor() const { return !doorScene.empty(); }
    // A half boss opens the way on; only the final boss ends the stage.
    bool halfBoss() const { return opensOnDeath != 0; }
};

// A table lists its rows in the order the stage arms them: row 0 by the stage's phase, the
// later rows by one-shot flags. A definition holds its rows inline, so the flow reaches them
// without a pointer to follow.
template <std::size_t N>
using Encounters = std::array<Encounter, N>;

// Where players walking to a boss stop: on its spot, or at the nearest point of its trigger.
inline Pos approachPoint(const Encounter& e, Pos boss) {
    if (e.approach == Approach::BossSpot) return boss;
    return {boss.x < e.trigger.x1 ? e.trigger.x1 : boss.x > e.trigger.x2 ? e.trigger.x2 : boss.x,
            boss.y < e.trigger.y1 ? e.trigger.y1 : boss.y > e.trigger.y2 ? e.trigger.y2 : boss.y};
}

}  // namespace ss
