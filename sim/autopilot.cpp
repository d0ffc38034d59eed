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

    PlayResult r;
    s.start(opt.day);
    long long idle = 0;
    for (long long t = 0; t < opt.maxTicks; ++t) {
        s.tick(opt.tickMs);
        if (w.deathTimerExpired) {
            flushKills();
            r.ticks = w.ticks;
            r.summary = "did not reach its end: the boss time attack ran out at " + timeText(w.timeMs);
            return r;
        }
        if (h.scenesRunning()) continue;
        int victim = -1;
        for (std::size_t i = 0; i < w.spawns.size(); ++i)
            if (!w.spawns[i].dead && !w.spawns[i].held) { victim = static_cast<int>(i); break; }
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
                r.reachedEnd = true;
                r.ticks = w.ticks;
                r.summary = "reached its end: the final boss (spawn 0) died at " + timeText(w.timeMs) + ", tick " + std::to_string(w.ticks);
                return r;
            }
            continue;
        }
        if (w.spawns.empty() && w.ticks >= 2) {
            r.reachedEnd = true;
            r.ticks = w.ticks;
            r.summary = "reached its end: loaded and ticked without error (no spawns)";
            return r;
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
            r.ticks = w.ticks;
            r.summary = "did not reach its end: nothing happened for " + std::to_string(kStallTicks) + " ticks";
            return r;
        }
    }
    flushKills();
    r.ticks = w.ticks;
    r.summary = "did not reach its end within " + std::to_string(opt.maxTicks) + " ticks";
    return r;
}

}  // namespace ss
