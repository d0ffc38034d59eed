#pragma once
// Which map variant and which monster set an instance plays: always the same, the one its day
// code names (modulo a count, or exactly), or the one the host's random number picks. Chosen
// once in Load and kept by the instance, so every later entry point plays the same choice.
#include <cstdint>
#include <vector>

#include "host/contract.hpp"

namespace ss {

// The answer for a day code or a random number that names no option: the stage then plays
// without that map or monster set.
inline constexpr int kNoChoice = -1;

struct Selection {
    enum class By : std::uint8_t { Fixed, DayModulo, DayExact, Random };
    By by = By::Fixed;
    int fixed = 0;
    // DayModulo: the modulus, whose remainder is the option; Random: the argument of GetRand.
    int count = 1;
    // DayExact: the option of each whole day code from 0, kNoChoice where it has none.
    std::vector<int> ofDay;
};

// What Load chose; both start at option 0, as a stage's top level does.
struct Choice {
    std::int8_t map = 0;
    std::int8_t set = 0;
    // What Script.GetRand answered for the map, as the host gave it, whether it names a map or
    // not; 0 where the map is not drawn.
    std::int32_t drawnMap = 0;
};

// Floored modulo, so every whole day code, negative ones too, lands on an option; a day code with
// a fraction, an infinite or a NaN one lands on none.
int dayModulo(double num, int count);
// A whole day code from 0 to ofDay's end names its option; every other code names none.
int dayExact(double num, const std::vector<int>& ofDay);
// The option of one selection; asks Script.GetRand only when the selection is by random number,
// and then hands its answer, as given, to `drawn`.
int choose(const Selection& s, Script& script, double num, int* drawn = nullptr);

}  // namespace ss
