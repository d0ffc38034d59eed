#pragma once
// A rule template as the loaders see it: what runs its stages (stage/stage.hpp), and what reads
// and checks them when they load. Only what loads includes this; a tick never needs it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "stage/stage.hpp"
#include "datafile/diagnostic.hpp"
#include "datafile/keys.hpp"
#include "datafile/reader.hpp"

namespace ss {

// Keys the loader itself reads from every stage file.
inline constexpr Key kTemplateKey{.name = "template", .type = KeyType::String,
                                  .meaning = "the rule template the stage is built to: one of the templates on this page"};
inline constexpr Key kScenesKey{.name = "scenes", .type = KeyType::Table,
                                .meaning = "scenes declared by form, one [scenes.<Name>] table each (see the scene forms)",
                                .presence = Presence::Optional, .absent = "only the stage's .scene files"};
inline constexpr Key kSameScenesAsKey{.name = "same_scenes_as", .type = KeyType::String,
                                      .meaning = "another stage whose scenes these equal, call for call; check compares the two",
                                      .presence = Presence::Optional, .absent = "the scenes are the stage's own"};
inline constexpr Key kLikeKey{.name = "like", .type = KeyType::String,
                              .meaning = "a sibling stage whose shared values this stage keeps; check has the template compare the two",
                              .presence = Presence::Optional, .absent = "no sibling is compared"};
inline constexpr Key kTimeAttackKey{.name = "time_attack", .type = KeyType::Integer,
                                    .meaning = "the boss time attack in ms: Script.SetDeathTimer(0, time_attack) as the last call of Load2",
                                    .lo = 1000, .hi = 3'600'000, .presence = Presence::Optional, .absent = "no time attack"};

// A stage another stage's data names for the check to compare it with, and where it names it;
// `stage` is empty where the data names none.
struct StageLink {
    std::string stage;
    Diagnostic at;
};

// What a stage's data names for the check alone, kept beside its definition: the stage whose
// scenes its own equal (same_scenes_as), and the stage whose shared values it keeps (like).
struct StageLinks {
    StageLink sameScenes;
    StageLink like;
};

// The link `key` gives in the stage file, where its template declares the key.
inline StageLink readLink(const Reader& r, Keys keys, const Key& key) {
    const toml::node* n = nullptr;
    for (const Key* k : keys)
        if (k == &key) n = r.find(r.root(), key);
    if (!n) return {};
    return {r.string(*n, key.name), r.at(n, "")};
}

// A scene a stage starts, with the key whose value names it (the template key where the
// template itself names the scene).
struct StartedScene {
    std::string name;
    std::string namedAt = "template";
};

// A family of a template's stages as the reference shows it: the bounds its relations hold it
// to, the exceptions its stages may name, the keys only its stages give, and what each of its
// relations holds.
struct FamilyText {
    struct Limit {
        std::string_view name;
        std::string value;
        std::string_view unit;
        std::string_view text;
    };
    std::string_view name;
    std::string_view meaning;
    std::vector<Limit> limits;
    std::vector<Named> exceptions;
    Keys keys;
    std::vector<std::string> relations;
};

// A rule template: what runs its stages, and what reads and checks them when they load.
class Template : public EntryPoints {
public:
    // Every key its stage files may hold, each declared once; the loader refuses any other.
    virtual Keys keys() const = 0;
    // Its families, in the order of the key that picks one.
    virtual std::vector<FamilyText> families() const = 0;

    // Builds the definition from the stage file's root table, recording every problem in the
    // reader; a definition read with problems is never used.
    virtual std::unique_ptr<StageDef> parse(const Reader& r) const = 0;
    // The scenes this stage starts; the loader makes sure each exists.
    virtual std::vector<StartedScene> startedScenes(const StageDef& def) const = 0;
    // Relations every stage of the template's family keeps; reported, not thrown.
    virtual void check(const Reader& r, const StageDef& def, Problems& out) const = 0;
    // The stages a definition this template read names for the check.
    virtual const StageLinks& links(const StageDef& def) const = 0;
    // Relations between a stage and the one it is like (links(def).like), which the catalog has
    // loaded with the same template.
    virtual void compare(const StageDef& def, const StageDef& other, Problems& out) const = 0;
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
    // The template that runs a definition, which is the one that read it.
    const Template* of(const StageDef& def) const {
        for (const Template* t : all_)
            if (t == def.rules) return t;
        return nullptr;
    }
    const std::vector<const Template*>& all() const { return all_; }

private:
    std::vector<const Template*> all_;
};

// What a rules class states of itself, in its one static member `kHead`: its definition and state
// types, its name, its key table and its families. A family (`FamilyType`) checks a definition
// with check(r, def, out), describes itself with text(), and may compare a stage with the one it
// is like through its `compare` hook.
template <class DefType, class StateType, class FamilyType>
struct TemplateHead {
    using Def = DefType;
    using State = StateType;
    using Family = FamilyType;
    std::string_view name;
    Keys keys;
    std::span<const FamilyType* const> families;
};

// Binds a template's rules to the untyped interfaces. `Rules` states its head in `kHead` (a
// TemplateHead: `Def`, derived from StageDef, `State` and its families) and has the interfaces'
// hooks under the same names, taking its own types: parse, startedScenes, Load, Load2, Update,
// EventCall, and where it has more than one family familyOf(def); a mission template also
// MissionProcess. Its parse fills the definition made here from the stage file's root table; its
// stages are checked by their family's relations.
template <class Rules>
class TemplateOf final : public Template {
    using Head = std::remove_cvref_t<decltype(Rules::kHead)>;
    using Def = typename Head::Def;
    using State = typename Head::State;
    using Family = typename Head::Family;
    static_assert(std::is_base_of_v<StageDef, Def>);
    static_assert(kFitsInstance<State>);

public:
    std::string_view name() const override { return Rules::kHead.name; }
    Keys keys() const override { return Rules::kHead.keys; }
    std::vector<FamilyText> families() const override {
        std::vector<FamilyText> out;
        for (const auto* f : Rules::kHead.families) out.push_back(f->text());
        return out;
    }
    std::unique_ptr<StageDef> parse(const Reader& r) const override {
        auto d = std::make_unique<Linked>();
        rules_.parse(r, r.root(), d.get());
        d->links = {readLink(r, Rules::kHead.keys, kSameScenesAsKey), readLink(r, Rules::kHead.keys, kLikeKey)};
        return d;
    }
    const StageLinks& links(const StageDef& d) const override { return static_cast<const Linked&>(d).links; }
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
    void check(const Reader& r, const StageDef& d, Problems& out) const override { familyOf(def(d)).check(r, def(d), out); }
    // Only a family with a `compare` hook has stages that name one they are like, of their own family.
    void compare(const StageDef& d, const StageDef& other, Problems& out) const override {
        const Family& mine = familyOf(def(d));
        const Family& theirs = familyOf(def(other));
        const StageLink& like = links(d).like;
        if (&mine != &theirs) {
            Diagnostic p = like.at;
            p.message = "like must name a stage of the " + std::string(mine.row.name) + " family: " + other.name + " is of the " +
                        std::string(theirs.row.name) + " family";
            out.push_back(std::move(p));
        } else if (mine.compare) {
            mine.compare(def(d), def(other), like, out);
        }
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
    // The definition as this template reads it: what runs, and what only the check reads beside it.
    struct Linked final : Def {
        StageLinks links;
    };

    static const Def& def(const StageDef& d) { return static_cast<const Def&>(d); }
    const Family& familyOf(const Def& d) const {
        if constexpr (requires { rules_.familyOf(d); }) return rules_.familyOf(d);
        else return *Rules::kHead.families.front();
    }
    static State& state(InstanceState& s) { return *std::launder(reinterpret_cast<State*>(s.rules.data())); }

    // Only the mission stages define MissionProcess.
    static constexpr bool kMission = requires(const Rules& r, const Def& d, const Choice& c, State& st, Host& h) {
        r.MissionProcess(d, c, st, h, std::int64_t{});
    };

    Rules rules_;
};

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
