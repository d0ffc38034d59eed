#pragma once
// The built-in playthrough: kills whatever can be killed, walks the players to a boss whose door
// stands open, into a goal the stage asks about and over the star stones, and ends when spawn 0
// (the final boss, or a mission's boss chest) has died. A stage with neither final boss nor
// mission ends once it has ticked; a mission played for its time-out ends when the end of its
// time-out has run. A stage whose day code or random answer chose no map or no monster set never
// reaches its end.
#include <optional>
#include <string>

#include "sim/session.hpp"

namespace ss {

struct PlayOptions {
    double day = 0;
    int story = 1;
    bool trace = false;
    // A mission is played without a success until its time runs out.
    bool timeOut = false;
    // What Script.GetRand answers; unset, a seeded generator.
    std::optional<int> rand;
    double tickMs = 16;
    long long maxTicks = 200'000;
};

struct PlayResult {
    bool reachedEnd = false;
    std::string summary;  // the text after "result: "
    long long ticks = 0;
};

// `out` receives the timeline (or every trace line with PlayOptions::trace).
PlayResult play(StagePtr stage, const PlayOptions& opt, const LineSink& out);

}  // namespace ss
