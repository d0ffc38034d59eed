#include "sim/autopilot.hpp"

#include <algorithm>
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
        case kMissionFailed: return "the mission failed";
        default: return "the mission ended with outcome " + std::to_string(outcome);
    }
}

std::string timesText(int n) { return n == 1 ? std::string("once") : std::to_string(n) + " times"; }

// What came after the time-out: the players taken out, or the end scene with the spawns it left
// held (the dead ones, which an end scene may hold again, not counted).
std::string afterTimeOut(const World& w) {
    if (w.warpOuts) return "the players were taken out " + timesText(w.warpOuts);
    int held = 0;
    for (const SpawnSim& sp : w.spawns) held += sp.held && !sp.dead ? 1 : 0;
    return "the end scene ran with " + std::to_string(held) + (held == 1 ? " living spawn" : " living spawns") + " still held";
}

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

}  // namespace

PlayResult play(StagePtr stage, const PlayOptions& opt, const LineSink& out) {
    Session s(std::move(stage));
    SimHost& h = s.host();
    World& w = s.world();
    h.answers().canDoStory = opt.story;
    h.answers().getRand = opt.rand;
    Timeline timeline(out, w);
    if (opt.trace) h.setTrace(out);
    else h.setNotes([&](const Note& n) { timeline.add(n); });

    const std::string_view end = opt.timeOut ? "time-out end" : "end";
    // What the selection chose no option by, worked out once Load has chosen.
    std::string unchosen;
    // How the playthrough ended, at the tick it ended on. A stage left without its map or its
    // monster set reached no end, whatever the play came to.
    auto finish = [&](bool reached, std::string detail) {
        timeline.flush();
        if (!unchosen.empty()) {
            detail = reached ? unchosen : unchosen + "; " + detail;
            reached = false;
        }
        return PlayResult{reached, std::string(reached ? "reached its " : "did not reach its ") + std::string(end) + ": " + detail, w.ticks};
    };
    // When the mission's outcome came, for the result to tell what came first.
    std::optional<double> outcomeMs;
    auto seeOutcome = [&] {
        if (w.mission.outcome && !outcomeMs) outcomeMs = w.timeMs;
    };
    s.start(opt.day);
    unchosen = nothingChosen(s);
    long long idle = 0;
    for (long long t = 0; t < opt.maxTicks; ++t) {
        s.tick(opt.tickMs);
        seeOutcome();
        if (w.deathTimerExpired) return finish(false, "the boss time attack ran out at " + timeText(w.timeMs));
        const MissionSim& m = w.mission;
        if (m.outcome && (*m.outcome == MISSION_SUCCESS) == opt.timeOut)
            return finish(false, outcomeText(*m.outcome) + " at " + timeText(*outcomeMs));
        if (h.scenesRunning()) continue;
        if (m.outcome && opt.timeOut) {
            // Over when the stage's answer to the time-out has run: its scene, or the warp out.
            if (w.scenesStarted > m.scenesBeforeOutcome || w.warpOuts > 0) {
                // The players are taken out once per time-out at most.
                return finish(w.warpOuts <= 1, outcomeText(*m.outcome) + " at " + timeText(*outcomeMs) + ", then " + afterTimeOut(w) +
                                                   ", at " + timeText(w.timeMs));
            }
            continue;
        }
        if (opt.timeOut && !m.active()) return finish(false, "the stage runs no mission");
        // A stage for play between players names no final boss, runs no mission and has no boss
        // to fight; a boss stage left without its final boss by its day code plays on, and stalls.
        if (!w.finalBoss && !m.active() && (w.spawns.empty() || s.instance().encounters().empty())) {
            if (w.ticks < 2) continue;
            return finish(true, std::string("loaded and ticked without error (") + (w.spawns.empty() ? "no spawns" : "no final boss, no mission") +
                                    ")");
        }
        int victim = -1;
        for (std::size_t i = 0; i < w.spawns.size(); ++i) {
            const SpawnSim& sp = w.spawns[i];
            if (sp.dead || sp.held) continue;
            // Played for its time-out, the mission is never won and its boss never killed.
            if (opt.timeOut && m.active() && (i == 0 || h.deathWouldWin(static_cast<std::int64_t>(i)))) continue;
            victim = static_cast<int>(i);
            break;
        }
        if (victim >= 0) {
            idle = 0;
            if (!opt.trace) timeline.add(Note{"", "spawn", victim, "killed"});
            const bool wonBefore = m.outcome == MISSION_SUCCESS;
            s.event(SC_EVENT_MON_DIE, 0, victim, 0);
            seeOutcome();
            if (victim == 0) {
                const std::string died = "the final boss (spawn 0) died at " + timeText(w.timeMs) + ", tick " + std::to_string(w.ticks);
                if (wonBefore) return finish(true, "the mission was won at " + timeText(*outcomeMs) + ", then " + died);
                return finish(true, died + (m.outcome == MISSION_SUCCESS ? ", then the mission was won" : ""));
            }
            continue;
        }
        if (m.active() && !m.outcome) {
            // A mission still running: waiting for its clock is not a stall.
            idle = 0;
            if (!opt.timeOut) {
                const std::optional<Pos> target = h.missionAim();
                if (target && !(*target == w.players)) {
                    w.players = *target;
                    continue;
                }
            }
        }
        if (const Encounter* b = nextBoss(s.instance().encounters(), w)) {
            Pos target = w.spawns[static_cast<std::size_t>(b->spawn)].pos;
            if (b->approach == Approach::IntoTrigger) {
                const Rect& trig = b->trigger;
                target = {std::clamp(target.x, trig.x1, trig.x2), std::clamp(target.y, trig.y1, trig.y2)};
            }
            if (!(w.players == target)) {
                idle = 0;
                w.players = target;
                if (!opt.trace) h.note("players walk to spawn " + std::to_string(b->spawn) + " at (" + std::to_string(target.x) + ", " +
                                       std::to_string(target.y) + ")");
                continue;
            }
        }
        if (++idle > kStallTicks) return finish(false, "nothing happened for " + std::to_string(kStallTicks) + " ticks");
    }
    return finish(false, "still going after " + std::to_string(opt.maxTicks) + " ticks");
}

}  // namespace ss
