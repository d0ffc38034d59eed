#pragma once
// Relation sets a single-boss stage selects with `family`, each in a file of its own, on top of
// the relations every single-boss stage keeps.
#include <optional>
#include <vector>

#include "templates/common.hpp"

namespace ss {

// What a family's relations read of a single-boss stage.
struct SingleBossView {
    const std::vector<Spawn>& spawns;
    const std::vector<int>& chests;
    const BossFlow& flow;
    std::optional<int> timeAttackMs;
    std::optional<int> load2Weather;
    const DoorForm* door;
    const BossForm* boss;
};

// The daily attribute dungeons: one layout on one map; codes and time limit tell a dungeon
// level from a placeholder stage.
void checkDailyAttribute(const Reader& r, const SingleBossView& v, Problems& out);

}  // namespace ss
