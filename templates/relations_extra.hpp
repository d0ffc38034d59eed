#pragma once
// Relations built from the shared ones for the templates whose bosses stand in a row of
// sections: a boss scene judged as a whole by its family's limits.
#include <string_view>

#include "templates/relations.hpp"

namespace ss {

// A boss scene against its boss, by the family's limits: the effect 2 point on the boss, the
// focus point straight above the effect 2 point (limits.focusAbove), the players on the boss's y
// (limits.playersOffBossY), on the start's side at limits.playersDistance, facing the boss, and
// no weather (`whose` names the family in that report).
void bossSceneRelations(const Reader& r, Problems& out, const StageDef& d, std::string_view scene, const BossForm& b, Pos boss, bool startRight,
                        const Limits& limits, std::string_view whose);

}  // namespace ss
