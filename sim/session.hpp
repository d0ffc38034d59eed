#pragma once
// One stage instance driven by our host: entry points are called and traced one at a time,
// with the host's scene steps between them.
#include <cstdint>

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
    void entered(std::string_view name, const std::string& args);
    void returned(std::string_view name, const EntryResult& r);

    SimHost host_;
    Instance instance_;
};

}  // namespace ss
