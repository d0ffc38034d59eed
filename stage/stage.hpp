#pragma once
// A stage definition (immutable, shared by every instance), an instance (its definition plus a
// few bytes of state), and what a tick or an event calls of the template that runs them. The rules
// live in templates; a template reads its definition and keeps its state in the instance's inline
// buffer. What a template reads and checks when a stage loads is stage/template.hpp's.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "host/contract.hpp"
#include "scene/scene.hpp"
#include "stage/encounter.hpp"
#include "stage/selection.hpp"

namespace ss {

class EntryPoints;

struct StageDef {
    virtual ~StageDef() = default;

    std::string name;  // also its script directory
    std::string file;  // the stage file it was read from
    // The template that runs it.
    const EntryPoints* rules = nullptr;
    std::map<std::string, ScenePtr, std::less<>> scenes;
    // The stage-level layer: which map variant and monster set an instance plays, chosen in Load;
    // the bosses of each map variant, in rows the derived definition holds; the boss time attack
    // Load2 arms last, where the stage has one.
    Selection maps;
    Selection sets;
    std::vector<std::span<const Encounter>> encounters;
    std::optional<int> timeAttackMs;

    const Scene* scene(std::string_view sceneName) const {
        auto it = scenes.find(sceneName);
        return it == scenes.end() ? nullptr : it->second.get();
    }
};

using StagePtr = std::shared_ptr<const StageDef>;

// An instance is one cache line: the definition's shared pointer, then the state and the
// choice. Every template's state fits in what is left and needs no more than this alignment.
inline constexpr std::size_t kInstanceBytes = 64;
inline constexpr std::size_t kStateAlign = alignof(double);
inline constexpr std::size_t kMaxStateBytes = kInstanceBytes - sizeof(std::shared_ptr<const StageDef>) - sizeof(Choice);

// What an instance keeps of its own: the template's state and the stage-level choice made in
// Load. Entry points are handed the two as one, so a tick or an event takes no extra argument.
struct InstanceState {
    alignas(kStateAlign) std::array<std::byte, kMaxStateBytes> rules{};
    Choice choice;
};

// A template's state fits an instance: the state of each template is asserted with it.
template <class State>
inline constexpr bool kFitsInstance =
    std::is_trivially_copyable_v<State> && sizeof(State) <= kMaxStateBytes && alignof(State) <= kStateAlign;

class Instance;

// What a running instance calls of its template: its state's start and the entry points. Every
// template is one of these (stage/template.hpp adds what reads and checks its stages).
class EntryPoints {
public:
    virtual ~EntryPoints() = default;
    virtual std::string_view name() const = 0;

    virtual std::size_t stateBytes() const = 0;
    // The top level: every state variable gets its initial value.
    virtual void start(const StageDef& def, InstanceState& state) const = 0;
    virtual EntryResult Load(const StageDef& def, InstanceState& state, Host& host, double num) const = 0;
    virtual EntryResult Load2(const StageDef& def, InstanceState& state, Host& host, double num) const = 0;
    virtual EntryResult Update(const StageDef& def, InstanceState& state, Host& host, double timeDelta) const = 0;
    // Update on each instance of a run of one stage's instances, in order, each with its own host:
    // the calls of Update one instance after the other, through one call.
    virtual void UpdateRun(const StageDef& def, std::span<Instance> run, std::span<Host> hosts, double timeDelta,
                           std::span<EntryResult> results) const = 0;
    virtual EntryResult EventCall(const StageDef& def, InstanceState& state, Host& host, std::int64_t event, std::int64_t who,
                                  std::int64_t parm1, std::int64_t parm2) const = 0;
    virtual bool hasMissionProcess() const { return false; }
    virtual EntryResult MissionProcess(const StageDef&, InstanceState&, Host&, std::int64_t) const { return 0; }
};

// Binds a rules class to the interfaces (stage/template.hpp); its UpdateRun reaches into the
// instances of a run.
template <class Rules>
class TemplateOf;

// One running copy of a stage: the shared definition, and what the stage-level selection chose
// in Load with the template's state. An entry point costs one indirect call, through the rules
// the definition names.
class Instance {
public:
    explicit Instance(StagePtr def) : def_(std::move(def)) { def_->rules->start(*def_, state_); }

    EntryResult Load(Host& h, double num) {
        int drawn = 0;
        state_.choice.map = static_cast<std::int8_t>(choose(def_->maps, h.script, num, &drawn));
        state_.choice.drawnMap = drawn;
        state_.choice.set = static_cast<std::int8_t>(choose(def_->sets, h.script, num));
        return def_->rules->Load(*def_, state_, h, num);
    }
    EntryResult Load2(Host& h, double num) {
        const EntryResult r = def_->rules->Load2(*def_, state_, h, num);
        // The stage's time attack is armed last, whatever the template did before it.
        if (def_->timeAttackMs) h.script.SetDeathTimer(0, *def_->timeAttackMs);
        return r;
    }
    EntryResult Update(Host& h, double dt) { return def_->rules->Update(*def_, state_, h, dt); }
    EntryResult EventCall(Host& h, std::int64_t ev, std::int64_t who, std::int64_t p1, std::int64_t p2) {
        return def_->rules->EventCall(*def_, state_, h, ev, who, p1, p2);
    }
    bool hasMissionProcess() const { return def_->rules->hasMissionProcess(); }
    EntryResult MissionProcess(Host& h, std::int64_t outcome) { return def_->rules->MissionProcess(*def_, state_, h, outcome); }

    const StageDef& def() const { return *def_; }
    const Choice& choice() const { return state_.choice; }
    // The bosses of the chosen map, in arming order; none when the selection chose no map.
    std::span<const Encounter> encounters() const {
        const int map = state_.choice.map;
        if (map < 0 || static_cast<std::size_t>(map) >= def_->encounters.size()) return {};
        return def_->encounters[static_cast<std::size_t>(map)];
    }

private:
    template <class Rules>
    friend class TemplateOf;

    StagePtr def_;
    InstanceState state_;
};

static_assert(sizeof(Instance) <= kInstanceBytes);

// Update on every instance of `run`, which all play one stage, each with hosts[i]; results[i]
// receives what instance i returned.
inline void updateRun(std::span<Instance> run, std::span<Host> hosts, double timeDelta, std::span<EntryResult> results) {
    if (hosts.size() < run.size() || results.size() < run.size()) throw std::invalid_argument("updateRun: a host and a result for every instance");
    if (run.empty()) return;
    const StageDef& def = run.front().def();
    def.rules->UpdateRun(def, run, hosts, timeDelta, results);
}

}  // namespace ss
