#pragma once
// A stage definition (immutable, shared by every instance) and an instance (its definition plus a
// few bytes of state). The rules live in templates; a template reads its definition and keeps
// its state in the instance's inline buffer.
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
#include "datafile/diagnostic.hpp"
#include "datafile/keys.hpp"
#include "datafile/reader.hpp"

namespace ss {

class Template;

// Keys the loader itself reads from every stage file.
inline constexpr Key kTemplateKey{.name = "template", .type = KeyType::String,
                                  .meaning = "the rule template the stage is built to: one of the templates on this page"};
inline constexpr Key kScenesKey{.name = "scenes", .type = KeyType::Table,
                                .meaning = "scenes declared by form, one [scenes.<Name>] table each (see the scene forms)",
                                .presence = Presence::Optional, .absent = "only the stage's .scene files"};
inline constexpr Key kTimeAttackKey{.name = "time_attack", .type = KeyType::Integer,
                                    .meaning = "the boss time attack in ms: Script.SetDeathTimer(0, time_attack) as the last call of Load2",
                                    .lo = 1000, .hi = 3'600'000, .presence = Presence::Optional, .absent = "no time attack"};

// A scene a stage starts, with the key whose value names it (the template key where the
// template itself names the scene).
struct StartedScene {
    std::string name;
    std::string namedAt = "template";
};

struct StageDef {
    virtual ~StageDef() = default;

    std::string name;  // also its script directory
    std::string file;  // the stage file it was read from
    const Template* rules = nullptr;
    std::map<std::string, ScenePtr, std::less<>> scenes;
    // Another stage whose scenes these equal, value for value, where the data declares it; the
    // check compares the two and reports a difference at sameScenesAt.
    std::string sameScenesAs;
    Diagnostic sameScenesAt;
    // A stage of the same template whose shared values these must keep, where the data names
    // one; the check hands both to the template and reports at comparedAt.
    std::string comparedWith;
    Diagnostic comparedAt;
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

class Template {
public:
    virtual ~Template() = default;
    virtual std::string_view name() const = 0;

    // Every key its stage files may hold, each declared once; the loader refuses any other.
    virtual Keys keys() const = 0;
    // The deviations from the family's relations that a stage may name under `exceptions`.
    virtual std::span<const Named> exceptions() const { return {}; }

    // Builds the definition from the stage file's root table, recording every problem in the
    // reader; a definition read with problems is never used.
    virtual std::unique_ptr<StageDef> parse(const Reader& r) const = 0;
    // The scenes this stage starts; the loader makes sure each exists.
    virtual std::vector<StartedScene> startedScenes(const StageDef& def) const = 0;
    // Relations every stage of the template's family keeps; reported, not thrown.
    virtual void check(const Reader& r, const StageDef& def, Problems& out) const = 0;
    // Relations between a stage and the one its data names in comparedWith, which the catalog
    // has loaded with the same template.
    virtual void compare(const StageDef&, const StageDef&, Problems&) const {}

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

// The rule templates stages may name. The loaders are handed one by whoever wires the program
// together, so this layer never reaches up for the templates themselves.
class TemplateRegistry {
public:
    explicit TemplateRegistry(std::vector<const Template*> templates) : all_(std::move(templates)) {}

    const Template* find(std::string_view name) const {
        for (const Template* t : all_)
            if (t->name() == name) return t;
        return nullptr;
    }
    const std::vector<const Template*>& all() const { return all_; }

private:
    std::vector<const Template*> all_;
};

// Binds a template's rules to the untyped interface. `Rules` names its definition and state types
// (`Def`, derived from StageDef, and `State`) and has the interface's hooks under the same names,
// taking its own types: name, keys, parse, startedScenes, check, Load, Load2, Update, EventCall
// and, where its stages may name deviations, exceptions, and where they may name a stage they
// are like, compare; a mission template also MissionProcess.
template <class Rules>
class TemplateOf final : public Template {
    using Def = typename Rules::Def;
    using State = typename Rules::State;
    static_assert(std::is_base_of_v<StageDef, Def>);
    static_assert(kFitsInstance<State>);

public:
    std::string_view name() const override { return rules_.name(); }
    Keys keys() const override { return rules_.keys(); }
    std::span<const Named> exceptions() const override {
        if constexpr (requires { rules_.exceptions(); }) return rules_.exceptions();
        else return {};
    }
    std::unique_ptr<StageDef> parse(const Reader& r) const override { return rules_.parse(r); }
    std::vector<StartedScene> startedScenes(const StageDef& d) const override {
        auto named = rules_.startedScenes(def(d));
        if constexpr (std::is_same_v<decltype(named), std::vector<StartedScene>>) {
            return named;
        } else {
            std::vector<StartedScene> out;
            for (auto& n : named) out.push_back({std::move(n)});
            return out;
        }
    }
    void check(const Reader& r, const StageDef& d, Problems& out) const override { rules_.check(r, def(d), out); }
    void compare(const StageDef& d, const StageDef& other, Problems& out) const override {
        if constexpr (requires { rules_.compare(def(d), def(other), out); }) rules_.compare(def(d), def(other), out);
    }

    std::size_t stateBytes() const override { return sizeof(State); }
    void start(const StageDef&, InstanceState& s) const override { ::new (s.rules.data()) State{}; }
    EntryResult Load(const StageDef& d, InstanceState& s, Host& h, double num) const override {
        return rules_.Load(def(d), s.choice, state(s), h, num);
    }
    EntryResult Load2(const StageDef& d, InstanceState& s, Host& h, double num) const override {
        return rules_.Load2(def(d), s.choice, state(s), h, num);
    }
    EntryResult Update(const StageDef& d, InstanceState& s, Host& h, double dt) const override {
        return rules_.Update(def(d), s.choice, state(s), h, dt);
    }
    void UpdateRun(const StageDef& d, std::span<Instance> run, std::span<Host> hosts, double dt,
                   std::span<EntryResult> results) const override;
    EntryResult EventCall(const StageDef& d, InstanceState& s, Host& h, std::int64_t ev, std::int64_t who, std::int64_t p1,
                          std::int64_t p2) const override {
        return rules_.EventCall(def(d), s.choice, state(s), h, ev, who, p1, p2);
    }
    bool hasMissionProcess() const override { return kMission; }
    EntryResult MissionProcess(const StageDef& d, InstanceState& s, Host& h, std::int64_t outcome) const override {
        if constexpr (kMission) return rules_.MissionProcess(def(d), s.choice, state(s), h, outcome);
        else return 0;
    }

private:
    static const Def& def(const StageDef& d) { return static_cast<const Def&>(d); }
    static State& state(InstanceState& s) { return *std::launder(reinterpret_cast<State*>(s.rules.data())); }

    // Only the mission stages define MissionProcess.
    static constexpr bool kMission = requires(const Rules& r, const Def& d, const Choice& c, State& st, Host& h) {
        r.MissionProcess(d, c, st, h, std::int64_t{});
    };

    Rules rules_;
};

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

template <class Rules>
void TemplateOf<Rules>::UpdateRun(const StageDef& d, std::span<Instance> run, std::span<Host> hosts, double dt,
                                  std::span<EntryResult> results) const {
    const Def& typed = def(d);
    for (std::size_t i = 0; i < run.size(); ++i) {
        Instance& inst = run[i];
        Host& h = hosts[i];
        // An instance of another stage in the run still plays its own rules.
        if (inst.def_.get() != &d) [[unlikely]] {
            results[i] = inst.Update(h, dt);
            continue;
        }
        results[i] = rules_.Update(typed, inst.state_.choice, state(inst.state_), h, dt);
    }
}

}  // namespace ss
