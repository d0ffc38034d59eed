/*
 * Looks up the scene's place once with bossSceneAt and hands it to six shared checks that report
 * into the same list. The limits must hold effect2OffBoss, focusAbove, playersOffBossY and
 * playersDistance, since all four are dereferenced here.
 */
#include "templates/relations_extra.hpp"

namespace ss {

void bossSceneRelations(const Reader& r, Problems& out, const StageDef& d, std::string_view scene, const BossForm& b, Pos boss, bool startRight,
                        const Limits& limits, std::string_view whose) {
    const BossSceneAt at = bossSceneAt(r, d, scene);
    effect2OnBoss(out, at, b, boss, *limits.effect2OffBoss);
    focusAbove(out, at, b, "the effect 2 point", b.effect2.y, *limits.focusAbove);
    playersOnBossY(out, at, b, boss.y, *limits.playersOffBossY);
    playersBesideBoss(out, at, b, boss.x, startRight, "the start's", *limits.playersDistance);
    playersFaceBoss(out, at, b, boss.x);
    noSceneWeather(out, at, b, whose);
}

}  // namespace ss
