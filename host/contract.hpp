#pragma once
// The host contract: every operation a stage or scene may call, in the argument order the
// stages pass them, and the entry points the host calls on a stage.
//
// Adding an operation: declare it here, add its line to host/operation_list.hpp (the operation
// table, scene dispatch, trace line and the benchmark's null host come from it), and write what
// our host does with it as an `on` overload in sim/sim_host, if it changes the world or answers.
#include <cstdint>
#include <optional>
#include <string_view>

namespace ss {

class Script {
public:
    virtual ~Script() = default;

    // ---- stage operations --------------------------------------------------------------
    // First call of Load; the map's door objects exist after it.
    virtual void LoadMap(std::string_view mapFile) = 0;
    // Scenes started later are looked up in this directory.
    virtual void SetScriptDir(std::string_view stage) = 0;
    // Players start here, facing DIR_LEFT (0) or DIR_RIGHT (1).
    virtual void SetStartPos(int x, int y, int facing) = 0;
    // Always text id "1".
    virtual void SetLocationName(std::string_view textId) = 0;
    // One parallax layer 0..3; factor is a negative fraction.
    virtual void SetMapBGLayer(int layer, std::string_view image, int x, int y, double factor) = 0;
    virtual void SetMapBGColor(int layer, int r, int g, int b) = 0;
    // Music changes at once.
    virtual void SetBGM(int bgm) = 0;
    // Takes the next spawn index; its death comes back as SC_EVENT_MON_DIE with that index.
    virtual void CreateMon(int code, int x, int y, int fourth) = 0;
    // The monster code of spawn 0.
    virtual void SetFinalBoss(int code) = 0;
    // Camera bounds from then on.
    virtual void SetScrollRect(int x1, int y1, int x2, int y2) = 0;
    // One object state change (OBJECT_OPEN, OBJECT_CLOSE, SPAWN_HOLD, SPAWN_RELEASE); effect at once.
    virtual void SetObjectAction(int kind, int id, int a, int b) = 0;
    virtual void SetEnemyDirection(int spawn, int facing) = 0;
    // Boss time attack: (0, milliseconds).
    virtual void SetDeathTimer(int zero, int ms) = 0;
    // Lasts until changed.
    virtual void WeatherEffect(int element, int variant) = 0;
    // 1 when the players are inside; asked every tick, no effect on play.
    virtual int CheckRectAll(int x1, int y1, int x2, int y2) = 0;
    // Returns at once; the named scene of the script directory then runs to its Script.End.
    virtual void RegisterCore(std::string_view scene, int arg) = 0;
    virtual void SetBossHPBar(int show, int slot) = 0;
    virtual void CommonMes(int id) = 0;
    // The answer to SC_EVENT_HUNT_FLAG: (-1, 1).
    virtual void SetGameFlagAll(int who, int flag) = 0;
    // No effect on play.
    virtual void Log(std::int64_t value) = 0;
    // 1 when the story is to be shown; stages test for exactly 1.
    virtual int CanDoStory() = 0;
    // A whole number from 0 to count - 1; a stage picks a map by it.
    virtual int GetRand(int count) = 0;
    // Shows tutorial page 0..5.
    virtual void Tutorial(int page) = 0;
    // A picture at x, y.
    virtual void AddFreeTile(std::string_view image, int x, int y, int layer) = 0;
    // Town only.
    virtual void SetOutPos(int x, int y) = 0;
    // Town only: (0, rectangle).
    virtual void SetOutScrollRect(int zero, int x1, int y1, int x2, int y2) = 0;
    // -1 when no player stands inside; stages test for -1 only.
    virtual int CheckRect(int x1, int y1, int x2, int y2) = 0;
    // (-1): every player leaves the instance.
    virtual void WarpAction(int who) = 0;
    // Where the second side of a match starts, facing DIR_LEFT.
    virtual void SetStartPos2(int x, int y, int facing) = 0;

    // ---- scene operations --------------------------------------------------------------
    // First call of every door and boss scene; its answer serves nothing.
    virtual int GetMajor() = 0;
    virtual void EnableDrawMon(int flag) = 0;
    // FOCUS_PLAYER (-1) or FOCUS_WARPED (-3).
    virtual void SetFocus(int code) = 0;
    // Camera to a map point; mode 1 in door scenes, 0 in boss scenes.
    virtual void SetFocus2(int x, int y, int mode) = 0;
    // The scene's next call waits that many host scene steps.
    virtual void SetDelay(int steps) = 0;
    virtual void ShakeCamera(int ms) = 0;
    // Plays effect id at x, y.
    virtual void SetEffect(int id, int x, int y) = 0;
    // Shows a dialogue line; the scene's next call waits until the line is done.
    virtual void Mes(std::string_view textId) = 0;
    // Closes the dialogue.
    virtual void MesEnd() = 0;
    // Speaker of the lines that follow (an NPC id, 0 the player); needs no NPC on the map.
    virtual void Name(int speaker, int side, int style) = 0;
    // A title over the lines that follow, by text id.
    virtual void Name2(std::string_view textId) = 0;
    // Calls up to FadeOut take effect unseen.
    virtual void FadeIn(int r, int g, int b) = 0;
    virtual void FadeOut() = 0;
    virtual void PlaySound(std::string_view file) = 0;
    // Last call of a scene.
    virtual void End() = 0;
};

class NPC {
public:
    virtual ~NPC() = default;
    // flag 1: visible at once (town); 0: hidden until SetVisible (story).
    virtual void Create(int id, int x, int y, int a, int b, int c, int flag) = 0;
    // An id with no NPC is ignored.
    virtual void SetDirection(int id, int facing) = 0;
    // Every player moves there.
    virtual void SetPosAllPlayer(int x, int y, int facing) = 0;
    // An id with no NPC is ignored.
    virtual void SetVisible(int id, int flag) = 0;
    // Moves by the offset; an id with no NPC is ignored.
    virtual void Move(int id, int dx, int dy) = 0;
    // An id with no NPC is ignored.
    virtual void Jump(int id, int a, int b, int c) = 0;
};

// The host's mission mode. One Init per mission, in Load; the host reports the end once, through
// MissionProcess.
class Game {
public:
    virtual ~Game() = default;
    // MISSION_SCRIPTED (7): the stage times and declares the mission itself.
    virtual void Init(int code) = 0;
    // MISSION_BURNING (1, 0, monster code, kill quota, ms) or MISSION_STAR_STONE (0, 0, quota, 593, ms).
    virtual void Init(int code, int zero, int a, int b, int ms) = 0;
    // MISSION_DEFENSE (6, defense zone, monster count, ms).
    virtual void Init(int code, int x1, int y1, int x2, int y2, int count, int ms) = 0;
    // (1) last call of Load2; (0) play begins. Players move either way.
    virtual void Hold(int flag) = 0;
    // MISSION_SCRIPTED: (ms) starts the countdown, (-1) stops it; run out, it comes back as MissionProcess(0).
    virtual void StoryTimer(int ms) = 0;
    // (1), right after StoryTimer(-1): the mission is won and comes back as MissionProcess(1).
    virtual void StorySetSuccess(int flag) = 0;
    // One star stone at the map point.
    virtual void Coin_Create(int x, int y) = 0;
};

// What a stage and its scenes act on.
struct Host {
    Script& script;
    NPC& npc;
    Game& game;
};

// What an entry point returns to the host: an integer, or nothing at all. One machine word, so
// that it comes back in a register on every tick.
class EntryResult {
public:
    constexpr EntryResult(int v) : v_(v) {}  // NOLINT: entry points return plain integers
    static constexpr EntryResult none() { return EntryResult(kNone, 0); }

    constexpr bool has_value() const { return v_ != kNone; }
    constexpr explicit operator bool() const { return has_value(); }
    constexpr int operator*() const { return static_cast<int>(v_); }
    friend constexpr bool operator==(EntryResult a, EntryResult b) { return a.v_ == b.v_; }

private:
    static constexpr std::int64_t kNone = INT64_MIN;
    constexpr EntryResult(std::int64_t v, int) : v_(v) {}
    std::int64_t v_;
};

// Entry points, in the order the host calls them. Numbers are as the host passes them: a day
// code may carry a fraction, and tick times add up without overflow. MissionProcess(outcome) is
// called once when a mission ends (TIME_OUT, MISSION_SUCCESS, any other value a failure), only
// on the stages that set one up with Game.Init.
enum class Entry { Load, Load2, Update, EventCall, MissionProcess };

}  // namespace ss
