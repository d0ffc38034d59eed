#pragma once
// The TOML library, included only through this header. Its internal checks assume well-formed
// input: with NDEBUG they become optimiser assumptions, and malformed input then has undefined
// behaviour. Here every such check throws instead, in every build, and the loader reports it as
// a data error.
#include <stdexcept>

namespace ss {
struct TomlInternalFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};
[[noreturn]] void tomlInternalFault(const char* check);
}  // namespace ss

#ifdef NDEBUG
#define SS_TOML_HAD_NDEBUG
#undef NDEBUG
#endif
#undef TOML_ASSERT
#define TOML_ASSERT(expr) ((expr) ? static_cast<void>(0) : ::ss::tomlInternalFault(#expr))
#include <toml++/toml.h>
#ifdef SS_TOML_HAD_NDEBUG
#define NDEBUG
#undef SS_TOML_HAD_NDEBUG
#endif
