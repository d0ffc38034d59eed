#pragma once
// What our host knows of the game while a stage runs: the state its calls changed.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/codes.hpp"

namespace ss {

struct SpawnSim {
    int code = 0;
    Pos pos;
    int fourth = -1;
    int facing = -1;
    bool held = false;
    bool dead = false;
    // A defense wave: mission time it has walked since its release, and whether it got into the zone.
    double walkedMs = 0;
    bool inZone = false;
};

// The row of our host's mission modes that a Game.Init set up (sim_host.cpp).
struct MissionMode;

// The mission mode as the host runs it: what Game.Init set up and how far the mission got.
struct MissionSim {
    const MissionMode* mode = nullptr;  // nullptr while the stage has set up none
    int code = -1;                      // Game.Init's mission code
    Rect zone;
    int count = 0;  // defense: waves in the zone that fail the mission
    int killCode = 0, killQuota = 0;
    int stoneQuota = 0;
    bool held = false;
    bool successDeclared = false;
    std::optional<int> outcome;  // reported through MissionProcess, once
    double endedMs = 0;           // the tick time it was reported at
    int scenesBeforeOutcome = 0;  // scenes started before it was reported
    bool active() const { return mode != nullptr; }
};

struct StoneSim {
    Pos pos;
    bool collected = false;
};

struct NpcSim {
    Pos pos;
    int facing = -1;
    bool visible = false;
    int jumps = 0;
};

// One Script.Mes line as the host showed it.
struct SpokenLine {
    std::optional<int> speaker;  // named by the Script.Name before it; 0 the player
    std::string textId;
    friend bool operator==(const SpokenLine&, const SpokenLine&) = default;
};

struct World {
    // The day code the instance was started with (Load's num), and the last answer of Script.GetRand.
    double dayCode = 0;
    std::optional<int> randAnswer;
    std::string map;
    std::string scriptDir;
    Pos start;
    int startFacing = DIR_RIGHT;
    std::vector<SpawnSim> spawns;
    std::optional<int> finalBoss;
    std::map<int, bool> doorOpen;  // map object id -> open
    std::set<int> hpBars;          // slots shown
    int bgm = -1;
    std::optional<Rect> scroll;
    std::optional<std::pair<int, int>> weather;
    Pos players;
    int playersFacing = DIR_RIGHT;
    std::map<int, NpcSim> npcs;
    bool dialogueOpen = false;
    std::optional<int> speaker;
    // The title Script.Name2 shows over the lines after it, until a Script.Name names a speaker.
    std::optional<std::string> title;
    std::vector<SpokenLine> spoken;
    std::vector<std::string> voices;
    std::vector<int> tutorialPages;
    // Countdowns (sim_host.cpp): the whole milliseconds each has left, and whether it ran out,
    // which is set once, on the tick that brings it to 0.
    std::optional<std::int64_t> deathTimerMs;  // the boss time attack
    bool deathTimerExpired = false;
    std::optional<std::int64_t> missionLeftMs;  // the mission's time or countdown; unset when stopped
    bool missionTimedOut = false;
    double timeMs = 0;                   // tick time summed since Load2
    long long ticks = 0;
    std::optional<Pos> secondStart;
    MissionSim mission;
    std::vector<StoneSim> stones;
    int stonesCollected = 0;
    // The last rectangle Script.CheckRect was asked about, for a playthrough to walk into.
    std::optional<Rect> askedRect;
    int warpOuts = 0;
    // Scenes started so far, so a playthrough can tell whether an outcome started one.
    int scenesStarted = 0;

    bool isOpen(int door) const {
        auto it = doorOpen.find(door);
        return it != doorOpen.end() && it->second;
    }
    bool validSpawn(long long i) const { return i >= 0 && i < static_cast<long long>(spawns.size()); }
};

}  // namespace ss
