#pragma once
// Codes and plain types that stages and host exchange. Values are the host's wire values.
#include <cstdint>

namespace ss {

struct Pos {
    int x = 0;
    int y = 0;
    friend bool operator==(const Pos&, const Pos&) = default;
};

// x1 < x2 and y1 < y2 always: the data loader refuses anything else.
struct Rect {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

enum Facing : int { DIR_LEFT = 0, DIR_RIGHT = 1 };

// First argument of EventCall.
enum EventCode : int {
    SC_EVENT_OBJECT = 1,
    SC_EVENT_MON_DIE = 2,
    SC_EVENT_HUNT_FLAG = 3,
};

// Kinds of Script.SetObjectAction.
enum ObjectKind : int { OBJECT_KIND_MAP = 0, OBJECT_KIND_SPAWN = 200 };

// The four object state changes, as (value1, value2) after kind and id.
struct ObjectChange {
    int kind;
    int a;
    int b;
};
inline constexpr ObjectChange OBJECT_OPEN{OBJECT_KIND_MAP, 1, -1};
inline constexpr ObjectChange OBJECT_CLOSE{OBJECT_KIND_MAP, 0, -1};
inline constexpr ObjectChange SPAWN_HOLD{OBJECT_KIND_SPAWN, 1, 0};
inline constexpr ObjectChange SPAWN_RELEASE{OBJECT_KIND_SPAWN, 0, 1};

// Map object ids met as parm1 of SC_EVENT_OBJECT.
inline constexpr int EXIT_WARP_OBJECT = 400;
inline constexpr int MISSION_GATE_OBJECT = 700;

enum CommonMessage : int { MES_DOOR_OPEN = 0, MES_CATCH_BOSS = 1 };

enum FocusCode : int { FOCUS_PLAYER = -1, FOCUS_WARPED = -3 };

enum EffectId : int { EFFECT_BOSS_TOP = 1, EFFECT_BOSS_FOOT = 2 };

enum WeatherElement : int { WEATHER_FIRE = 0, WEATHER_WATER = 1, WEATHER_EARTH = 2, WEATHER_WIND = 3 };

// BGM ids 0..8; 3 is never set by any stage.
inline constexpr int BGM_MIN = 0;
inline constexpr int BGM_MAX = 8;

enum DayCode : int {
    DAY_FAIRY = 0,
    DAY_BEAST = 1,
    DAY_DEVIL = 2,
    DAY_HUMAN = 3,
    DAY_WEAPON = 4,
    DAY_MACHINE = 5,
    DAY_GOD = 6,
    DAY_SPIRIT_BEAST = 7,
    DAY_DEEP_SEA = 8,
};

// Argument of MissionProcess: any value other than these two is a failure.
enum MissionOutcome : int { TIME_OUT = 0, MISSION_SUCCESS = 1 };

// First argument of Game.Init.
enum MissionCode : int {
    MISSION_STAR_STONE = 0,
    MISSION_BURNING = 1,
    MISSION_DEFENSE = 6,
    MISSION_SCRIPTED = 7,
};

// The fourth Script.CreateMon value of bosses and chests.
inline constexpr int SPAWN_PLAIN = -1;

}  // namespace ss
