/*
 * Drives stage instances through their entry points and writes each call and its result to the
 * host's trace. One set of helpers does this for a single instance and for a batch whose updates
 * run together. A tick goes from the host's begin step through Update to the host's end step; an
 * outcome that is then due goes to MissionProcess. Events check for a due outcome too, but without
 * a scene step.
 */
#include "sim/session.hpp"

namespace ss {
namespace {

// The origin set here prefixes the host operations traced while the entry point runs, so this must
// come before the call.
void entered(SimHost& host, std::string_view name, const std::string& args) {
    host.traceLine(std::string(name) + "(" + args + ")");
    host.setOrigin(name);
}

// A result of 0 is traced as "Update = 0", a missing one as "Update = none".
void returned(SimHost& host, std::string_view name, const EntryResult& r) {
    host.traceLine(std::string(name) + " = " + (r ? std::to_string(*r) : std::string("none")));
}

std::string numberText(double v) {
    std::string a;
    appendNumber(a, v);
    return a;
}

void start(SimHost& host, Instance& inst, double num) {
    // Stored before Load, because the host quotes the day code when it notes a map chosen by day.
    host.world().dayCode = num;
    Host h = host.host();
    const std::string a = numberText(num);
    entered(host, "Load", a);
    returned(host, "Load", inst.Load(h, num));
    entered(host, "Load2", a);
    returned(host, "Load2", inst.Load2(h, num));
}

void mission(SimHost& host, Instance& inst, std::int64_t outcome) {
    if (!inst.hasMissionProcess()) throw SimError("stage " + inst.def().name + " has no MissionProcess");
    // Whoever reports the end, the host counts the mission as ended with it.
    MissionSim& m = host.world().mission;
    host.missionEnded(static_cast<int>(outcome));
    // Counted before MissionProcess runs, so scenes it starts are not included. A differing
    // outcome, reported after the mission already ended, leaves the count alone.
    if (m.active() && m.outcome == outcome) m.scenesBeforeOutcome = host.world().scenesStarted;
    Host h = host.host();
    std::string a;
    appendInt(a, outcome);
    entered(host, "MissionProcess", a);
    returned(host, "MissionProcess", inst.MissionProcess(h, outcome));
}

// The mission's outcome, once the host judges it ended, right after the entry point that ended it.
void reportOutcome(SimHost& host, Instance& inst) {
    // Only stages with a MissionProcess set up a mission.
    if (!inst.hasMissionProcess()) return;
    // dueOutcome records the outcome as it returns it, so later checks find nothing and
    // MissionProcess isn't called twice for one judged end.
    if (auto o = host.dueOutcome()) mission(host, inst, *o);
}

// All four values share a type, so a swap compiles silently; EventCmd lists parm1 before who.
void event(SimHost& host, Instance& inst, std::int64_t code, std::int64_t who, std::int64_t parm1, std::int64_t parm2) {
    Host h = host.host();
    std::string a;
    appendInt(a, code);
    for (auto v : {who, parm1, parm2}) {
        a += ", ";
        appendInt(a, v);
    }
    // Marked dead before EventCall, so the tally in reportOutcome includes this spawn.
    if (code == SC_EVENT_MON_DIE) host.spawnDied(parm1);
    entered(host, "EventCall", a);
    returned(host, "EventCall", inst.EventCall(h, code, who, parm1, parm2));
    reportOutcome(host, inst);
}

// The rest of a tick once Update returned: its trace line, the scene step, mission and
// countdowns, and the outcome the tick brought the stage.
void endTick(SimHost& host, Instance& inst, double ms, const EntryResult& r) {
    returned(host, "Update", r);
    host.endTick(ms);
    if (const auto outcome = host.takeMissionOutcome()) mission(host, inst, *outcome);
    else reportOutcome(host, inst);
}

}  // namespace

// The ss:: is needed: inside the class, the member's name hides the free function.
void Session::start(double num) { ss::start(host_, instance_, num); }

void Session::tick(double ms) {
    Host h = host_.host();
    host_.beginTick(ms);
    entered(host_, "Update", numberText(ms));
    endTick(host_, instance_, ms, instance_.Update(h, ms));
}

void Session::event(std::int64_t code, std::int64_t who, std::int64_t parm1, std::int64_t parm2) {
    ss::event(host_, instance_, code, who, parm1, parm2);
}

void Session::mission(std::int64_t outcome) { ss::mission(host_, instance_, outcome); }

SessionRun::SessionRun(const StagePtr& stage, std::size_t count) : results_(count, EntryResult::none()) {
    hosts_.reserve(count);
    views_.reserve(count);
    instances_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Index i means the same instance in all four vectors. Hosts are held by pointer, so they
        // stay put if the vector moves.
        hosts_.push_back(std::make_unique<SimHost>(stage));
        views_.push_back(hosts_.back()->host());
        instances_.emplace_back(stage);
    }
}

void SessionRun::start(std::size_t i, double num) { ss::start(*hosts_[i], instances_[i], num); }

void SessionRun::tick(double ms) {
    const std::string a = numberText(ms);
    for (auto& h : hosts_) {
        h->beginTick(ms);
        entered(*h, "Update", a);
    }
    // Updates all instances in one call, so each host must have begun its tick and set its origin
    // already.
    updateRun(instances_, views_, ms, results_);
    for (std::size_t i = 0; i < size(); ++i) endTick(*hosts_[i], instances_[i], ms, results_[i]);
}

void SessionRun::event(std::size_t i, std::int64_t code, std::int64_t who, std::int64_t parm1, std::int64_t parm2) {
    ss::event(*hosts_[i], instances_[i], code, who, parm1, parm2);
}

}  // namespace ss
