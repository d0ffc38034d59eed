#pragma once
// The one list of host operations. From it come the operation table and the scene dispatch
// (host/operations.*), our host's overrides and trace lines (sim/sim_host.*) and the benchmark's
// null host (bench/null_host.*); host/contract.hpp declares each operation and says what the
// stage relies on, and the dispatch refuses to build where a line and its declaration disagree.
//
// One line an operation: X(interface, enumerator, name, answer, (parameter types)).
// - the enumerator is the operation's Op; each form of an overloaded operation has its own;
// - the name is the one the stages and scene files call it by;
// - the answer is void, or int for an operation that returns a value to the stage;
// - the parameter types are the declaration's, in its order: int, std::int64_t, double or
//   std::string_view.
// The forms of an overloaded operation stand next to each other, by argument count, each count
// once; a scene file's call picks its form by the number of arguments.
#define SS_HOST_OPERATIONS(X)                                                              \
    /* Script: stage operations */                                                         \
    X(Script, LoadMap, LoadMap, void, (std::string_view))                                  \
    X(Script, SetScriptDir, SetScriptDir, void, (std::string_view))                        \
    X(Script, SetStartPos, SetStartPos, void, (int, int, int))                             \
    X(Script, SetLocationName, SetLocationName, void, (std::string_view))                  \
    X(Script, SetMapBGLayer, SetMapBGLayer, void, (int, std::string_view, int, int, double)) \
    X(Script, SetMapBGColor, SetMapBGColor, void, (int, int, int, int))                    \
    X(Script, SetBGM, SetBGM, void, (int))                                                 \
    X(Script, CreateMon, CreateMon, void, (int, int, int, int))                            \
    X(Script, SetFinalBoss, SetFinalBoss, void, (int))                                     \
    X(Script, SetScrollRect, SetScrollRect, void, (int, int, int, int))                    \
    X(Script, SetObjectAction, SetObjectAction, void, (int, int, int, int))                \
    X(Script, SetEnemyDirection, SetEnemyDirection, void, (int, int))                      \
    X(Script, SetDeathTimer, SetDeathTimer, void, (int, int))                              \
    X(Script, WeatherEffect, WeatherEffect, void, (int, int))                              \
    X(Script, CheckRectAll, CheckRectAll, int, (int, int, int, int))                       \
    X(Script, RegisterCore, RegisterCore, void, (std::string_view, int))                   \
    X(Script, SetBossHPBar, SetBossHPBar, void, (int, int))                                \
    X(Script, CommonMes, CommonMes, void, (int))                                           \
    X(Script, SetGameFlagAll, SetGameFlagAll, void, (int, int))                            \
    X(Script, Log, Log, void, (std::int64_t))                                              \
    X(Script, CanDoStory, CanDoStory, int, ())                                             \
    X(Script, GetRand, GetRand, int, (int))                                                \
    X(Script, Tutorial, Tutorial, void, (int))                                             \
    X(Script, AddFreeTile, AddFreeTile, void, (std::string_view, int, int, int))           \
    X(Script, SetOutPos, SetOutPos, void, (int, int))                                      \
    X(Script, SetOutScrollRect, SetOutScrollRect, void, (int, int, int, int, int))         \
    X(Script, CheckRect, CheckRect, int, (int, int, int, int))                             \
    X(Script, WarpAction, WarpAction, void, (int))                                         \
    X(Script, SetStartPos2, SetStartPos2, void, (int, int, int))                           \
    /* Script: scene operations */                                                         \
    X(Script, GetMajor, GetMajor, int, ())                                                 \
    X(Script, EnableDrawMon, EnableDrawMon, void, (int))                                   \
    X(Script, SetFocus, SetFocus, void, (int))                                             \
    X(Script, SetFocus2, SetFocus2, void, (int, int, int))                                 \
    X(Script, SetDelay, SetDelay, void, (int))                                             \
    X(Script, ShakeCamera, ShakeCamera, void, (int))                                       \
    X(Script, SetEffect, SetEffect, void, (int, int, int))                                 \
    X(Script, Mes, Mes, void, (std::string_view))                                          \
    X(Script, MesEnd, MesEnd, void, ())                                                    \
    X(Script, Name, Name, void, (int, int, int))                                           \
    X(Script, Name2, Name2, void, (std::string_view))                                      \
    X(Script, FadeIn, FadeIn, void, (int, int, int))                                       \
    X(Script, FadeOut, FadeOut, void, ())                                                  \
    X(Script, PlaySound, PlaySound, void, (std::string_view))                              \
    X(Script, End, End, void, ())                                                          \
    /* NPC */                                                                              \
    X(NPC, NpcCreate, Create, void, (int, int, int, int, int, int, int))                   \
    X(NPC, NpcSetDirection, SetDirection, void, (int, int))                                \
    X(NPC, NpcSetPosAllPlayer, SetPosAllPlayer, void, (int, int, int))                     \
    X(NPC, NpcSetVisible, SetVisible, void, (int, int))                                    \
    X(NPC, NpcMove, Move, void, (int, int, int))                                           \
    X(NPC, NpcJump, Jump, void, (int, int, int, int))                                      \
    /* Game */                                                                             \
    X(Game, GameInitScripted, Init, void, (int))                                           \
    X(Game, GameInitJudged, Init, void, (int, int, int, int, int))                         \
    X(Game, GameInitDefense, Init, void, (int, int, int, int, int, int, int))              \
    X(Game, GameHold, Hold, void, (int))                                                   \
    X(Game, GameStoryTimer, StoryTimer, void, (int))                                       \
    X(Game, GameStorySetSuccess, StorySetSuccess, void, (int))                             \
    X(Game, GameCoinCreate, Coin_Create, void, (int, int))                                 \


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
