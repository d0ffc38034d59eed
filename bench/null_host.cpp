#include "bench/null_host.hpp"
#include "host/operations.hpp"

namespace ss {

namespace {
// Script.CheckRect finds nobody inside (-1), so a goal test asks on every tick.
template <Op O, class R>
R nullAnswer() {
    if constexpr (O == Op::CheckRect) return -1;
    else return R();
}
}  // namespace

// Every operation does nothing; one that answers returns 0, Script.CheckRect -1.
#define SS_NULL_OP(iface, op, name, answer, params) \
    answer NullHost::name params { return nullAnswer<Op::op, answer>(); }
SS_HOST_OPERATIONS(SS_NULL_OP)
#undef SS_NULL_OP

#define SS_COUNTING_OP(iface, op, name, answer, params) \
    answer CountingHost::name params {                  \
        ++calls;                                        \
        return nullAnswer<Op::op, answer>();            \
    }
SS_HOST_OPERATIONS(SS_COUNTING_OP)
#undef SS_COUNTING_OP

}  // namespace ss
