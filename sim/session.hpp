#pragma once
// Stage instances driven by our host: entry points are called and traced, with the host's scene
// steps between them. A Session is one instance; a SessionRun is several of one stage, side by
// side, whose ticks run every instance's Update through one call.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "sim/sim_host.hpp"
#include "stage/stage.hpp"

namespace ss {

class Session {
public:
    explicit Session(StagePtr stage) : host_(stage), instance_(std::move(stage)) {}

    SimHost& host() { return host_; }
    World& world() { return host_.world(); }
    const StageDef& stage() const { return instance_.def(); }
    Instance& instance() { return instance_; }

    // Load(num) then Load2(num).
    void start(double num);
    // Update(ms), then one scene step.
    void tick(double ms);
    void event(std::int64_t code, std::int64_t who, std::int64_t parm1, std::int64_t parm2);
    void mission(std::int64_t outcome);

private:
    SimHost host_;
    Instance instance_;
};

class SessionRun {
public:
    SessionRun(const StagePtr& stage, std::size_t count);

    std::size_t size() const { return instances_.size(); }
    SimHost& host(std::size_t i) { return *hosts_[i]; }
    Instance& instance(std::size_t i) { return instances_[i]; }

    // Session i's Load(num) then Load2(num).
    void start(std::size_t i, double num);
    // Every session's tick, as Session::tick would run it, with one Update call for them all.
    void tick(double ms);
    void event(std::size_t i, std::int64_t code, std::int64_t who, std::int64_t parm1, std::int64_t parm2);

private:
    // Hosts stay where they are, since scenes they run point back at them.
    std::vector<std::unique_ptr<SimHost>> hosts_;
    std::vector<Host> views_;
    std::vector<Instance> instances_;
    std::vector<EntryResult> results_;
};

}  // namespace ss
