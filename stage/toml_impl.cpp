// The one translation unit that compiles the TOML library, instrumented like the rest of the code.
#define TOML_IMPLEMENTATION
#include <toml++/toml.h>
