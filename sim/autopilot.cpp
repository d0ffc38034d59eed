#include "sim/autopilot.hpp"

#include <algorithm>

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

// Where a mission sends the players next: the next star stone, else into the goal the stage
// last asked about, else nowhere.
Pos missionTarget(const World& w) {
    for (const StoneSim& st : w.stones)
        if (!st.collected) return st.pos;
    if (w.askedRect) return {(w.askedRect->x1 + w.askedRect->x2) / 2, (w.askedRect->y1 + w.askedRect->y2) / 2};
    return w.players;
}

std::string timeOutSummary(const World& w, bool reached) {
    int held = 0;
    for (const SpawnSim& sp : w.spawns) held += sp.held ? 1 : 0;
    return std::string(reached ? "reached its time-out end" : "did not reach its time-out end") + ": outcome " +
           std::to_string(*w.mission.outcome) + ", then " +
           (w.warpOuts ? "the players taken out " + std::to_string(w.warpOuts) + " time(s)"
                       : "the end scene ran with " + std::to_string(held) + " spawns still held") +
           ", at " + timeText(w.timeMs);
}

}  // namespace

PlayResult play(StagePtr stage, const PlayOptions& opt, const LineSink& out) {
    Session s(std::move(stage));
    SimHost& h = s.host();
    World& w = s.world();
    h.answers().canDoStory = opt.story;
    // Consecutive kills read as one timeline line.
    std::string killStart;
    int killFirst = 0, killLast = 0, killRun = 0;
    auto flushKills = [&] {
        if (killRun == 0) return;
        std::string who = killRun == 1 ? "spawn " + std::to_string(killFirst)
                                       : "spawns " + std::to_string(killFirst) + ".." + std::to_string(killLast);
        out(killStart + ": " + who + " killed" + (killRun > 1 ? " (" + std::to_string(killRun) + " kills)" : ""));
        killRun = 0;
    };
    if (opt.trace) {
        h.setTrace(out);
    } else {
        h.setTimeline([&](const std::string& line) {
            flushKills();
            out(timeText(w.timeMs) + ": " + line);
        });
    }

    // How the playthrough ended, at the tick it ended on.
    auto finish = [&](bool reached, std::string summary) { return PlayResult{reached, std::move(summary), w.ticks}; };
    s.start(opt.day);
    long long idle = 0;
    for (long long t = 0; t < opt.maxTicks; ++t) {
        s.tick(opt.tickMs);
        if (w.deathTimerExpired) {
            flushKills();
            return finish(false, "did not reach its end: the boss time attack ran out at " + timeText(w.timeMs));
        }
        const MissionSim& m = w.mission;
        if (m.outcome && (*m.outcome == MISSION_SUCCESS) == opt.timeOut) {
            flushKills();
            return finish(false, std::string("did not reach its ") +
                                     (opt.timeOut ? "time-out end: the mission was won" : "end: the mission was lost") + " at " +
                                     timeText(w.timeMs));
        }
        if (h.scenesRunning()) continue;
        if (m.outcome && opt.timeOut) {
            // Over when the stage's answer to the time-out has run: its scene, or the warp out.
            if (w.scenesStarted > m.scenesBeforeOutcome || w.warpOuts > 0) {
                flushKills();
                // The players are taken out once per time-out at most.
                const bool reached = w.warpOuts <= 1;
                return finish(reached, timeOutSummary(w, reached));
            }
            continue;
        }
        if (opt.timeOut && !m.active()) {
            return finish(false, "did not reach its time-out end: the stage runs no mission");
        }
        // A stage for play between players names no final boss, runs no mission and has no boss
        // to fight; a boss stage left without its final boss by its day code plays on, and stalls.
        if (!w.finalBoss && !m.active() && (w.spawns.empty() || s.instance().encounters().empty())) {
            if (w.ticks < 2) continue;
            return finish(true, std::string("reached its end: loaded and ticked without error (") +
                                    (w.spawns.empty() ? "no spawns" : "no final boss, no mission") + ")");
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
            if (!opt.trace) {
                if (killRun == 0) {
                    killStart = timeText(w.timeMs);
                    killFirst = victim;
                }
                killLast = victim;
                ++killRun;
            }
            s.event(SC_EVENT_MON_DIE, 0, victim, 0);
            if (victim == 0) {
                flushKills();
                return finish(true, std::string("reached its end: ") + (m.outcome == MISSION_SUCCESS ? "the mission was won, then " : "") +
                                        "the final boss (spawn 0) died at " + timeText(w.timeMs) + ", tick " + std::to_string(w.ticks));
            }
            continue;
        }
        if (m.active() && !m.outcome) {
            // A mission still running: waiting for its clock is not a stall.
            idle = 0;
            if (!opt.timeOut) {
                const Pos target = missionTarget(w);
                if (!(target == w.players)) {
                    w.players = target;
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
        if (++idle > kStallTicks) {
            flushKills();
            return finish(false, "did not reach its end: nothing happened for " + std::to_string(kStallTicks) + " ticks");
        }
    }
    flushKills();
    return finish(false, "did not reach its end within " + std::to_string(opt.maxTicks) + " ticks");
}

}  // namespace ss
