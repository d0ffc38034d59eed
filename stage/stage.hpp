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
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "host/contract.hpp"
#include "scene/scene.hpp"
#include "datafile/diagnostic.hpp"
#include "datafile/reader.hpp"

namespace ss {

class Template;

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

    const Scene* scene(std::string_view sceneName) const {
        auto it = scenes.find(sceneName);
        return it == scenes.end() ? nullptr : it->second.get();
    }
};

using StagePtr = std::shared_ptr<const StageDef>;

// Instance state never outgrows this; templates assert it at compile time.
inline constexpr std::size_t kMaxStateBytes = 96;

class Template {
public:
    virtual ~Template() = default;
    virtual std::string_view name() const = 0;

    // Builds the definition from the stage file's root table; throws DataError.
    virtual std::unique_ptr<StageDef> parse(const Reader& r) const = 0;
    // The scenes this stage starts; the loader makes sure each exists.
    virtual std::vector<std::string> startedScenes(const StageDef& def) const = 0;
    // Relations every stage of the template's family keeps; reported, not thrown.
    virtual void check(const Reader& r, const StageDef& def, Problems& out) const = 0;

    virtual std::size_t stateBytes() const = 0;
    // The top level: every state variable gets its initial value.
    virtual void start(const StageDef& def, std::byte* state) const = 0;
    virtual EntryResult Load(const StageDef& def, std::byte* state, Host& host, double num) const = 0;
    virtual EntryResult Load2(const StageDef& def, std::byte* state, Host& host, double num) const = 0;
    virtual EntryResult Update(const StageDef& def, std::byte* state, Host& host, double timeDelta) const = 0;
    virtual EntryResult EventCall(const StageDef& def, std::byte* state, Host& host, std::int64_t event, std::int64_t who,
                                  std::int64_t parm1, std::int64_t parm2) const = 0;
    virtual bool hasMissionProcess() const { return false; }
    virtual EntryResult MissionProcess(const StageDef&, std::byte*, Host&, std::int64_t) const { return 0; }
    // The rectangle the stage, in its present state, waits for the players in before it starts
    // the boss scene of `spawn`, for a playthrough to walk into; nullopt where the boss spot will do.
    virtual std::optional<Rect> bossTrigger(const StageDef&, const std::byte*, int) const { return std::nullopt; }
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

// Binds a template's own definition and state types to the untyped interface.
template <class Derived, class Def, class State>
class TemplateOf : public Template {
    static_assert(std::is_trivially_copyable_v<State> && sizeof(State) <= kMaxStateBytes &&
                  alignof(State) <= alignof(std::max_align_t));

public:
    std::size_t stateBytes() const final { return sizeof(State); }
    void start(const StageDef&, std::byte* s) const final { ::new (s) State{}; }
    EntryResult Load(const StageDef& d, std::byte* s, Host& h, double num) const final {
        return self().load(def(d), state(s), h, num);
    }
    EntryResult Load2(const StageDef& d, std::byte* s, Host& h, double num) const final {
        return self().load2(def(d), state(s), h, num);
    }
    EntryResult Update(const StageDef& d, std::byte* s, Host& h, double dt) const final {
        return self().update(def(d), state(s), h, dt);
    }
    EntryResult EventCall(const StageDef& d, std::byte* s, Host& h, std::int64_t ev, std::int64_t who, std::int64_t p1,
                          std::int64_t p2) const final {
        return self().eventCall(def(d), state(s), h, ev, who, p1, p2);
    }
    std::vector<std::string> startedScenes(const StageDef& d) const final { return self().scenesOf(def(d)); }
    void check(const Reader& r, const StageDef& d, Problems& out) const final { self().checkDef(r, def(d), out); }

protected:
    static const Def& def(const StageDef& d) { return static_cast<const Def&>(d); }
    static State& state(std::byte* s) { return *std::launder(reinterpret_cast<State*>(s)); }

private:
    const Derived& self() const { return static_cast<const Derived&>(*this); }
};

// One running copy of a stage: the shared definition and state of its own. The definition's
// rules are looked up once, so an entry point costs one indirect call.
class Instance {
public:
    explicit Instance(StagePtr def) : def_(std::move(def)), raw_(def_.get()), rules_(raw_->rules) {
        rules_->start(*raw_, state_.data());
    }

    EntryResult Load(Host& h, double num) { return rules_->Load(*raw_, state_.data(), h, num); }
    EntryResult Load2(Host& h, double num) { return rules_->Load2(*raw_, state_.data(), h, num); }
    EntryResult Update(Host& h, double dt) { return rules_->Update(*raw_, state_.data(), h, dt); }
    EntryResult EventCall(Host& h, std::int64_t ev, std::int64_t who, std::int64_t p1, std::int64_t p2) {
        return rules_->EventCall(*raw_, state_.data(), h, ev, who, p1, p2);
    }
    bool hasMissionProcess() const { return rules_->hasMissionProcess(); }
    EntryResult MissionProcess(Host& h, std::int64_t outcome) { return rules_->MissionProcess(*raw_, state_.data(), h, outcome); }

    std::optional<Rect> bossTrigger(int spawn) const { return rules_->bossTrigger(*raw_, state_.data(), spawn); }

    const StageDef& def() const { return *raw_; }
    const std::byte* state() const { return state_.data(); }

private:
    StagePtr def_;
    const StageDef* raw_;
    const Template* rules_;
    alignas(std::max_align_t) std::array<std::byte, kMaxStateBytes> state_{};
};

}  // namespace ss
