#include "sim/session.hpp"

namespace ss {

void Session::entered(std::string_view name, const std::string& args) {
    host_.traceLine(std::string(name) + "(" + args + ")");
    host_.setOrigin(name);
}

void Session::returned(std::string_view name, const EntryResult& r) {
    host_.traceLine(std::string(name) + " = " + (r ? std::to_string(*r) : std::string("none")));
}

void Session::start(double num) {
    Host h = host_.host();
    std::string a;
    appendNumber(a, num);
    entered("Load", a);
    returned("Load", instance_.Load(h, num));
    entered("Load2", a);
    returned("Load2", instance_.Load2(h, num));
}

void Session::tick(double ms) {
    Host h = host_.host();
    std::string a;
    appendNumber(a, ms);
    host_.tick(ms, [&] {
        entered("Update", a);
        returned("Update", instance_.Update(h, ms));
    });
    if (const auto outcome = host_.takeMissionOutcome()) mission(*outcome);
}

void Session::event(std::int64_t code, std::int64_t who, std::int64_t parm1, std::int64_t parm2) {
    Host h = host_.host();
    std::string a;
    appendInt(a, code);
    for (auto v : {who, parm1, parm2}) {
        a += ", ";
        appendInt(a, v);
    }
    World& w = host_.world();
    if (code == SC_EVENT_MON_DIE && w.validSpawn(parm1)) w.spawns[static_cast<std::size_t>(parm1)].dead = true;
    entered("EventCall", a);
    returned("EventCall", instance_.EventCall(h, code, who, parm1, parm2));
}

void Session::mission(std::int64_t outcome) {
    if (!instance_.hasMissionProcess()) throw SimError("stage " + instance_.def().name + " has no MissionProcess");
    Host h = host_.host();
    std::string a;
    appendInt(a, outcome);
    entered("MissionProcess", a);
    returned("MissionProcess", instance_.MissionProcess(h, outcome));
}

}  // namespace ss
