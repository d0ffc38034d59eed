#pragma once
// The one list of host operations. From it come the operation table and the scene dispatch
// (host/operations.*), our host's overrides and trace lines (sim/sim_host.*), the benchmark's
// null host (bench/null_host.*) and docs/operations.md; host/contract.hpp declares each
// operation, and the dispatch refuses to build where a line and its declaration disagree.
//
// One line an operation: OP(X, interface, enumerator, name, answer, (arguments), "answers", "relied on").
// - the enumerator is the operation's Op; each form of an overloaded operation has its own;
// - the name is the one the stages and scene files call it by;
// - the answer is void, or int for an operation that returns a value to the stage;
// - each argument is (type, name) or (type, name, lowest, highest), in the declaration's order,
//   the type int, std::int64_t, double or std::string_view; a scene file's call outside the
//   range is refused at the argument;
// - "answers" says what an operation that answers returns ("" for one that does not), and
//   "relied on" what the stages and scenes rely on it for.
// The forms of an overloaded operation stand next to each other, by argument count, each count
// once; a scene file's call picks its form by the number of arguments.
#include "host/codes.hpp"

// No bound but the host's integers.
#define SS_OP_INT_MAX 2147483647

#define SS_HOST_OPERATION_LIST(OP, X) \
    /* Script: stage operations */ \
    OP(X, Script, LoadMap, LoadMap, void, ((std::string_view, mapFile)), \
       "", "First call of Load; the map's door objects exist after it.") \
    OP(X, Script, SetScriptDir, SetScriptDir, void, ((std::string_view, stage)), \
       "", "Scenes started later are looked up in this directory: the stage's own.") \
    OP(X, Script, SetStartPos, SetStartPos, void, ((int, x), (int, y), (int, facing, DIR_LEFT, DIR_RIGHT)), \
       "", "Players start here, facing DIR_LEFT (0) or DIR_RIGHT (1).") \
    OP(X, Script, SetLocationName, SetLocationName, void, ((std::string_view, textId)), \
       "", "Always text id \"1\".") \
    OP(X, Script, SetMapBGLayer, SetMapBGLayer, void, \
       ((int, layer, 0, 3), (std::string_view, image), (int, x), (int, y), (double, factor, -0.5, -0.01)), \
       "", "One parallax layer; the factor is how far the layer lags behind the camera, a negative fraction.") \
    OP(X, Script, SetMapBGColor, SetMapBGColor, void, \
       ((int, layer, 0, 3), (int, r, 0, 255), (int, g, 0, 255), (int, b, 0, 255)), \
       "", "One layer's background colour.") \
    OP(X, Script, SetBGM, SetBGM, void, ((int, bgm, BGM_MIN, BGM_MAX)), \
       "", "Music changes at once.") \
    OP(X, Script, CreateMon, CreateMon, void, ((int, code), (int, x), (int, y), (int, fourth)), \
       "", "Takes the next spawn index; its death comes back as SC_EVENT_MON_DIE with that index.") \
    OP(X, Script, SetFinalBoss, SetFinalBoss, void, ((int, code)), \
       "", "The monster code of spawn 0.") \
    OP(X, Script, SetScrollRect, SetScrollRect, void, ((int, x1), (int, y1), (int, x2), (int, y2)), \
       "", "Camera bounds from then on.") \
    OP(X, Script, SetObjectAction, SetObjectAction, void, ((int, kind), (int, id), (int, a), (int, b)), \
       "", "One object state change (OBJECT_OPEN, OBJECT_CLOSE, SPAWN_HOLD, SPAWN_RELEASE); effect at once.") \
    OP(X, Script, SetEnemyDirection, SetEnemyDirection, void, \
       ((int, spawn, 0, SS_OP_INT_MAX), (int, facing, DIR_LEFT, DIR_RIGHT)), \
       "", "Turns a spawn to DIR_LEFT (0) or DIR_RIGHT (1).") \
    OP(X, Script, SetDeathTimer, SetDeathTimer, void, ((int, zero, 0, 0), (int, ms, 0, SS_OP_INT_MAX)), \
       "", "Boss time attack: (0, milliseconds).") \
    OP(X, Script, WeatherEffect, WeatherEffect, void, \
       ((int, element, WEATHER_FIRE, WEATHER_WIND), (int, variant, 0, 1)), \
       "", "Lasts until changed; element 0 fire, 1 water, 2 earth, 3 wind.") \
    OP(X, Script, CheckRectAll, CheckRectAll, int, ((int, x1), (int, y1), (int, x2), (int, y2)), \
       "1 when the players are inside", "Asked every tick; no effect on play.") \
    OP(X, Script, RegisterCore, RegisterCore, void, ((std::string_view, scene), (int, arg)), \
       "", "Returns at once; the named scene of the script directory then runs to its Script.End.") \
    OP(X, Script, SetBossHPBar, SetBossHPBar, void, ((int, show, 0, 1), (int, slot, 0, SS_OP_INT_MAX)), \
       "", "Shows the boss's HP bar (1) in the slot of its spawn index.") \
    OP(X, Script, CommonMes, CommonMes, void, ((int, id, MES_DOOR_OPEN, MES_CATCH_BOSS)), \
       "", "A common message: 0 the door opened, 1 the boss caught.") \
    OP(X, Script, SetGameFlagAll, SetGameFlagAll, void, ((int, who), (int, flag)), \
       "", "The answer to SC_EVENT_HUNT_FLAG: (-1, 1).") \
    OP(X, Script, Log, Log, void, ((std::int64_t, value)), \
       "", "No effect on play.") \
    OP(X, Script, CanDoStory, CanDoStory, int, (), \
       "1 when the story is to be shown", "Stages and scenes test for exactly 1.") \
    OP(X, Script, GetRand, GetRand, int, ((int, count, 1, SS_OP_INT_MAX)), \
       "a whole number from 0 to count - 1", "A stage picks a map by it.") \
    OP(X, Script, Tutorial, Tutorial, void, ((int, page, 0, 5)), \
       "", "Shows tutorial page 0 to 5.") \
    OP(X, Script, AddFreeTile, AddFreeTile, void, ((std::string_view, image), (int, x), (int, y), (int, layer)), \
       "", "A picture at x, y.") \
    OP(X, Script, SetOutPos, SetOutPos, void, ((int, x), (int, y)), \
       "", "Town only.") \
    OP(X, Script, SetOutScrollRect, SetOutScrollRect, void, \
       ((int, zero, 0, 0), (int, x1), (int, y1), (int, x2), (int, y2)), \
       "", "Town only: (0, rectangle).") \
    OP(X, Script, CheckRect, CheckRect, int, ((int, x1), (int, y1), (int, x2), (int, y2)), \
       "-1 when no player stands inside", "Stages test for -1 only.") \
    OP(X, Script, WarpAction, WarpAction, void, ((int, who, -1, -1)), \
       "", "(-1): every player leaves the instance.") \
    OP(X, Script, SetStartPos2, SetStartPos2, void, ((int, x), (int, y), (int, facing, DIR_LEFT, DIR_RIGHT)), \
       "", "Where the second side of a match starts, facing DIR_LEFT.") \
    /* Script: scene operations */ \
    OP(X, Script, GetMajor, GetMajor, int, (), \
       "a number that serves nothing", "First call of every door and boss scene.") \
    OP(X, Script, EnableDrawMon, EnableDrawMon, void, ((int, flag, 0, 1)), \
       "", "1 in door, boss and story scenes; 0 in the opening, success and time-out scenes that set it.") \
    OP(X, Script, SetFocus, SetFocus, void, ((int, code, FOCUS_WARPED, FOCUS_PLAYER)), \
       "", "The camera on the players: FOCUS_PLAYER (-1), or FOCUS_WARPED (-3) on the players just placed.") \
    OP(X, Script, SetFocus2, SetFocus2, void, ((int, x), (int, y), (int, mode, 0, 1)), \
       "", "Camera to a map point; mode 1 in door scenes, 0 in boss scenes.") \
    OP(X, Script, SetDelay, SetDelay, void, ((int, steps, 0, SS_OP_INT_MAX)), \
       "", "The scene's next call waits that many host scene steps.") \
    OP(X, Script, ShakeCamera, ShakeCamera, void, ((int, ms, 0, SS_OP_INT_MAX)), \
       "", "Shakes the camera; boss scenes pass 2000.") \
    OP(X, Script, SetEffect, SetEffect, void, ((int, id), (int, x), (int, y)), \
       "", "Plays effect id at x, y.") \
    OP(X, Script, Mes, Mes, void, ((std::string_view, textId)), \
       "", "Shows a dialogue line; the scene's next call waits until the line is done.") \
    OP(X, Script, MesEnd, MesEnd, void, (), \
       "", "Closes the dialogue.") \
    OP(X, Script, Name, Name, void, ((int, speaker, 0, SS_OP_INT_MAX), (int, side), (int, style)), \
       "", "Speaker of the lines that follow (an NPC id, 0 the player); needs no NPC on the map.") \
    OP(X, Script, Name2, Name2, void, ((std::string_view, textId)), \
       "", "A title over the lines that follow, by text id.") \
    OP(X, Script, FadeIn, FadeIn, void, ((int, r, 0, 255), (int, g, 0, 255), (int, b, 0, 255)), \
       "", "Calls up to FadeOut take effect unseen.") \
    OP(X, Script, FadeOut, FadeOut, void, (), \
       "", "Ends the fade.") \
    OP(X, Script, PlaySound, PlaySound, void, ((std::string_view, file)), \
       "", "Plays the sound file.") \
    OP(X, Script, End, End, void, (), \
       "", "Last call of a scene.") \
    /* NPC */ \
    OP(X, NPC, NpcCreate, Create, void, \
       ((int, id), (int, x), (int, y), (int, a), (int, b), (int, c), (int, flag, 0, 1)), \
       "", "flag 1: visible at once (town); 0: hidden until SetVisible (story).") \
    OP(X, NPC, NpcSetDirection, SetDirection, void, ((int, id), (int, facing, DIR_LEFT, DIR_RIGHT)), \
       "", "An id with no NPC is ignored.") \
    OP(X, NPC, NpcSetPosAllPlayer, SetPosAllPlayer, void, ((int, x), (int, y), (int, facing, DIR_LEFT, DIR_RIGHT)), \
       "", "Every player moves there.") \
    OP(X, NPC, NpcSetVisible, SetVisible, void, ((int, id), (int, flag, 0, 1)), \
       "", "An id with no NPC is ignored.") \
    OP(X, NPC, NpcMove, Move, void, ((int, id), (int, dx), (int, dy)), \
       "", "Moves by the offset; an id with no NPC is ignored.") \
    OP(X, NPC, NpcJump, Jump, void, ((int, id), (int, a), (int, b), (int, c)), \
       "", "An id with no NPC is ignored.") \
    /* Game */ \
    OP(X, Game, GameInitScripted, Init, void, ((int, code, MISSION_SCRIPTED, MISSION_SCRIPTED)), \
       "", "MISSION_SCRIPTED (7): the stage times and declares the mission itself.") \
    OP(X, Game, GameInitJudged, Init, void, \
       ((int, code, MISSION_STAR_STONE, MISSION_BURNING), (int, zero, 0, 0), (int, a), (int, b), (int, ms, 1, SS_OP_INT_MAX)), \
       "", "MISSION_BURNING (1, 0, monster code, kill quota, ms) or MISSION_STAR_STONE (0, 0, quota, 593, ms).") \
    OP(X, Game, GameInitDefense, Init, void, \
       ((int, code, MISSION_DEFENSE, MISSION_DEFENSE), (int, x1), (int, y1), (int, x2), (int, y2), (int, count), (int, ms, 1, SS_OP_INT_MAX)), \
       "", "MISSION_DEFENSE (6, defense zone, monster count, ms).") \
    OP(X, Game, GameHold, Hold, void, ((int, flag, 0, 1)), \
       "", "(1) last call of Load2; (0) play begins. Players move either way.") \
    OP(X, Game, GameStoryTimer, StoryTimer, void, ((int, ms, -1, SS_OP_INT_MAX)), \
       "", "MISSION_SCRIPTED: (ms) starts the countdown, (-1) stops it; run out, it comes back as MissionProcess(0).") \
    OP(X, Game, GameStorySetSuccess, StorySetSuccess, void, ((int, flag, 1, 1)), \
       "", "(1), right after StoryTimer(-1): the mission is won and comes back as MissionProcess(1).") \
    OP(X, Game, GameCoinCreate, Coin_Create, void, ((int, x), (int, y)), \
       "", "One star stone at the map point.") \

// The operations as the declarations have them: X(interface, enumerator, name, answer, (types)).
#define SS_HOST_OPERATIONS(X) SS_HOST_OPERATION_LIST(SS_OP_SIGNATURE, X)
// Every column: X(interface, enumerator, name, answer, (arguments), "answers", "relied on").
#define SS_HOST_OPERATION_ROWS(X) SS_HOST_OPERATION_LIST(SS_OP_ROW, X)

#define SS_OP_SIGNATURE(X, iface, op, name, answer, args, answers, relied) X(iface, op, name, answer, SS_OP_TYPES(args))
#define SS_OP_ROW(X, ...) X(__VA_ARGS__)

// The types of an argument list: SS_OP_TYPES(((int, x), (double, f, 0, 1))) is (int, double).
#define SS_OP_TYPES(args) (SS_OP_EACH(SS_OP_TYPE, args))
#define SS_OP_TYPE(type, ...) type

// Each argument as `F argument`, comma separated: SS_OP_EACH(F, ((int, x), (int, y))) is
// F (int, x), F (int, y).
#define SS_OP_EACH(F, args) SS_OP_APPLY(SS_OP_CAT(SS_OP_EACH_, SS_OP_COUNT args), (F, SS_OP_UNWRAP args))
#define SS_OP_APPLY(m, a) m a
#define SS_OP_UNWRAP(...) __VA_ARGS__
#define SS_OP_EACH_0(F, ...)
#define SS_OP_EACH_1(F, a0) F a0
#define SS_OP_EACH_2(F, a0, a1) F a0, F a1
#define SS_OP_EACH_3(F, a0, a1, a2) F a0, F a1, F a2
#define SS_OP_EACH_4(F, a0, a1, a2, a3) F a0, F a1, F a2, F a3
#define SS_OP_EACH_5(F, a0, a1, a2, a3, a4) F a0, F a1, F a2, F a3, F a4
#define SS_OP_EACH_6(F, a0, a1, a2, a3, a4, a5) F a0, F a1, F a2, F a3, F a4, F a5
#define SS_OP_EACH_7(F, a0, a1, a2, a3, a4, a5, a6) F a0, F a1, F a2, F a3, F a4, F a5, F a6

// Named parameters for a generated definition: SS_OP_PARAMS((int, double)) is
// `int p0, double p1` and SS_OP_ARGS((int, double)) is `p0, p1`. Up to ten parameters.
#define SS_OP_PARAMS(types) SS_OP_CAT(SS_OP_PARAMS_, SS_OP_COUNT types) types
#define SS_OP_ARGS(types) SS_OP_CAT(SS_OP_ARGS_, SS_OP_COUNT types) types

#define SS_OP_COUNT(...) SS_OP_COUNT_(__VA_ARGS__ __VA_OPT__(, ) 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0)
#define SS_OP_COUNT_(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, n, ...) n
#define SS_OP_CAT(a, b) SS_OP_CAT_(a, b)
#define SS_OP_CAT_(a, b) a##b

#define SS_OP_PARAMS_0()
#define SS_OP_PARAMS_1(t0) t0 p0
#define SS_OP_PARAMS_2(t0, t1) t0 p0, t1 p1
#define SS_OP_PARAMS_3(t0, t1, t2) t0 p0, t1 p1, t2 p2
#define SS_OP_PARAMS_4(t0, t1, t2, t3) t0 p0, t1 p1, t2 p2, t3 p3
#define SS_OP_PARAMS_5(t0, t1, t2, t3, t4) t0 p0, t1 p1, t2 p2, t3 p3, t4 p4
#define SS_OP_PARAMS_6(t0, t1, t2, t3, t4, t5) t0 p0, t1 p1, t2 p2, t3 p3, t4 p4, t5 p5
#define SS_OP_PARAMS_7(t0, t1, t2, t3, t4, t5, t6) t0 p0, t1 p1, t2 p2, t3 p3, t4 p4, t5 p5, t6 p6
#define SS_OP_PARAMS_8(t0, t1, t2, t3, t4, t5, t6, t7) t0 p0, t1 p1, t2 p2, t3 p3, t4 p4, t5 p5, t6 p6, t7 p7
#define SS_OP_PARAMS_9(t0, t1, t2, t3, t4, t5, t6, t7, t8) \
    t0 p0, t1 p1, t2 p2, t3 p3, t4 p4, t5 p5, t6 p6, t7 p7, t8 p8
#define SS_OP_PARAMS_10(t0, t1, t2, t3, t4, t5, t6, t7, t8, t9) \
    t0 p0, t1 p1, t2 p2, t3 p3, t4 p4, t5 p5, t6 p6, t7 p7, t8 p8, t9 p9

#define SS_OP_ARGS_0()
#define SS_OP_ARGS_1(t0) p0
#define SS_OP_ARGS_2(t0, t1) p0, p1
#define SS_OP_ARGS_3(t0, t1, t2) p0, p1, p2
#define SS_OP_ARGS_4(t0, t1, t2, t3) p0, p1, p2, p3
#define SS_OP_ARGS_5(t0, t1, t2, t3, t4) p0, p1, p2, p3, p4
#define SS_OP_ARGS_6(t0, t1, t2, t3, t4, t5) p0, p1, p2, p3, p4, p5
#define SS_OP_ARGS_7(t0, t1, t2, t3, t4, t5, t6) p0, p1, p2, p3, p4, p5, p6
#define SS_OP_ARGS_8(t0, t1, t2, t3, t4, t5, t6, t7) p0, p1, p2, p3, p4, p5, p6, p7
#define SS_OP_ARGS_9(t0, t1, t2, t3, t4, t5, t6, t7, t8) p0, p1, p2, p3, p4, p5, p6, p7, p8
#define SS_OP_ARGS_10(t0, t1, t2, t3, t4, t5, t6, t7, t8, t9) p0, p1, p2, p3, p4, p5, p6, p7, p8, p9
