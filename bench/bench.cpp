// The cost of a stage by itself, with a host that records nothing.
#include <benchmark/benchmark.h>

#include "bench/null_host.hpp"
#include "stage/catalog.hpp"
#include "templates/templates.hpp"

namespace {

using namespace ss;

Catalog& catalog() {
    static Catalog c(templateRegistry(), STAGESCRIPT_SOURCE_SCRIPTS);
    return c;
}

// An instance past Load2 and its arming tick: X_1027 (38 spawns) in phase 1; a survivor mission
// asking its goal zone on every tick; the guild boss battle waiting for the players at its trigger.
struct Armed {
    NullHost null;
    Host host = null.host();
    Instance inst;
    explicit Armed(const char* stage = "X_1027") : inst(catalog().get(stage)) {
        inst.Load(host, 0);
        inst.Load2(host, 0);
        inst.Update(host, 16);
    }
};

void BM_Tick(benchmark::State& state) {
    Armed a;
    for (auto _ : state) benchmark::DoNotOptimize(a.inst.Update(a.host, 16));
    state.counters["state_bytes"] = static_cast<double>(a.inst.def().rules->stateBytes());
}
BENCHMARK(BM_Tick);

void BM_Event(benchmark::State& state) {
    Armed a;
    // A counted death; the door opens once and the count then only grows.
    for (auto _ : state) benchmark::DoNotOptimize(a.inst.EventCall(a.host, SC_EVENT_MON_DIE, 0, 5, 0));
}
BENCHMARK(BM_Event);

void missionTick(benchmark::State& state, const char* stage) {
    Armed a(stage);
    for (auto _ : state) benchmark::DoNotOptimize(a.inst.Update(a.host, 16));
    state.counters["state_bytes"] = static_cast<double>(a.inst.def().rules->stateBytes());
}

void missionEvent(benchmark::State& state, const char* stage, std::int64_t event, std::int64_t parm1) {
    Armed a(stage);
    for (auto _ : state) benchmark::DoNotOptimize(a.inst.EventCall(a.host, event, 0, parm1, 0));
}

// The mission cases under the names of the tick and event cases they stand beside.
const bool kMissionCases = [] {
    benchmark::RegisterBenchmark("BM_Tick/X_3504", missionTick, "X_3504");
    benchmark::RegisterBenchmark("BM_Tick/X_700", missionTick, "X_700");
    // A survivor monster's death; in the guild boss battle the hunt flag, its most frequent
    // event, and the boss's death, which happens once and declares the win.
    benchmark::RegisterBenchmark("BM_Event/X_3504", missionEvent, "X_3504", std::int64_t{SC_EVENT_MON_DIE}, std::int64_t{5});
    benchmark::RegisterBenchmark("BM_Event/X_700", missionEvent, "X_700", std::int64_t{SC_EVENT_HUNT_FLAG}, std::int64_t{0});
    benchmark::RegisterBenchmark("BM_Event/X_700_boss_death", missionEvent, "X_700", std::int64_t{SC_EVENT_MON_DIE}, std::int64_t{0});
    return true;
}();

void BM_InstanceStart(benchmark::State& state) {
    NullHost null;
    Host host = null.host();
    StagePtr def = catalog().get("X_1027");
    for (auto _ : state) {
        Instance inst(def);
        inst.Load(host, 0);
        inst.Load2(host, 0);
        benchmark::DoNotOptimize(inst);
    }
    state.counters["state_bytes"] = static_cast<double>(def->rules->stateBytes());
}
BENCHMARK(BM_InstanceStart);

void BM_CatalogLoad(benchmark::State& state) {
    std::size_t stages = 0;
    for (auto _ : state) {
        Catalog c(templateRegistry(), STAGESCRIPT_SOURCE_SCRIPTS);
        Problems problems;
        const auto names = c.stageNames();
        for (const auto& n : names) c.check(n, problems);
        stages = names.size();
        benchmark::DoNotOptimize(problems);
    }
    state.counters["stages"] = static_cast<double>(stages);
}
BENCHMARK(BM_CatalogLoad)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
