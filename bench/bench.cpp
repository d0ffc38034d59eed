// The cost of stages by themselves, with a host that records nothing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bench/null_host.hpp"
#include "stage/catalog.hpp"
#include "templates/templates.hpp"

namespace {

using namespace ss;

Catalog& catalog() {
    static Catalog c(templateRegistry(), STAGESCRIPT_SOURCE_SCRIPTS);
    return c;
}

// Past Load2 and its arming tick: asking its rectangles or its goal on every tick.
void arm(Instance& inst, Host& host, double day) {
    inst.Load(host, day);
    inst.Load2(host, day);
    inst.Update(host, 16);
}

// An instance armed: X_1027 (38 spawns) in phase 1; a survivor mission asking its goal zone on
// every tick; the guild boss battle waiting for the players at its trigger.
struct Armed {
    NullHost null;
    Host host = null.host();
    Instance inst;
    explicit Armed(const char* stage) : inst(catalog().get(stage)) { arm(inst, host, 0); }
};

// Runs `tick` once an iteration and reports the time of one instance-tick, `count` of them an
// iteration.
template <class Tick>
void perInstanceTick(benchmark::State& state, std::size_t count, Tick&& tick) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) tick();
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    state.counters["ns_per_tick"] = spent.count() / (static_cast<double>(state.iterations()) * static_cast<double>(count));
}

void tickCase(benchmark::State& state, const char* stage) {
    Armed a(stage);
    for (auto _ : state) benchmark::DoNotOptimize(a.inst.Update(a.host, 16));
    state.counters["state_bytes"] = static_cast<double>(a.inst.def().rules->stateBytes());
}

void eventCase(benchmark::State& state, const char* stage, std::int64_t event, std::int64_t parm1) {
    Armed a(stage);
    for (auto _ : state) benchmark::DoNotOptimize(a.inst.EventCall(a.host, event, 0, parm1, 0));
}

void BM_Tick(benchmark::State& state) { tickCase(state, "X_1027"); }
BENCHMARK(BM_Tick);

// A counted death; the door opens once and the count then only grows.
void BM_Event(benchmark::State& state) { eventCase(state, "X_1027", SC_EVENT_MON_DIE, 5); }
BENCHMARK(BM_Event);

// The mission cases under the names of the tick and event cases they stand beside.
const bool kMissionCases = [] {
    benchmark::RegisterBenchmark("BM_Tick/X_3504", tickCase, "X_3504");
    benchmark::RegisterBenchmark("BM_Tick/X_700", tickCase, "X_700");
    // A survivor monster's death; in the guild boss battle the hunt flag, its most frequent
    // event, and the boss's death, which happens once and declares the win.
    benchmark::RegisterBenchmark("BM_Event/X_3504", eventCase, "X_3504", std::int64_t{SC_EVENT_MON_DIE}, std::int64_t{5});
    benchmark::RegisterBenchmark("BM_Event/X_700", eventCase, "X_700", std::int64_t{SC_EVENT_HUNT_FLAG}, std::int64_t{0});
    benchmark::RegisterBenchmark("BM_Event/X_700_boss_death", eventCase, "X_700", std::int64_t{SC_EVENT_MON_DIE}, std::int64_t{0});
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

// Live instances as a server keeps them: every stage of the catalog (so every template) played
// by as many parties, each stage's instances side by side and ticked through one call. Between
// ticks monsters die in random instances, one kill per party every two seconds at 30 ticks a
// second.
void BM_TickMany(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::vector<std::string> names = catalog().stageNames();
    NullHost null;
    Host host = null.host();
    std::vector<Instance> instances;
    instances.reserve(n);
    std::vector<std::size_t> runStart;
    for (std::size_t s = 0; s < names.size(); ++s) {
        const StagePtr def = catalog().get(names[s]);
        runStart.push_back(instances.size());
        for (std::size_t i = s; i < n; i += names.size()) {
            instances.emplace_back(def);
            arm(instances.back(), host, static_cast<double>(i % 7));
        }
    }
    runStart.push_back(instances.size());
    std::vector<Host> hosts(n, host);
    std::vector<EntryResult> results(n, EntryResult::none());

    struct Death {
        std::uint32_t instance;
        std::int32_t spawn;
    };
    std::mt19937 rng(7);
    std::vector<Death> deaths(1 << 16);
    for (Death& d : deaths)
        d = {static_cast<std::uint32_t>(rng() % n), static_cast<std::int32_t>(1 + rng() % 40)};
    const std::size_t deathsPerTick = std::max<std::size_t>(1, n / 60);
    std::size_t next = 0;

    const std::span<Instance> all(instances);
    perInstanceTick(state, n, [&] {
        for (std::size_t r = 0; r + 1 < runStart.size(); ++r) {
            const std::size_t from = runStart[r], count = runStart[r + 1] - from;
            updateRun(all.subspan(from, count), std::span(hosts).subspan(from, count), 16, std::span(results).subspan(from, count));
        }
        for (std::size_t k = 0; k < deathsPerTick; ++k) {
            const Death& d = deaths[next++ & (deaths.size() - 1)];
            benchmark::DoNotOptimize(instances[d.instance].EventCall(host, SC_EVENT_MON_DIE, 0, d.spawn, 0));
        }
        benchmark::ClobberMemory();
    });
    state.counters["bytes_per_instance"] = static_cast<double>(sizeof(Instance));
}
BENCHMARK(BM_TickMany)->Arg(1000)->Arg(100'000)->Arg(1'000'000);

// One stage's instances ticked through one call, each with its own host.
void BM_TickRun(benchmark::State& state) {
    constexpr std::size_t kRun = 64;
    NullHost null;
    Host host = null.host();
    std::vector<Instance> run(kRun, Instance(catalog().get("X_1027")));
    for (Instance& inst : run) arm(inst, host, 0);
    std::vector<Host> hosts(kRun, host);
    std::vector<EntryResult> results(kRun, EntryResult::none());
    perInstanceTick(state, kRun, [&] {
        updateRun(run, hosts, 16, results);
        benchmark::ClobberMemory();
    });
}
BENCHMARK(BM_TickRun);

// One armed instance of a template's first stage; host_calls counts what one of its ticks asks.
void tickPerTemplate(benchmark::State& state, const std::string& stage) {
    NullHost null;
    Host host = null.host();
    Instance inst(catalog().get(stage));
    arm(inst, host, 0);

    CountingHost counting;
    Host countingHost = counting.host();
    Instance counted = inst;
    constexpr int kCountedTicks = 1000;
    for (int t = 0; t < kCountedTicks; ++t) counted.Update(countingHost, 16);

    for (auto _ : state) benchmark::DoNotOptimize(inst.Update(host, 16));
    state.SetLabel(stage);
    state.counters["host_calls"] = static_cast<double>(counting.calls) / kCountedTicks;
}

// In the order the stages list their templates, as the catalog knows only what runs a stage.
const bool kPerTemplateRegistered = [] {
    std::set<const EntryPoints*> seen;
    for (const std::string& stage : catalog().stageNames()) {
        const EntryPoints* t = catalog().get(stage)->rules;
        if (seen.insert(t).second)
            benchmark::RegisterBenchmark(("BM_TickPerTemplate/" + std::string(t->name())).c_str(), tickPerTemplate, stage);
    }
    return true;
}();

void BM_CatalogLoad(benchmark::State& state) {
    std::size_t stages = 0;
    for (auto _ : state) {
        auto c = std::make_unique<Catalog>(templateRegistry(), STAGESCRIPT_SOURCE_SCRIPTS);
        Problems problems;
        const auto names = c->stageNames();
        c->checkAhead(names);
        for (const auto& n : names) c->check(n, problems);
        stages = names.size();
        benchmark::DoNotOptimize(problems);
        // Loading is what is measured, not letting go of the definitions.
        state.PauseTiming();
        c.reset();
        state.ResumeTiming();
    }
    state.counters["stages"] = static_cast<double>(stages);
}
// On several threads: the time is the wall clock's.
BENCHMARK(BM_CatalogLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
