#pragma once
// Our host in place of the game runtime: records every call as a trace line, keeps the world
// model, answers the queries by settings, and runs the scenes stages start.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <utility>

#include "host/contract.hpp"
#include "host/operation_list.hpp"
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

// One timeline line. A line on what happened to one numbered thing (a spawn held, a star stone
// picked up) names the thing, its number and what happened apart, so that a reader can write a
// run of such lines as one.
struct Note {
    std::string text;  // the line as it reads alone
    std::string_view thing;  // "spawn", "star stone"; empty for any other line
    int number = -1;
    std::string_view what;  // "held", "released", "picked up", ...
};
using NoteSink = std::function<void(const Note&)>;

// How the host answers the stages' queries.
struct Answers {
    // nullopt: from where the players stand.
    std::optional<int> checkRectAll;
    int canDoStory = 1;
    int getMajor = 0;
    std::optional<int> checkRect;  // nullopt: from where the players stand
    std::optional<int> getRand;    // nullopt: a seeded generator
};

// The countdowns our host keeps for the stages (sim_host.cpp lists what each is and does).
enum class Countdown : std::uint8_t { BossTimeAttack, Mission };
inline constexpr std::size_t kCountdownCount = 2;

// A Script.Mes line holds its scene for this many scene steps.
inline constexpr int kMesSteps = 30;
// Script.CheckRectAll counts players standing up to this far below a rectangle's bottom edge.
inline constexpr int kRectFootSlack = 22;
// What our host reports as MISSION_FAIL.
inline constexpr int kMissionFailed = 2;
// Players pick up a star stone standing this close to it.
inline constexpr int kStoneReach = 30;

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
    void setTimeline(LineSink s) {
        timeline_ = [s = std::move(s)](const Note& n) { s(n.text); };
    }
    void setNotes(NoteSink s) { timeline_ = std::move(s); }
    void traceLine(const std::string& s) { if (trace_) trace_(s); }
    void note(const std::string& s);
    // A timeline line on one numbered thing: "spawn 3 held".
    void note(std::string_view thing, int number, std::string_view what);

    // What chose an option of the stage's selection: "day code 2.5", "Script.GetRand(4) answer 7".
    std::string chosenBy(const Selection& s) const;

    void setOrigin(std::string_view origin) { origin_ = origin; }

    // One tick of our host, in two halves around the stage's Update (run by the session, perhaps
    // with those of other hosts): tick time advances; after Update one scene step runs, the
    // mission moves on by the tick, and then the countdowns count it, and each one it brings to
    // 0 expires, once.
    void beginTick(double ms) {
        world_.timeMs += ms;
        ++world_.ticks;
        // Only the countdowns running now count this tick: one started during it counts from the next.
        for (CountdownRun& c : countdownRuns_) c.sinceTickStart = true;
    }
    void endTick(double ms) {
        stepScenes();
        advanceMission(ms);
        runCountdowns(ms);
    }
    template <class Update>
    void tick(double ms, Update&& update) {
        beginTick(ms);
        update();
        endTick(ms);
    }
    // The MissionProcess outcome a countdown that expired on the last tick hands the stage.
    std::optional<std::int64_t> takeMissionOutcome() { return std::exchange(missionOutcome_, std::nullopt); }

    // One host scene step: the scene at the head of the queue runs until it pauses or ends.
    void stepScenes();
    // Every started scene to its end.
    void runScenes();
    bool scenesRunning() const { return !queue_.empty(); }
    // Every scene still queued, with the call each waits at (file and line), for an error.
    std::string runningScenes() const;
    // Starts one of the stage's scenes directly, as `stagescript scene` does.
    void startScene(std::string_view scene);

    // Mission mode, between entry points: what the mission's row moves on by one tick of `ms`,
    // the defense waves' walk (not while the mission is held) and the star stones picked up.
    void advanceMission(double ms);
    // A spawn's death as the host sees it, before the stage hears of it.
    void spawnDied(std::int64_t spawn);
    // Whether that death would win a judged mission; a playthrough that must not win spares it.
    bool deathWouldWin(std::int64_t spawn) const;
    // The win or failure the host now reports through MissionProcess, once per mission; nullopt
    // when the mission goes on or has been reported. A time-out comes as takeMissionOutcome().
    std::optional<int> dueOutcome();
    // The mission counts as ended with this outcome, whoever reported it; its clock stops.
    void missionEnded(int outcome);
    // Where the playthrough sends the players next for the mission; nullopt for nowhere.
    std::optional<Pos> missionAim() const;

    // Every operation is recorded as a trace line; what it does to the world is `on` below.
#define SS_SIM_OP(iface, op, name, answer, params) answer name params override;
    SS_HOST_OPERATIONS(SS_SIM_OP)
#undef SS_SIM_OP

private:
    struct Running {
        ScenePtr scene;
        std::size_t pc = 0;
        int wait = 0;
    };
    // What the host keeps of a countdown beside its whole milliseconds left: the time it was
    // started with, the tick time it has counted since, and whether it ran when the tick began.
    struct CountdownRun {
        int totalMs = 0;
        double countedMs = 0;
        bool sinceTickStart = false;
    };

    // Records the call and does what it does to the world: an operation that answers is
    // recorded with its answer; one without an `on` overload changes nothing.
    template <Op O, class R, class... A>
    R perform(const A&... args);

    // What each operation does to the world model, and what a query answers.
    void on(OpTag<Op::LoadMap>, std::string_view mapFile);
    void on(OpTag<Op::SetScriptDir>, std::string_view stage);
    void on(OpTag<Op::SetStartPos>, int x, int y, int facing);
    void on(OpTag<Op::SetBGM>, int bgm);
    void on(OpTag<Op::CreateMon>, int code, int x, int y, int fourth);
    void on(OpTag<Op::SetFinalBoss>, int code);
    void on(OpTag<Op::SetScrollRect>, int x1, int y1, int x2, int y2);
    void on(OpTag<Op::SetObjectAction>, int kind, int id, int a, int b);
    void on(OpTag<Op::SetEnemyDirection>, int spawn, int facing);
    void on(OpTag<Op::SetDeathTimer>, int zero, int ms);
    void on(OpTag<Op::WeatherEffect>, int element, int variant);
    int on(OpTag<Op::CheckRectAll>, int x1, int y1, int x2, int y2);
    void on(OpTag<Op::RegisterCore>, std::string_view scene, int arg);
    void on(OpTag<Op::SetBossHPBar>, int show, int slot);
    int on(OpTag<Op::CanDoStory>);
    int on(OpTag<Op::GetRand>, int count);
    void on(OpTag<Op::Tutorial>, int page);
    int on(OpTag<Op::GetMajor>);
    void on(OpTag<Op::SetDelay>, int steps);
    void on(OpTag<Op::Mes>, std::string_view textId);
    void on(OpTag<Op::MesEnd>);
    void on(OpTag<Op::Name>, int speaker, int side, int style);
    void on(OpTag<Op::Name2>, std::string_view textId);
    void on(OpTag<Op::PlaySound>, std::string_view file);
    void on(OpTag<Op::NpcCreate>, int id, int x, int y, int a, int b, int c, int flag);
    void on(OpTag<Op::NpcSetDirection>, int id, int facing);
    void on(OpTag<Op::NpcSetPosAllPlayer>, int x, int y, int facing);
    void on(OpTag<Op::NpcSetVisible>, int id, int flag);
    void on(OpTag<Op::NpcMove>, int id, int dx, int dy);
    void on(OpTag<Op::NpcJump>, int id, int a, int b, int c);
    int on(OpTag<Op::CheckRect>, int x1, int y1, int x2, int y2);
    void on(OpTag<Op::WarpAction>, int who);
    void on(OpTag<Op::SetStartPos2>, int x, int y, int facing);
    void on(OpTag<Op::GameInitScripted>, int code);
    void on(OpTag<Op::GameInitJudged>, int code, int zero, int a, int b, int ms);
    void on(OpTag<Op::GameInitDefense>, int code, int x1, int y1, int x2, int y2, int count, int ms);
    void on(OpTag<Op::GameHold>, int flag);
    void on(OpTag<Op::GameStoryTimer>, int ms);
    void on(OpTag<Op::GameStorySetSuccess>, int flag);
    void on(OpTag<Op::GameCoinCreate>, int x, int y);

    // Counted in whole milliseconds of tick time, from the next tick on.
    void startCountdown(Countdown c, int ms);
    void stopMissionClock();
    void runCountdowns(double ms);
    // The first Game.Init: the mission of that row, with Game.Init's values after the code.
    void setUpMission(const MissionMode& mode, int code, std::span<const int> values);

    // The NPC of that id, or nullptr (with a timeline note) when the map holds none.
    NpcSim* npcOrNote(int id, std::string_view what);

    StagePtr stage_;
    World world_;
    Answers answers_;
    LineSink trace_;
    NoteSink timeline_;
    std::string origin_;
    std::deque<Running> queue_;
    // Set while a scene's call runs, so its pauses land on that scene.
    Running* current_ = nullptr;
    std::mt19937 rng_{12345};
    std::optional<std::int64_t> missionOutcome_;
    std::array<CountdownRun, kCountdownCount> countdownRuns_{};
};

}  // namespace ss
