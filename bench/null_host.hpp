#pragma once
// A host that records nothing and answers every query with 0: what a stage costs by itself.
// Its operations are defined in their own translation unit, so the benchmark pays for every
// call as a stage on the game's host would.
#include "host/contract.hpp"
#include "host/operation_list.hpp"

namespace ss {

class NullHost final : public Script, public NPC, public Game {
public:
    Host host() { return Host{*this, *this, *this}; }

#define SS_NULL_OP(iface, op, name, answer, params) answer name params override;
    SS_HOST_OPERATIONS(SS_NULL_OP)
#undef SS_NULL_OP
};

}  // namespace ss
