#include "templates/relations.hpp"

#include <algorithm>
#include <cstdlib>

#include "templates/common.hpp"

namespace ss {
namespace {

std::string px(long long v) { return std::to_string(v) + " px"; }

// "410 px to its left", as seen from `fromX`.
std::string sideOf(int fromX, int toX, std::string_view its) {
    const int dx = toX - fromX;
    if (dx == 0) return std::string("straight above or below ") + (its == "their" ? "them" : "it");
    return px(std::abs(dx)) + " to " + std::string(its) + (dx < 0 ? " left" : " right");
}

}  // namespace


std::string LimitRow::value(const Limits& l) const {
    if (span) return (l.*span)->str() + " " + std::string(unit);
    return "within " + std::to_string(*(l.*within)) + " " + std::string(unit);
}

std::string withBounds(std::string_view text, const Limits& l) {
    std::string out;
    std::size_t from = 0;
    for (std::size_t open = text.find('{'); open != std::string_view::npos; open = text.find('{', from)) {
        const std::size_t close = text.find('}', open);
        if (close == std::string_view::npos) break;
        const LimitRow* row = limitNamed(text.substr(open + 1, close - open - 1));
        out.append(text.substr(from, open - from)).append(row && row->setIn(l) ? row->value(l) : std::string(text.substr(open, close - open + 1)));
        from = close + 1;
    }
    return out.append(text.substr(from));
}

std::vector<FamilyText::Limit> describeLimits(const Limits& l) {
    std::vector<FamilyText::Limit> v;
    for (const LimitRow& row : kLimitTable)
        if (row.setIn(l)) v.push_back({row.name, row.value(l), row.unit, row.text});
    return v;
}

ExceptionSet readExceptions(const Reader& r, const toml::table& t, const Key& key, const Family& f) {
    ExceptionSet out;
    for (const auto& e : r.array(t, key)) {
        const std::string v = r.string(e, "exception");
        if (v.empty()) continue;
        const auto it = std::find_if(f.exceptions.begin(), f.exceptions.end(), [&](const Exception& x) { return x.name == v; });
        if (it != f.exceptions.end()) {
            out.add(it->value);
            continue;
        }
        std::string names;
        for (const auto& x : f.exceptions) names += (names.empty() ? "" : ", ") + std::string(x.name);
        r.note(&e, "an exception must be one the " + std::string(f.name) + " family allows: \"" + v + "\" is not (it allows " +
                       (names.empty() ? std::string("none") : names) + ")");
    }
    return out;
}


std::string facingText(int facing) { return facing == DIR_RIGHT ? "right (1)" : "left (0)"; }

bool mustFace(Problems& out, const Place& at, std::string_view who, std::string_view what, int facing, int fromX, int toX, bool away) {
    const bool toward = (facing == DIR_RIGHT) == (toX > fromX);
    const std::string head = std::string(who) + " must face " + (away ? "away from " : "") + std::string(what) + ": ";
    return must(out, toward != away, at,
                head + (who == "the players" ? "they face " : "it faces ") + facingText(facing) + ", " + std::string(what) + " is " +
                    sideOf(fromX, toX, who == "the players" ? "their" : "its"));
}

bool mustSpan(Problems& out, const Place& at, std::string_view head, long long found, const Span& bound, std::string_view tail) {
    return must(out, bound.holds(found), at, std::string(head) + " " + bound.str() + " " + std::string(tail) + ": found " + std::to_string(found));
}

bool mustEqual(Problems& out, const Place& at, std::string_view what, long long found, long long want) {
    return must(out, found == want, at, std::string(what) + " must be " + std::to_string(want) + ": found " + std::to_string(found));
}

bool mustBeOneOf(Problems& out, const Place& at, std::string_view what, long long found, std::span<const int> allowed) {
    const bool ok = std::find(allowed.begin(), allowed.end(), found) != allowed.end();
    std::string list;
    for (std::size_t i = 0; i < allowed.size(); ++i)
        list += (i == 0 ? "" : i + 1 == allowed.size() ? " or " : ", ") + std::to_string(allowed[i]);
    return must(out, ok, at, std::string(what) + " must be " + list + ": found " + std::to_string(found));
}

namespace {

// Which coordinate of `p` lies outside `area` and how: "its x 120 lies left of 200".
std::string outside(const Rect& area, Pos p, bool& xOut) {
    xOut = p.x < area.x1 || p.x > area.x2;
    std::string s = xOut ? "its x " : "its y ";
    s.append(std::to_string(xOut ? p.x : p.y));
    if (xOut) s.append(p.x < area.x1 ? " lies left of " : " lies right of ").append(std::to_string(p.x < area.x1 ? area.x1 : area.x2));
    else s.append(p.y < area.y1 ? " lies above " : " lies below ").append(std::to_string(p.y < area.y1 ? area.y1 : area.y2));
    return s;
}

std::string holdMessage(const Rect& area, std::string_view areaName, Pos p, std::string_view pointName, bool& xOut) {
    return std::string(pointName) + " at " + str(p) + " must lie inside " + std::string(areaName) + " " + str(area) + ": " + outside(area, p, xOut);
}

}  // namespace

bool mustHoldPoint(const Reader& r, Problems& out, const Rect& area, std::string_view areaName, Pos p, std::string_view pointName,
                   std::string_view key, int xAt) {
    if (inside(area, p)) return true;
    bool xOut = false;
    std::string message = holdMessage(area, areaName, p, pointName, xOut);
    const std::string path = std::string(key) + "[" + std::to_string(xOut ? xAt : xAt + 1) + "]";
    return must(out, false, keyAt(r, path), std::move(message));
}

bool mustHoldPoint(Problems& out, const Place& at, const Rect& area, std::string_view areaName, Pos p, std::string_view pointName) {
    if (inside(area, p)) return true;
    bool xOut = false;
    return must(out, false, at, holdMessage(area, areaName, p, pointName, xOut));
}

bool bossInsideTrigger(Problems& out, const Place& at, int bossX, const Rect& t) {
    const bool ok = bossX >= t.x1 && bossX <= t.x2;
    return must(out, ok, at,
                "the boss must stand inside the boss-trigger rectangle's x range " + std::to_string(t.x1) + " to " + std::to_string(t.x2) +
                    ": its x " + std::to_string(bossX) + " lies " + (bossX < t.x1 ? "left of " + std::to_string(t.x1) : "right of " + std::to_string(t.x2)));
}

bool countedCovers(Problems& out, const Place& at, const Encounter& e, int lo, int hi) {
    return must(out, e.countedLo == lo && e.countedHi == hi, at,
                "the counted range must cover exactly the regular monsters, " + std::to_string(lo) + ".." + std::to_string(hi) + ": found " +
                    std::to_string(e.countedLo) + ".." + std::to_string(e.countedHi));
}

bool doorThresholdEquals(Problems& out, const Place& at, const Encounter& e, int regular) {
    return must(out, e.doorThreshold == regular, at,
                "the door threshold must equal the number of regular monsters, " + std::to_string(regular) + ": found " +
                    std::to_string(e.doorThreshold));
}

bool doorThresholdBelow(Problems& out, const Place& at, const Encounter& e, int regular) {
    return must(out, e.doorThreshold < regular, at,
                "with the story layer the door threshold must lie below the number of regular monsters, " + std::to_string(regular) +
                    ": found " + std::to_string(e.doorThreshold));
}

BossSceneAt bossSceneAt(const Reader& r, const StageDef& d, std::string_view scene) {
    return {scene,
            sceneValueAt(r, d, scene, "focus", Op::SetFocus2),
            sceneValueAt(r, d, scene, "effect2", Op::SetEffect, 1),
            sceneValueAt(r, d, scene, "players", Op::NpcSetPosAllPlayer),
            sceneValueAt(r, d, scene, "weather", Op::WeatherEffect),
            sceneValueAt(r, d, scene, "arena_scroll", Op::SetScrollRect)};
}

bool playersInsideTrigger(Problems& out, const BossSceneAt& at, const BossForm& b, const Rect& t) {
    return must(out, b.players.x >= t.x1 && b.players.x <= t.x2, at.players,
                "the players must be placed inside the boss-trigger rectangle's x range " + std::to_string(t.x1) + " to " + std::to_string(t.x2) +
                    ": " + std::string(at.scene) + " places them at x " + std::to_string(b.players.x));
}

bool noArenaScroll(Problems& out, const BossSceneAt& at, const BossForm& b, std::string_view whose) {
    if (!b.arenaScroll) return true;
    return must(out, false, at.arena,
                "the boss scene of " + std::string(whose) + " must set no arena scroll rectangle: " + std::string(at.scene) + " sets " + str(*b.arenaScroll));
}

bool effect2OnBoss(Problems& out, const BossSceneAt& at, const BossForm& b, Pos want, int near) {
    const bool ok = std::abs(b.effect2.x - want.x) <= near && std::abs(b.effect2.y - want.y) <= near;
    const std::string head = near == 0 ? "the effect 2 point must be " + str(want) : "the effect 2 point must lie within " + px(near) + " of " + str(want);
    return must(out, ok, at.effect2, head + ": " + std::string(at.scene) + " has " + str(b.effect2));
}

bool focusAbove(Problems& out, const BossSceneAt& at, const BossForm& b, std::string_view baseName, int baseY, const Span& bound, bool straight) {
    const std::string head = "the boss focus point must lie " + bound.str() + " px " + (straight ? "straight " : "") + "above " + std::string(baseName);
    if (!must(out, !straight || b.focus.x == b.effect2.x, at.focus,
              head + ": its x " + std::to_string(b.focus.x) + " stands off the effect 2 point's x " + std::to_string(b.effect2.x)))
        return false;
    return must(out, bound.holds(baseY - b.focus.y), at.focus, head + ": found " + px(baseY - b.focus.y));
}

bool playersOnBossY(Problems& out, const BossSceneAt& at, const BossForm& b, int bossY, int tolerance) {
    const std::string head = tolerance == 0 ? "the players must be placed on the boss's y " + std::to_string(bossY)
                                            : "the players must be placed within " + px(tolerance) + " of the boss's y " + std::to_string(bossY);
    return must(out, std::abs(b.players.y - bossY) <= tolerance, at.players, head + ": " + std::string(at.scene) + " places them at y " + std::to_string(b.players.y));
}

bool playersBesideBoss(Problems& out, const BossSceneAt& at, const BossForm& b, int bossX, bool right, std::string_view side, const Span& bound) {
    const int dx = b.players.x - bossX;
    const std::string head = "the players must stand " + bound.str() + " px from the boss on " + std::string(side) + " side";
    if (!must(out, (dx > 0) == right, at.players,
              head + ": " + std::string(at.scene) + " places them at x " + std::to_string(b.players.x) + ", " + sideOf(bossX, b.players.x, "the boss's") +
                  ", on the other side"))
        return false;
    return must(out, bound.holds(std::abs(dx)), at.players, head + ": found " + px(std::abs(dx)));
}

bool playersFaceBoss(Problems& out, const BossSceneAt& at, const BossForm& b, int bossX) {
    return mustFace(out, at.players, "the players", "the boss", b.playersFacing, b.players.x, bossX);
}

bool noSceneWeather(Problems& out, const BossSceneAt& at, const BossForm& b, std::string_view whose) {
    if (!b.weather) return true;
    return must(out, false, at.weather,
                "the boss scene of " + std::string(whose) + " must set no weather: " + std::string(at.scene) + " sets element " +
                    std::to_string(b.weather->element) + " with variant " + std::to_string(b.weather->variant));
}

}  // namespace ss
