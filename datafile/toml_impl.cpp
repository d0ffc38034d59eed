// The one translation unit that compiles the TOML library, instrumented like the rest of the code.
#define TOML_IMPLEMENTATION
#include "datafile/toml.hpp"

namespace ss {
void tomlInternalFault(const char* check) { throw TomlInternalFault(check); }
}  // namespace ss
