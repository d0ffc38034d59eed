// Instances ticked by the run make the calls that ticking them one by one makes, in the same
// order, on every stage of the catalog.
#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "support.hpp"
#include "templates/encounter_flow.hpp"

namespace ss::test {
namespace {

using Lines = std::vector<std::string>;

// Day codes for the sessions of a run, so that stages choosing their map by day play several.
constexpr double kDays[] = {0, 1, 2, 3, 4, 5, 6, 2.5};
constexpr int kTicks = 2500;

// What a party does between ticks once no scene runs: kills the first monster it can, or else
// walks to the first boss whose door stands open; `kill` sends the death to the stage.
void act(World& w, std::span<const Encounter> rows, const std::function<void(int)>& kill) {
    for (std::size_t i = 0; i < w.spawns.size(); ++i)
        if (!w.spawns[i].dead && !w.spawns[i].held) return kill(static_cast<int>(i));
    for (const Encounter& e : rows) {
        if (!w.validSpawn(e.spawn)) continue;
        const SpawnSim& s = w.spawns[static_cast<std::size_t>(e.spawn)];
        if (!s.held || s.dead || !w.isOpen(e.door)) continue;
        w.players = approachPoint(e, s.pos);
        return;
    }
}

// The first tick is empty, so the arming tick that needs time is played too.
double tickMs(int t) { return t == 0 ? 0 : 16; }

Lines playAlone(const StagePtr& stage, double day) {
    Lines lines;
    Session s(stage);
    s.host().setTrace([&](const std::string& l) { lines.push_back(l); });
    s.start(day);
    for (int t = 0; t < kTicks; ++t) {
        s.tick(tickMs(t));
        if (!s.host().scenesRunning())
            act(s.world(), s.instance().encounters(), [&](int spawn) { s.event(SC_EVENT_MON_DIE, 0, spawn, 0); });
    }
    return lines;
}

std::vector<Lines> playAsRun(const StagePtr& stage, std::size_t count) {
    std::vector<Lines> lines(count);
    SessionRun run(stage, count);
    for (std::size_t i = 0; i < count; ++i) {
        run.host(i).setTrace([&lines, i](const std::string& l) { lines[i].push_back(l); });
        run.start(i, kDays[i]);
    }
    for (int t = 0; t < kTicks; ++t) {
        run.tick(tickMs(t));
        for (std::size_t i = 0; i < count; ++i)
            if (!run.host(i).scenesRunning())
                act(run.host(i).world(), run.instance(i).encounters(), [&](int spawn) { run.event(i, SC_EVENT_MON_DIE, 0, spawn, 0); });
    }
    return lines;
}

TEST(Run, EveryStageTicksByTheRunAsOneByOne) {
    for (const std::string& name : catalog().stageNames()) {
        const StagePtr stage = catalog().get(name);
        const std::vector<Lines> run = playAsRun(stage, std::size(kDays));
        for (std::size_t i = 0; i < run.size(); ++i) {
            const Lines alone = playAlone(stage, kDays[i]);
            ASSERT_GT(alone.size(), 2u * kTicks) << name;
            EXPECT_EQ(run[i], alone) << name << " on day " << kDays[i];
        }
    }
}

// A caller that mixes stages in a run still gets each instance played by its own rules.
TEST(Run, AnInstanceOfAnotherStagePlaysItsOwnRules) {
    const std::vector<StagePtr> stages = {catalog().get("X_1027"), catalog().get("X_2003"), catalog().get("Vuzuz"), catalog().get("X_1027")};
    auto play = [&](bool byRun) {
        std::vector<Lines> lines(stages.size());
        std::vector<std::unique_ptr<SimHost>> hosts;
        std::vector<Host> views;
        std::vector<Instance> instances;
        for (std::size_t i = 0; i < stages.size(); ++i) {
            hosts.push_back(std::make_unique<SimHost>(stages[i]));
            hosts[i]->setTrace([&lines, i](const std::string& l) { lines[i].push_back(l); });
            hosts[i]->answers().checkRectAll = 1;
            views.push_back(hosts[i]->host());
            instances.emplace_back(stages[i]);
            instances[i].Load(views[i], 0);
            instances[i].Load2(views[i], 0);
        }
        std::vector<EntryResult> results(stages.size(), EntryResult::none());
        for (int t = 0; t < 3; ++t) {
            if (byRun) updateRun(instances, views, 16, results);
            else for (std::size_t i = 0; i < stages.size(); ++i) results[i] = instances[i].Update(views[i], 16);
            for (std::size_t i = 0; i < stages.size(); ++i) lines[i].push_back(std::to_string(*results[i]));
        }
        return lines;
    };
    EXPECT_EQ(play(true), play(false));
}

TEST(Run, RefusesTooFewHostsOrResults) {
    Instance inst(catalog().get("X_1027"));
    std::vector<Instance> run(2, inst);
    std::vector<EntryResult> results(2, EntryResult::none());
    std::vector<Host> none;
    EXPECT_THROW(updateRun(run, none, 16, results), std::invalid_argument);
}

}  // namespace
}  // namespace ss::test
