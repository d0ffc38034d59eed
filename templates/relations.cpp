/*
 * Judges measured stage values against their bounds and words the reports. Nearly every relation
 * computes a condition, formats what must hold and what was found, and passes both to `must` with
 * the place to blame, returning its result. The first part turns a family's limits into text and
 * reads the exceptions a stage declares. The last part judges a boss scene: `standOf` gathers the
 * bounds, and `bossSceneSet` runs the single relations against them.
 */
#include "templates/relations.hpp"

#include <algorithm>
#include <cstdlib>

#include "templates/common.hpp"

namespace ss {
namespace {

std::string px(long long v) { return formatted("{} px", v); }

// "410 px to its left", as seen from `fromX`; `it` names the one seen from when straight above or below.
std::string sideOf(int fromX, int toX, std::string_view its, std::string_view it) {
    // From 900 to 490 dx is -410, which reads "410 px to its left".
    const int dx = toX - fromX;
    if (dx == 0) return formatted("straight above or below {}", it);
    return formatted("{} to {} {}", px(std::abs(dx)), its, dx < 0 ? "left" : "right");
}

// How a facing report speaks of the one who must face: "it faces", "its", "it".
struct Facer {
    std::string_view faces, its, it;
};
constexpr Facer kOne{"it faces", "its", "it"};
constexpr Facer kPlayers{"they face", "their", "them"};

bool faceRelation(Problems& out, const Place& at, std::string_view who, const Facer& as, std::string_view what, int facing, int fromX,
                  int toX, bool away) {
    // Facing right with the target to the right, or left with it to the left, is toward. Facing
    // right from 900 to 490 gives false, which fails when away is false and holds when it is true.
    // A target at the same x counts as lying left, and a facing other than DIR_RIGHT counts as
    // left.
    const bool toward = (facing == DIR_RIGHT) == (toX > fromX);
    return must(out, toward != away, at,
                formatted("{} must face {}{}: {} {}, {} is {}", who, away ? "away from " : "", what, as.faces, facingText(facing), what,
                          sideOf(fromX, toX, as.its, as.it)));
}

}  // namespace

// The limit must be set in `l`, since it is dereferenced unchecked; callers test `setIn` first. A
// row with a span member is read through it, any other through `within`.
std::string LimitRow::value(const Limits& l) const {
    if (span) return formatted("{} {}", *(l.*span), unit);
    return formatted("within {} {}", *(l.*within), unit);
}

Limits namedOnly(std::string_view text, const Limits& l) {
    Limits only;
    forEachBound(text, [&](int row, std::size_t, std::size_t) {
        // A name that matches no row has nothing to copy.
        if (row < 0) return true;
        const LimitRow& bound = kLimitTable[row];
        // The optional itself is copied, so a limit that is named but unset in `l` stays unset.
        if (bound.span) only.*bound.span = l.*bound.span;
        else only.*bound.within = l.*bound.within;
        return true;
    });
    return only;
}

std::string withBounds(std::string_view text, const Limits& l) {
    std::string out;
    std::size_t from = 0;
    forEachBound(text, [&](int row, std::size_t open, std::size_t close) {
        // An unknown name or an unset limit keeps its text as written, with both delimiters. With
        // open 5 and close 12, the text up to 5 is copied, the 8 characters 5 to 12 are replaced,
        // and copying resumes at 13.
        const bool set = row >= 0 && kLimitTable[row].setIn(l);
        out.append(text.substr(from, open - from)).append(set ? kLimitTable[row].value(l) : std::string(text.substr(open, close - open + 1)));
        from = close + 1;
        return true;
    });
    // The tail after the last bound; a text without bounds comes back whole from here.
    return out.append(text.substr(from));
}

std::vector<FamilyText::Limit> describeLimits(const Limits& l) {
    std::vector<FamilyText::Limit> v;
    // The result follows the order of the table, with unset limits left out.
    for (const LimitRow& row : kLimitTable)
        if (row.setIn(l)) v.push_back({row.name, row.value(l), row.unit, row.text});
    return v;
}

ExceptionSet readExceptions(const Reader& r, const toml::table& t, const Key& key, const Family& f) {
    ExceptionSet out;
    std::vector<std::string_view> allowed;
    // These views point into the family's own names and serve the suggestion and the list in the
    // message.
    for (const Exception& x : f.exceptions) allowed.push_back(x.name);
    for (const auto& e : r.array(t, key)) {
        const std::string v = r.string(e, "exception");
        if (v.empty()) continue;
        const auto it = std::find_if(f.exceptions.begin(), f.exceptions.end(), [&](const Exception& x) { return x.name == v; });
        // An unknown or repeated name is noted and left out of the set, and the loop goes on, so
        // one reading reports all of them.
        if (it == f.exceptions.end()) {
            const std::string_view near = nearestName(v, allowed);
            r.note(&e, formatted("an exception must be one the {} family allows: \"{}\" is not ({}it allows {})", f.name, v,
                                 near.empty() ? "" : formatted("did you mean {}? ", near), allowed.empty() ? "none" : joinedNames(allowed)));
        } else if (out.has(it->value)) {
            r.note(&e, formatted("an exception must be named once: \"{}\" is named twice", v));
        } else {
            out.add(it->value);
        }
    }
    return out;
}

std::string facingText(int facing) { return facing == DIR_RIGHT ? "right (1)" : "left (0)"; }

bool mustFace(Problems& out, const Place& at, std::string_view who, std::string_view what, int facing, int fromX, int toX, bool away) {
    return faceRelation(out, at, who, kOne, what, facing, fromX, toX, away);
}

bool playersMustFace(Problems& out, const Place& at, std::string_view what, int facing, int fromX, int toX) {
    return faceRelation(out, at, "the players", kPlayers, what, facing, fromX, toX, false);
}

bool mustSpan(Problems& out, const Place& at, std::string_view head, long long found, const Span& bound, std::string_view tail) {
    // The bound is printed from the same span that judges the value, so the message can't disagree
    // with the test.
    return must(out, bound.holds(found), at, formatted("{} {} {}: found {}", head, bound, tail, found));
}

bool mustEqual(Problems& out, const Place& at, std::string_view what, long long found, long long want) {
    return must(out, found == want, at, formatted("{} must be {}: found {}", what, want, found));
}

bool mustBeOneOf(Problems& out, const Place& at, std::string_view what, long long found, std::span<const int> allowed) {
    // An empty `allowed` never holds.
    const bool ok = std::find(allowed.begin(), allowed.end(), found) != allowed.end();
    std::string list;
    // The first value gets no separator, the last gets " or " and those between get a comma.
    // Testing i == 0 first keeps a single value free of " or ".
    for (std::size_t i = 0; i < allowed.size(); ++i) list += formatted("{}{}", i == 0 ? "" : i + 1 == allowed.size() ? " or " : ", ", allowed[i]);
    return must(out, ok, at, formatted("{} must be {}: found {}", what, list, found));
}

namespace {

// Which coordinate of `p` lies outside `area` and how: "its x 120 lies left of 200".
std::string outside(const Rect& area, Pos p, bool& xOut) {
    // x is judged first, so a point outside on both axes is reported by its x. The y text takes
    // for granted that y is outside, so callers must already know that the point is not in the
    // area.
    xOut = p.x < area.x1 || p.x > area.x2;
    if (xOut) return formatted("its x {} lies {} {}", p.x, p.x < area.x1 ? "left of" : "right of", p.x < area.x1 ? area.x1 : area.x2);
    return formatted("its y {} lies {} {}", p.y, p.y < area.y1 ? "above" : "below", p.y < area.y1 ? area.y1 : area.y2);
}

std::string holdMessage(const Rect& area, std::string_view areaName, Pos p, std::string_view pointName, bool& xOut) {
    const std::string where = outside(area, p, xOut);
    return formatted("{} at {} must lie inside {} {}: {}", pointName, p, areaName, area, where);
}

}  // namespace

bool mustHoldPoint(const Reader& r, Problems& out, const Rect& area, std::string_view areaName, Pos p, std::string_view pointName,
                   std::string_view key, int xAt) {
    if (inside(area, p)) return true;
    bool xOut = false;
    // The message has to be built before the place, because building it sets `xOut`, which picks
    // the index. With xAt 2, a bad x is reported at key[2] and a bad y at key[3].
    std::string message = holdMessage(area, areaName, p, pointName, xOut);
    return must(out, false, keyAt(r, formatted("{}[{}]", key, xOut ? xAt : xAt + 1)), std::move(message));
}

bool mustHoldPoint(Problems& out, const Place& at, const Rect& area, std::string_view areaName, Pos p, std::string_view pointName) {
    if (inside(area, p)) return true;
    bool xOut = false;
    // `xOut` goes unused here, as the scene's value has a single place for both coordinates.
    return must(out, false, at, holdMessage(area, areaName, p, pointName, xOut));
}

bool bossInsideTrigger(Problems& out, const Place& at, int bossX, const Rect& t) {
    const bool left = bossX < t.x1;
    // Both edges belong to the range: a boss exactly on x1 or x2 holds.
    return must(out, bossX >= t.x1 && bossX <= t.x2, at,
                formatted("the boss must stand inside the boss-trigger rectangle's x range {} to {}: its x {} lies {} {}", t.x1, t.x2, bossX,
                          left ? "left of" : "right of", left ? t.x1 : t.x2));
}

bool countedCovers(Problems& out, const Place& at, const Encounter& e, int lo, int hi) {
    // Both ends must match, so a range that covers the regular monsters and more fails too.
    return must(out, e.countedLo == lo && e.countedHi == hi, at,
                formatted("the counted range must cover exactly the regular monsters, {}..{}: found {}..{}", lo, hi, e.countedLo, e.countedHi));
}

bool doorThresholdEquals(Problems& out, const Place& at, const Encounter& e, int regular) {
    return must(out, e.doorThreshold == regular, at,
                formatted("the door threshold must equal the number of regular monsters, {}: found {}", regular, e.doorThreshold));
}

bool doorThresholdBelow(Problems& out, const Place& at, const Encounter& e, int regular) {
    // Strictly below: with 20 regular monsters, 19 holds and 20 fails.
    return must(out, e.doorThreshold < regular, at,
                formatted("with the story layer the door threshold must lie below the number of regular monsters, {}: found {}", regular,
                          e.doorThreshold));
}

bool playersInsideTrigger(Problems& out, const BossSceneAt& at, const BossForm& b, const Rect& t) {
    // Only x is compared; the players' y has its own relation.
    return must(out, b.players.x >= t.x1 && b.players.x <= t.x2, at.players,
                formatted("the players must be placed inside the boss-trigger rectangle's x range {} to {}: {} places them at x {}", t.x1, t.x2,
                          at.scene, b.players.x));
}

bool noArenaScroll(Problems& out, const BossSceneAt& at, const BossForm& b, std::string_view whose) {
    if (!b.arenaScroll) return true;
    return must(out, false, at.arena,
                formatted("the boss scene of {} must set no arena scroll rectangle: {} sets {}", whose, at.scene, *b.arenaScroll));
}

bool effect2OnBoss(Problems& out, const BossSceneAt& at, const BossForm& b, Pos want, int near) {
    // Each axis is judged alone, so the allowed area is a square: with near 10, an offset of (10,
    // 10) holds and (0, 11) fails. With near 0 the point must match exactly.
    const bool ok = std::abs(b.effect2.x - want.x) <= near && std::abs(b.effect2.y - want.y) <= near;
    const std::string head =
        near == 0 ? formatted("the effect 2 point must be {}", want) : formatted("the effect 2 point must lie within {} of {}", px(near), want);
    return must(out, ok, at.effect2, formatted("{}: {} has {}", head, at.scene, b.effect2));
}

bool focusAbove(Problems& out, const BossSceneAt& at, const BossForm& b, std::string_view baseName, int baseY, const Span& bound, bool straight) {
    const std::string head = formatted("the boss focus point must lie {} px {}above {}", bound, straight ? "straight " : "", baseName);
    // The x is judged first and a miss ends the check, so the focus point gets one report at most.
    if (!must(out, !straight || b.focus.x == b.effect2.x, at.focus,
              formatted("{}: its x {} stands off the effect 2 point's x {}", head, b.focus.x, b.effect2.x)))
        return false;
    // y grows downward, so a focus at 480 over a base at 600 lies 120 px above it, and one below
    // the base gives a negative number.
    return must(out, bound.holds(baseY - b.focus.y), at.focus, formatted("{}: found {}", head, px(baseY - b.focus.y)));
}

bool playersOnBossY(Problems& out, const BossSceneAt& at, const BossForm& b, int bossY, int tolerance) {
    const std::string head = tolerance == 0 ? formatted("the players must be placed on the boss's y {}", bossY)
                                            : formatted("the players must be placed within {} of the boss's y {}", px(tolerance), bossY);
    return must(out, std::abs(b.players.y - bossY) <= tolerance, at.players, formatted("{}: {} places them at y {}", head, at.scene, b.players.y));
}

bool playersBesideBoss(Problems& out, const BossSceneAt& at, const BossForm& b, int bossX, bool right, std::string_view side, const Span& bound) {
    const int dx = b.players.x - bossX;
    const std::string head = formatted("the players must stand {} px from the boss on {} side", bound, side);
    // The side comes before the distance, which drops the sign and could pass on the wrong side.
    // With the boss at 5000 and players at 5200, dx is 200: it holds for the right side and 200
    // goes on to the bound. A dx of 0 counts as the left side.
    if (!must(out, (dx > 0) == right, at.players,
              formatted("{}: {} places them at x {}, {}, on the other side", head, at.scene, b.players.x, sideOf(bossX, b.players.x, "the boss's", "it"))))
        return false;
    return must(out, bound.holds(std::abs(dx)), at.players, formatted("{}: found {}", head, px(std::abs(dx))));
}

BossSceneStand standOf(const Limits& l, Pos boss, bool sideRight, const Rect& trigger, std::string_view whose) {
    // The values follow the field order of BossSceneStand. The three limits dereferenced here must
    // be set. Effect 2 starts out at the boss; a caller with an exception changes the stand
    // afterwards.
    BossSceneStand s{boss, boss, sideRight, trigger, whose, *l.effect2OffBoss, *l.focusAbove, *l.playersOffBossY};
    // Without this limit the distance stays 0 to 0, which only matters if the rule names a side.
    if (l.playersDistance) s.playersDistance = *l.playersDistance;
    return s;
}

void bossSceneSet(Problems& out, const BossSceneAt& at, const BossForm& b, const BossSceneRule& rule, const BossSceneStand& s) {
    using Side = BossSceneRule::Side;
    // The relations run independently and their results are dropped, so one scene can collect
    // several reports.
    if (s.effect2Judged) effect2OnBoss(out, at, b, s.effect2, s.effect2Near);
    // Measured from the effect 2 point the scene really has, not from the wanted one, so a
    // misplaced effect 2 point doesn't by itself shift the height found here.
    if (s.focusAbove) focusAbove(out, at, b, "the effect 2 point", b.effect2.y, *s.focusAbove);
    if (s.yJudged) playersOnBossY(out, at, b, s.boss.y, s.playersOffY);
    // A rule with either side skips the distance as well, since both are judged in one relation.
    if (rule.side != Side::Either)
        playersBesideBoss(out, at, b, s.boss.x, s.sideRight, rule.side == Side::Start ? "the start's" : "the door's", s.playersDistance);
    // Judged whatever the rule says, from where the scene places the players.
    playersFaceBoss(out, at, b, s.boss.x);
    if (rule.insideTrigger) playersInsideTrigger(out, at, b, s.trigger);
    if (!rule.weather) noSceneWeather(out, at, b, s.whose);
    if (!rule.arena) noArenaScroll(out, at, b, s.whose);
}

bool playersFaceBoss(Problems& out, const BossSceneAt& at, const BossForm& b, int bossX) {
    // Reported at the players' position, as the place struct has no separate place for their
    // facing.
    return playersMustFace(out, at.players, "the boss", b.playersFacing, b.players.x, bossX);
}

bool noSceneWeather(Problems& out, const BossSceneAt& at, const BossForm& b, std::string_view whose) {
    // Any weather set at all fails, whatever its element or variant.
    if (!b.weather) return true;
    return must(out, false, at.weather,
                formatted("the boss scene of {} must set no weather: {} sets element {} with variant {}", whose, at.scene, b.weather->element,
                          b.weather->variant));
}

}  // namespace ss
