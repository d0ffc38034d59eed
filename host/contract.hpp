#pragma once
// The host contract: every operation a stage or scene may call, in the argument order the
// stages pass them, and the entry points the host calls on a stage. What each operation answers
// and what the stages rely on it for is said once, on its line of host/operation_list.hpp, with
// its arguments' ranges; docs/operations.md is written from there.
//
// Adding an operation: declare it here, add its line to host/operation_list.hpp (the operation
// table, scene dispatch, trace line, the benchmark's null host and docs/operations.md come from
// it), and write what our host does with it as an `on` overload in sim/sim_host, if it changes
// the world or answers.
#include <cstdint>
#include <optional>
#include <string_view>

namespace ss {

class Script {
public:
    virtual ~Script() = default;

    // ---- stage operations --------------------------------------------------------------
    virtual void LoadMap(std::string_view mapFile) = 0;
    virtual void SetScriptDir(std::string_view stage) = 0;
    virtual void SetStartPos(int x, int y, int facing) = 0;
    virtual void SetLocationName(std::string_view textId) = 0;
    virtual void SetMapBGLayer(int layer, std::string_view image, int x, int y, double factor) = 0;
    virtual void SetMapBGColor(int layer, int r, int g, int b) = 0;
    virtual void SetBGM(int bgm) = 0;
    virtual void CreateMon(int code, int x, int y, int fourth) = 0;
    virtual void SetFinalBoss(int code) = 0;
    virtual void SetScrollRect(int x1, int y1, int x2, int y2) = 0;
    virtual void SetObjectAction(int kind, int id, int a, int b) = 0;
    virtual void SetEnemyDirection(int spawn, int facing) = 0;
    virtual void SetDeathTimer(int zero, int ms) = 0;
    virtual void WeatherEffect(int element, int variant) = 0;
    virtual int CheckRectAll(int x1, int y1, int x2, int y2) = 0;
    virtual void RegisterCore(std::string_view scene, int arg) = 0;
    virtual void SetBossHPBar(int show, int slot) = 0;
    virtual void CommonMes(int id) = 0;
    virtual void SetGameFlagAll(int who, int flag) = 0;
    virtual void Log(std::int64_t value) = 0;
    virtual int CanDoStory() = 0;
    virtual int GetRand(int count) = 0;
    virtual void Tutorial(int page) = 0;
    virtual void AddFreeTile(std::string_view image, int x, int y, int layer) = 0;
    virtual void SetOutPos(int x, int y) = 0;
    virtual void SetOutScrollRect(int zero, int x1, int y1, int x2, int y2) = 0;
    virtual int CheckRect(int x1, int y1, int x2, int y2) = 0;
    virtual void WarpAction(int who) = 0;
    virtual void SetStartPos2(int x, int y, int facing) = 0;

    // ---- scene operations --------------------------------------------------------------
    virtual int GetMajor() = 0;
    virtual void EnableDrawMon(int flag) = 0;
    virtual void SetFocus(int code) = 0;
    virtual void SetFocus2(int x, int y, int mode) = 0;
    virtual void SetDelay(int steps) = 0;
    virtual void ShakeCamera(int ms) = 0;
    virtual void SetEffect(int id, int x, int y) = 0;
    virtual void Mes(std::string_view textId) = 0;
    virtual void MesEnd() = 0;
    virtual void Name(int speaker, int side, int style) = 0;
    virtual void Name2(std::string_view textId) = 0;
    virtual void FadeIn(int r, int g, int b) = 0;
    virtual void FadeOut() = 0;
    virtual void PlaySound(std::string_view file) = 0;
    virtual void End() = 0;
};

class NPC {
public:
    virtual ~NPC() = default;
    virtual void Create(int id, int x, int y, int a, int b, int c, int flag) = 0;
    virtual void SetDirection(int id, int facing) = 0;
    virtual void SetPosAllPlayer(int x, int y, int facing) = 0;
    virtual void SetVisible(int id, int flag) = 0;
    virtual void Move(int id, int dx, int dy) = 0;
    virtual void Jump(int id, int a, int b, int c) = 0;
};

// The host's mission mode. One Init per mission, in Load; the host reports the end once, through
// MissionProcess.
class Game {
public:
    virtual ~Game() = default;
    virtual void Init(int code) = 0;
    virtual void Init(int code, int zero, int a, int b, int ms) = 0;
    virtual void Init(int code, int x1, int y1, int x2, int y2, int count, int ms) = 0;
    virtual void Hold(int flag) = 0;
    virtual void StoryTimer(int ms) = 0;
    virtual void StorySetSuccess(int flag) = 0;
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
