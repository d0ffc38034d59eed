#include "bench/null_host.hpp"

namespace ss {

// Every operation does nothing; one that answers returns 0.
#define SS_NULL_OP(iface, op, name, answer, params) \
    answer NullHost::name params { return answer(); }
SS_HOST_OPERATIONS(SS_NULL_OP)
#undef SS_NULL_OP

}  // namespace ss
