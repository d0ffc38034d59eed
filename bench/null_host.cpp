#include "bench/null_host.hpp"

namespace ss {

// Every operation does nothing; one that answers returns 0.
#define SS_NULL_OP(iface, op, name, answer, params) \
    answer NullHost::name params { return answer(); }
SS_HOST_OPERATIONS(SS_NULL_OP)
#undef SS_NULL_OP

#define SS_COUNTING_OP(iface, op, name, answer, params) \
    answer CountingHost::name params {                  \
        ++calls;                                        \
        return answer();                                \
    }
SS_HOST_OPERATIONS(SS_COUNTING_OP)
#undef SS_COUNTING_OP

}  // namespace ss
