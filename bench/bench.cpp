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

// An instance of X_1027 (38 spawns) past Load2 and its arming tick: phase 1.
struct Armed {
    NullHost null;
    Host host = null.host();
    Instance inst{catalog().get("X_1027")};
    Armed() {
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
