#pragma once
// Our host in place of the game runtime: records every call as a trace line, keeps the world
// model, answers the queries by settings, and runs the scenes stages start.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <random>
#include <string>

#include "host/contract.hpp"
#include "host/operations.hpp"
#include "scene/scene.hpp"
#include "sim/world.hpp"
#include "stage/stage.hpp"

namespace ss {

// A failure of the run itself (a scene that cannot be found, a scene that never ends).
class SimError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using LineSink = std::function<void(const std::string&)>;

// How the host answers the stages' queries.
struct Answers {
    // nullopt: from where the players stand.
    std::optional<int> checkRectAll;
    int canDoStory = 1;
    int getMajor = 0;
    std::optional<int> checkRect;  // nullopt: from where the players stand
    std::optional<int> getRand;    // nullopt: a seeded generator
};

// A Script.Mes line holds its scene for this many scene steps.
inline constexpr int kMesSteps = 30;
// Script.CheckRectAll counts players standing up to this far below a rectangle's bottom edge.
inline constexpr int kRectFootSlack = 22;

class SimHost final : public Script, public NPC, public Game {
public:
    // The host runs one stage's scenes, handed to it loaded: nothing it does reads a file.
    explicit SimHost(StagePtr stage) : stage_(std::move(stage)) {}

    Host host() { return Host{*this, *this, *this}; }
    World& world() { return world_; }
    const World& world() const { return world_; }
    Answers& answers() { return answers_; }

    // Trace lines (every call), and a readable timeline of what changed in the world.
    void setTrace(LineSink s) { trace_ = std::move(s); }
    void setTimeline(LineSink s) { timeline_ = std::move(s); }
    void traceLine(const std::string& s) { if (trace_) trace_(s); }
    void note(const std::string& s);

    void setOrigin(std::string_view origin) { origin_ = origin; }

    // One host scene step: the scene at the head of the queue runs until it pauses or ends.
    void stepScenes();
    // Every started scene to its end.
    void runScenes();
    bool scenesRunning() const { return !queue_.empty(); }
    // Starts one of the stage's scenes directly, as `stagescript scene` does.
    void startScene(std::string_view scene);

    // ---- Script
    void LoadMap(std::string_view mapFile) override;
    void SetScriptDir(std::string_view stage) override;
    void SetStartPos(int x, int y, int facing) override;
    void SetLocationName(std::string_view textId) override;
    void SetMapBGLayer(int layer, std::string_view image, int x, int y, double factor) override;
    void SetMapBGColor(int layer, int r, int g, int b) override;
    void SetBGM(int bgm) override;
    void CreateMon(int code, int x, int y, int fourth) override;
    void SetFinalBoss(int code) override;
    void SetScrollRect(int x1, int y1, int x2, int y2) override;
    void SetObjectAction(int kind, int id, int a, int b) override;
    void SetEnemyDirection(int spawn, int facing) override;
    void SetDeathTimer(int zero, int ms) override;
    void WeatherEffect(int element, int variant) override;
    int CheckRectAll(int x1, int y1, int x2, int y2) override;
    void RegisterCore(std::string_view scene, int arg) override;
    void SetBossHPBar(int show, int slot) override;
    void CommonMes(int id) override;
    void SetGameFlagAll(int who, int flag) override;
    void Log(std::int64_t value) override;
    int CanDoStory() override;
    void Tutorial(int page) override;
    void AddFreeTile(std::string_view image, int x, int y, int layer) override;
    void SetOutPos(int x, int y) override;
    void SetOutScrollRect(int zero, int x1, int y1, int x2, int y2) override;
    int GetMajor() override;
    void EnableDrawMon(int flag) override;
    void SetFocus(int code) override;
    void SetFocus2(int x, int y, int mode) override;
    void SetDelay(int steps) override;
    void ShakeCamera(int ms) override;
    void SetEffect(int id, int x, int y) override;
    void Mes(std::string_view textId) override;
    void MesEnd() override;
    void Name(int speaker, int side, int style) override;
    void FadeIn(int r, int g, int b) override;
    void FadeOut() override;
    void PlaySound(std::string_view file) override;
    void End() override;
    // ---- NPC
    void Create(int id, int x, int y, int a, int b, int c, int flag) override;
    void SetDirection(int id, int facing) override;
    void SetPosAllPlayer(int x, int y, int facing) override;
    void SetVisible(int id, int flag) override;
    void Move(int id, int dx, int dy) override;
    void Jump(int id, int a, int b, int c) override;

private:
    struct Running {
        ScenePtr scene;
        std::size_t pc = 0;
        int wait = 0;
    };

    template <class... A>
    void rec(Op op, const A&... args);
    // The NPC of that id, or nullptr (with a timeline note) when the map holds none.
    NpcSim* npcOrNote(int id, std::string_view what);
    template <class... A>
    int recAnswer(Op op, int answer, const A&... args);

    StagePtr stage_;
    World world_;
    Answers answers_;
    LineSink trace_;
    LineSink timeline_;
    std::string origin_;
    std::deque<Running> queue_;
    // Set while a scene's call runs, so its pauses land on that scene.
    Running* current_ = nullptr;
    std::mt19937 rng_{12345};
};

}  // namespace ss
