#include "sim/autopilot.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace ss {
namespace {

constexpr long long kStallTicks = 5000;

std::string timeText(double ms) {
    std::string s;
    appendNumber(s, ms);
    return s + " ms";
}

// The boss the players go for next: the first row of the stage's encounter table whose door
// stands open and whose boss still waits held.
const Encounter* nextBoss(std::span<const Encounter> rows, const World& w) {
    for (const Encounter& e : rows) {
        if (!w.validSpawn(e.spawn)) continue;
        const SpawnSim& s = w.spawns[static_cast<std::size_t>(e.spawn)];
        if (s.held && !s.dead && w.isOpen(e.door)) return &e;
    }
    return nullptr;
}

// A MissionProcess outcome, in words.
std::string outcomeText(int outcome) {
    switch (outcome) {
        case TIME_OUT: return "the mission time ran out";
        case MISSION_SUCCESS: return "the mission was won";
        // Any other outcome is a failure.
        default: return "the mission failed";
    }
}

std::string timesText(int n) { return n == 1 ? std::string("once") : std::to_string(n) + " times"; }

// The choices of the stage's selection that named no option, in words; empty when every one did.
std::string nothingChosen(Session& s) {
    const Choice& c = s.instance().choice();
    const StageDef& d = s.stage();
    const SimHost& h = s.host();
    const bool noMap = c.map == kNoChoice, noSet = c.set == kNoChoice;
    const std::string of = " of " + d.name;
    if (noMap && noSet && h.chosenBy(d.maps) == h.chosenBy(d.sets)) return h.chosenBy(d.maps) + " matches no map and no monster set" + of;
    std::string out;
    if (noMap) out = h.chosenBy(d.maps) + " matches no map" + of;
    if (noSet) out += (out.empty() ? "" : ", and ") + h.chosenBy(d.sets) + " matches no monster set" + of;
    return out;
}

// What spawn 0 is, read from the definition: the boss of a boss row; in a mission that has no
// boss row for it, the boss chest its success releases.
std::string spawn0Name(const Instance& inst) {
    for (const Encounter& e : inst.encounters())
        if (e.spawn == kFinalBoss) return "the final boss (spawn 0)";
    return inst.hasMissionProcess() ? "the boss chest (spawn 0)" : "spawn 0";
}

// The playthrough's timeline: each line with the time it happened at. Consecutive lines on
// numbered things of one kind to which the same happened (spawns killed one after another) read
// as one line, with the span of their times.
class Timeline {
public:
    Timeline(const LineSink& out, const World& w) : out_(out), w_(w) {}

    void add(const Note& n) {
        if (n.thing.empty()) {
            flush();
            out_(timeText(w_.timeMs) + ": " + n.text);
            return;
        }
        if (!numbers_.empty() && (n.thing != thing_ || n.what != what_)) flush();
        if (numbers_.empty()) {
            thing_ = n.thing;
            what_ = n.what;
            firstMs_ = w_.timeMs;
        }
        numbers_.push_back(n.number);
        lastMs_ = w_.timeMs;
    }

    void flush() {
        if (numbers_.empty()) return;
        std::string when;
        appendNumber(when, firstMs_);
        if (lastMs_ != firstMs_) {
            when += '-';
            appendNumber(when, lastMs_);
        }
        const std::size_t n = numbers_.size();
        std::string line = when + " ms: " + thing_ + (n == 1 ? " " : "s ") + numbersText() + " " + what_;
        // Kills and stones are what doors and quotas count: a run of them says how many.
        if (n > 1 && what_ == "killed") line += " (" + std::to_string(n) + " kills)";
        if (n > 1 && what_ == "picked up") line += " (" + std::to_string(n) + " stones)";
        numbers_.clear();
        out_(line);
    }

private:
    // Ascending runs of consecutive numbers as first..last: "1..31", "0, 9..10".
    std::string numbersText() const {
        std::string s;
        for (std::size_t i = 0; i < numbers_.size();) {
            std::size_t j = i;
            while (j + 1 < numbers_.size() && numbers_[j + 1] == numbers_[j] + 1) ++j;
            if (!s.empty()) s += ", ";
            s += std::to_string(numbers_[i]);
            if (j > i) s += ".." + std::to_string(numbers_[j]);
            i = j + 1;
        }
        return s;
    }

    const LineSink& out_;
    const World& w_;
    std::string thing_, what_;
    std::vector<int> numbers_;
    double firstMs_ = 0, lastMs_ = 0;
};

// How a row of the playthrough's step left it: on to the next row, done for this tick, or ended.
enum class Verdict : std::uint8_t { Next, Wait, End };

// One playthrough: each tick, the rows of kSteps below in order, until one ends it.
class Playthrough {
public:
    Playthrough(StagePtr stage, const PlayOptions& opt, const LineSink& out)
        : opt_(opt), s_(std::move(stage)), h_(s_.host()), w_(s_.world()), timeline_(out, w_) {
        h_.answers().canDoStory = opt.story;
        h_.answers().getRand = opt.rand;
        if (opt.trace) h_.setTrace(out);
        else h_.setNotes([this](const Note& n) { timeline_.add(n); });
    }

    PlayResult run();

    // Each row of the step, in the order they are asked.
    Verdict timeAttackRanOut();
    Verdict outcomeNotPlayedFor();
    Verdict scenesRun();
    Verdict timeOutAnswered();
    Verdict noMissionToTimeOut();
    Verdict nothingToFight();
    Verdict killNext();
    Verdict walkForMission();
    Verdict walkToBoss();
    Verdict stalled();

private:
    Verdict finish(bool reached, std::string detail);
    // Something happened: the stall count starts again.
    void busy() {
        idle_ = 0;
        busyMs_ = w_.timeMs;
    }
    std::string at(double ms) const { return " at " + timeText(ms); }
    Verdict spawn0Died(bool wonBefore);
    // Why the play was still going when it ran out of ticks.
    std::string stillGoing() const;
    // The stage's answer to the time-out: the players taken out, or the end scene with the spawns
    // it left held (the dead ones, which an end scene may hold again, not counted).
    std::string afterTimeOut() const;

    const PlayOptions& opt_;
    Session s_;
    SimHost& h_;
    World& w_;
    Timeline timeline_;
    // What the selection chose no option by, worked out once Load has chosen.
    std::string unchosen_;
    std::string spawn0_;
    long long idle_ = 0;
    double busyMs_ = 0;
    PlayResult result_;
};

// The step, a row each: what ends the playthrough, what makes it wait for the next tick, and
// what it does, first come first.
constexpr Verdict (Playthrough::*kSteps[])() = {
    // Lost: the boss time attack ran out; or the mission came to the outcome not played for.
    &Playthrough::timeAttackRanOut,
    &Playthrough::outcomeNotPlayedFor,
    // The players act only once no scene runs.
    &Playthrough::scenesRun,
    // Played for its time-out: over once the stage's answer to it has run.
    &Playthrough::timeOutAnswered,
    &Playthrough::noMissionToTimeOut,
    // A stage for play between players: over once it has ticked.
    &Playthrough::nothingToFight,
    // The players' turn: a kill, which ends the play on spawn 0; a walk for the mission or to
    // the next boss; and the stall, when none of it happened for too long.
    &Playthrough::killNext,
    &Playthrough::walkForMission,
    &Playthrough::walkToBoss,
    &Playthrough::stalled,
};

PlayResult Playthrough::run() {
    s_.start(opt_.day);
    unchosen_ = nothingChosen(s_);
    spawn0_ = spawn0Name(s_.instance());
    for (long long t = 0; t < opt_.maxTicks; ++t) {
        s_.tick(opt_.tickMs);
        for (const auto row : kSteps) {
            const Verdict v = (this->*row)();
            if (v == Verdict::End) return result_;
            if (v == Verdict::Wait) break;
        }
    }
    finish(false, stillGoing());
    return result_;
}

// How the playthrough ended, at the tick it ended on. A stage left without its map or its
// monster set reached no end, whatever the play came to.
Verdict Playthrough::finish(bool reached, std::string detail) {
    timeline_.flush();
    if (!unchosen_.empty()) {
        detail = reached ? unchosen_ : unchosen_ + "; " + detail;
        reached = false;
    }
    const std::string end = opt_.timeOut ? "time-out end: " : "end: ";
    result_ = PlayResult{reached, (reached ? "reached its " : "did not reach its ") + end + detail, w_.ticks};
    return Verdict::End;
}

Verdict Playthrough::timeAttackRanOut() {
    return w_.deathTimerExpired ? finish(false, "the boss time attack ran out" + at(w_.timeMs)) : Verdict::Next;
}

Verdict Playthrough::outcomeNotPlayedFor() {
    const MissionSim& m = w_.mission;
    if (!m.outcome || (*m.outcome == MISSION_SUCCESS) != opt_.timeOut) return Verdict::Next;
    return finish(false, outcomeText(*m.outcome) + at(w_.mission.endedMs));
}

Verdict Playthrough::scenesRun() { return h_.scenesRunning() ? Verdict::Wait : Verdict::Next; }

Verdict Playthrough::timeOutAnswered() {
    const MissionSim& m = w_.mission;
    if (!m.outcome || !opt_.timeOut) return Verdict::Next;
    // Its scene ended, or the players were taken out; once per time-out at most.
    if (w_.scenesStarted <= m.scenesBeforeOutcome && w_.warpOuts == 0) return Verdict::Wait;
    return finish(w_.warpOuts <= 1, outcomeText(*m.outcome) + at(w_.mission.endedMs) + ", then " + afterTimeOut());
}

Verdict Playthrough::noMissionToTimeOut() {
    return opt_.timeOut && !w_.mission.active() ? finish(false, "the stage runs no mission") : Verdict::Next;
}

// A stage for play between players names no final boss, runs no mission and has no boss to
// fight; a boss stage left without its final boss by its day code plays on, and stalls.
Verdict Playthrough::nothingToFight() {
    if (w_.finalBoss || w_.mission.active() || (!w_.spawns.empty() && !s_.instance().encounters().empty())) return Verdict::Next;
    if (w_.ticks < 2) return Verdict::Wait;
    return finish(true, "the stage loaded and ticked to " + timeText(w_.timeMs) + ", with " +
                            (w_.spawns.empty() ? "no spawns" : "no final boss and no mission"));
}

Verdict Playthrough::killNext() {
    const MissionSim& m = w_.mission;
    int victim = -1;
    for (std::size_t i = 0; i < w_.spawns.size() && victim < 0; ++i) {
        const SpawnSim& sp = w_.spawns[i];
        // Played for its time-out, the mission is never won and its spawn 0 never killed.
        const bool spared = opt_.timeOut && m.active() && (i == 0 || h_.deathWouldWin(static_cast<std::int64_t>(i)));
        if (!sp.dead && !sp.held && !spared) victim = static_cast<int>(i);
    }
    if (victim < 0) return Verdict::Next;
    busy();
    if (!opt_.trace) timeline_.add(victim == kFinalBoss ? Note{spawn0_ + " killed", {}, -1, {}} : Note{"", "spawn", victim, "killed"});
    const bool wonBefore = m.outcome == MISSION_SUCCESS;
    s_.event(SC_EVENT_MON_DIE, 0, victim, 0);
    return victim == kFinalBoss ? spawn0Died(wonBefore) : Verdict::Wait;
}

// The end of a playthrough: what came before spawn 0's death, and whether the boss time attack
// it ran under was met.
Verdict Playthrough::spawn0Died(bool wonBefore) {
    std::string died = spawn0_ + " died" + at(w_.timeMs);
    if (w_.deathTimerMs && !w_.deathTimerExpired) {
        const std::string left = timeText(static_cast<double>(*w_.deathTimerMs));
        if (!opt_.trace) timeline_.add(Note{"boss time attack met, " + left + " left", {}, -1, {}});
        died += ", within the boss time attack, " + left + " before it ran out";
    }
    if (wonBefore) return finish(true, "the mission was won" + at(w_.mission.endedMs) + ", then " + died);
    if (w_.mission.outcome == MISSION_SUCCESS) return finish(true, died + ", then the mission was won" + at(w_.mission.endedMs));
    return finish(true, died);
}

// A mission still running: waiting for its clock is no stall. Played for its success, the
// players go where the mission asks.
Verdict Playthrough::walkForMission() {
    const MissionSim& m = w_.mission;
    if (!m.active() || m.outcome) return Verdict::Next;
    busy();
    if (opt_.timeOut) return Verdict::Next;
    const std::optional<Pos> target = h_.missionAim();
    if (!target || *target == w_.players) return Verdict::Next;
    w_.players = *target;
    return Verdict::Wait;
}

Verdict Playthrough::walkToBoss() {
    const Encounter* b = nextBoss(s_.instance().encounters(), w_);
    if (!b) return Verdict::Next;
    const Pos target = approachPoint(*b, w_.spawns[static_cast<std::size_t>(b->spawn)].pos);
    if (w_.players == target) return Verdict::Next;
    busy();
    w_.players = target;
    const std::string boss = b->spawn == kFinalBoss ? spawn0_ : "spawn " + std::to_string(b->spawn);
    if (!opt_.trace) h_.note("players walk to " + boss + " at (" + std::to_string(target.x) + ", " + std::to_string(target.y) + ")");
    return Verdict::Wait;
}

Verdict Playthrough::stalled() {
    if (++idle_ <= kStallTicks) return Verdict::Wait;
    return finish(false, "nothing happened for " + std::to_string(kStallTicks) + " ticks after " + timeText(busyMs_));
}

std::string Playthrough::afterTimeOut() const {
    if (w_.warpOuts == 1) return "the players were taken out" + at(w_.timeMs);
    if (w_.warpOuts) return "the players were taken out " + timesText(w_.warpOuts) + ", the last time" + at(w_.timeMs);
    int held = 0;
    for (const SpawnSim& sp : w_.spawns) held += sp.held && !sp.dead ? 1 : 0;
    return "the end scene ended" + at(w_.timeMs) + ", with " + std::to_string(held) + (held == 1 ? " living spawn" : " living spawns") +
           " still held";
}

std::string Playthrough::stillGoing() const {
    const std::string ticks = std::to_string(opt_.maxTicks) + " ticks";
    if (h_.scenesRunning()) return "the scenes did not come to an end within " + ticks + "; still running: " + h_.runningScenes();
    const MissionSim& m = w_.mission;
    if (m.outcome) return outcomeText(*m.outcome) + at(w_.mission.endedMs) + ", and no answer to it came within " + ticks;
    if (m.active()) return "the mission was still running" + at(w_.timeMs) + ", after " + ticks;
    return "the play was still going" + at(w_.timeMs) + ", after " + ticks;
}

}  // namespace

PlayResult play(StagePtr stage, const PlayOptions& opt, const LineSink& out) { return Playthrough(std::move(stage), opt, out).run(); }

}  // namespace ss
