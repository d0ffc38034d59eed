#pragma once
// Hosts that record nothing and answer every query with 0 (Script.CheckRect with -1): what a
// stage costs by itself, and how many calls it makes. Their operations are defined in their own
// translation unit, so the benchmark pays for every call as a stage on the game's host would.
#include <cstdint>

#include "host/contract.hpp"
#include "host/operation_list.hpp"

namespace ss {

#define SS_NULL_OP(iface, op, name, answer, params) answer name params override;

class NullHost final : public Script, public NPC, public Game {
public:
    Host host() { return Host{*this, *this, *this}; }

    SS_HOST_OPERATIONS(SS_NULL_OP)
};

// Answers as the null host does, and counts the calls made to it.
class CountingHost final : public Script, public NPC, public Game {
public:
    Host host() { return Host{*this, *this, *this}; }
    std::int64_t calls = 0;

    SS_HOST_OPERATIONS(SS_NULL_OP)
};

#undef SS_NULL_OP

}  // namespace ss
