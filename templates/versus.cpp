// Stages for play between players, or for practice, that run no rule of their own: they load a
// map with its background, name the start (and the second side's), the location and the music,
// set the scroll rectangle, and answer the exit warp object. The stage-level selection picks the
// map in Load, by a random number, by the day code, or always the same.
#include <algorithm>
#include <array>

#include "templates/common.hpp"
#include "templates/relations.hpp"
#include "templates/templates.hpp"

namespace ss {
namespace {

enum class Pick : std::uint8_t {
    Rand,    // the row Script.GetRand answers, logged
    Number,  // a fixed row, logged as if drawn
    Day,     // the row of the day code, not logged
    Fixed,   // the one map, in the order of every other stage's Load
};

struct VersusDef : StageDef {
    Pick pick = Pick::Fixed;         // how Load picks the row
    Look look;                       // start and stage BGM; the map and background are the rows'
    std::optional<Pos> secondStart;  // where the second side starts, where the stage has two
    int secondFacing = DIR_LEFT;     // the way the second side faces
    Rect scroll;                     // the scroll rectangle Load2 sets
    std::vector<Look> rows;          // the maps with their background sets
    std::vector<Spawn> spawns;       // created last in Load: the training monster, where there is one
};

struct VersusState {
    double fTime = 0;
};
static_assert(kFitsInstance<VersusState>);

// Each way Load picks the map with the choice that names it, so that the stage file's word and
// the way it means are one row.
struct PickChoice {
    Pick pick;
    Named named;
};
constexpr PickChoice kPicks[] = {
    {Pick::Rand, {"rand", "the map of the row Script.GetRand(rows) answers, logged with Script.Log before the map loads; an answer past the rows is logged as given and loads no map"}},
    {Pick::Number, {"number", "always the row `number`, logged as if drawn"}},
    {Pick::Day, {"day", "the row of the day code; a day code past the rows, below 0 or with a fraction loads no map; nothing logged"}},
    {Pick::Fixed, {"fixed", "the one row, loaded first as every other stage's Load does, then its spawns"}},
};
constexpr auto kPickChoices = [] {
    std::array<Named, std::size(kPicks)> out{};
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = kPicks[i].named;
    return out;
}();
constexpr Key kPick{.name = "pick", .type = KeyType::Choice, .meaning = "how Load picks the map", .choices = kPickChoices};
constexpr Key kNumber{.name = "number", .type = KeyType::Integer, .meaning = "pick = \"number\": the row always loaded", .lo = 0, .hi = 63,
                      .presence = Presence::Optional, .absent = "the map is not picked by number"};
constexpr Key kSecondStart{.name = "second_start", .type = KeyType::Tuple,
                           .meaning = "where the second side starts, facing left (Script.SetStartPos2)", .presence = Presence::Optional,
                           .absent = "one side only", .fields = shape::kPosFacing};
constexpr const Key* kRowFields[] = {&keys::kMap, &keys::kLayers, &keys::kColors};
constexpr Key kMaps{.name = "maps", .type = KeyType::TableList,
                    .meaning = "the maps with their background sets, one [[maps]] table per row, by row number or day code", .fields = kRowFields};
constexpr Key kVersusSpawns{.name = "spawns", .type = KeyType::List, .meaning = "spawns created last in Load (the training monster)",
                            .presence = Presence::Optional, .absent = "no spawn", .element = &keys::kSpawn};
constexpr const Key* kKeys[] = {&kTemplateKey, &kPick,          &kNumber, &keys::kStart, &kSecondStart,
                                &keys::kScroll, &keys::kBgm,    &kVersusSpawns, &kMaps};

void versusStart(const Check& c, const VersusDef& d) {
    c.must(d.look.startFacing == DIR_RIGHT, c.at("start[2]"), "the start must face right (1): found {}", facingText(d.look.startFacing));
    mustHoldPoint(c.r, c.out, d.scroll, "the scroll rectangle", d.look.start, "the start", "start", 0);
}

void versusSides(const Check& c, const VersusDef& d) {
    if (d.pick == Pick::Fixed) {
        c.must(!d.secondStart, c.at("second_start"), "a stage on a fixed map must have no second start: found {}", d.secondStart.value_or(Pos{}));
        c.must(d.rows.size() == 1, c.at("maps"), "a stage on a fixed map must have one map: found {}", d.rows.size());
    } else {
        must(c.out, d.secondStart.has_value(), c.at("pick"), "a stage for two sides must have a second start (second_start): found none");
        c.must(d.spawns.empty(), c.at("spawns"), "a stage for two sides must have no spawn: found {}", d.spawns.size());
    }
    if (d.pick == Pick::Day)
        c.must(d.rows.size() == DAY_DEEP_SEA + 1, c.at("maps"),
               "a stage picking its map by the day code must have {} maps, one per day code 0 to 8: found {}", DAY_DEEP_SEA + 1, d.rows.size());
}

void versusSecondStart(const Check& c, const VersusDef& d) {
    if (!d.secondStart || d.pick == Pick::Fixed) return;
    const Pos s = *d.secondStart, start = d.look.start;
    mustEqual(c.out, c.at("second_start[1]"), "the second start's y, the start's,", s.y, start.y);
    c.must(s.x > start.x, c.at("second_start[0]"), "the second start must lie to the right of the start, at x {}: found x {}", start.x, s.x);
    mustHoldPoint(c.r, c.out, d.scroll, "the scroll rectangle", s, "the second start", "second_start", 0);
    c.must(d.secondFacing == DIR_LEFT, c.at("second_start[2]"), "the second start must face left (0): found {}", facingText(d.secondFacing));
}

void versusSpawns(const Check& c, const VersusDef& d) {
    for (std::size_t i = 0; i < d.spawns.size(); ++i) {
        mustHoldPoint(c.out, c.spawn(i), d.scroll, "the scroll rectangle", d.spawns[i].pos(), formatted("spawn {}", i));
        mustEqual(c.out, c.spawn(i), formatted("spawn {}'s fourth value", i), d.spawns[i].fourth, SPAWN_PLAIN);
    }
}

constexpr Relation<VersusDef> kRelations[] = {
    {versusStart, "the start faces right inside the scroll rectangle"},
    {versusSides, "on a fixed map one map and no second start; otherwise a second start and no spawn; by day code one map per day code 0 to 8"},
    {versusSecondStart, "the second start lies on the start's y, to its right, inside the scroll rectangle, facing left"},
    {versusSpawns, "each spawn stands inside the scroll rectangle with the fourth value -1"},
};
constexpr FamilyOf<VersusDef> kFamily{
    .row = {.name = "versus", .meaning = "play between players, or practice, on a picked map", .limits = {}, .exceptions = {}},
    .relations = kRelations,
};
constexpr const FamilyOf<VersusDef>* kFamilies[] = {&kFamily};

class Versus {
public:
    static constexpr HeadOf<VersusDef, VersusState> kHead{.name = "versus", .keys = kKeys, .families = kFamilies};

    void parse(const Reader& r, const toml::table& t, VersusDef* d) const {
        d->pick = kPicks[static_cast<std::size_t>(r.choice(t, kPick))].pick;
        r.posFacing(t, keys::kStart, d->look.start, d->look.startFacing);
        d->look.bgm = readBgm(r, t, keys::kBgm);
        if (r.has(t, kSecondStart)) {
            Pos p;
            r.posFacing(t, kSecondStart, p, d->secondFacing);
            d->secondStart = p;
        }
        d->scroll = r.rect(t, keys::kScroll);
        for (const auto& n : r.array(t, kMaps)) {
            const auto& e = r.table(n, "map");
            r.onlyKeys(e, kRowFields);
            Look row;
            row.map = r.string(e, keys::kMap);
            readLayersAndColors(r, e, row);
            d->rows.push_back(std::move(row));
        }
        if (d->rows.empty()) {
            r.problem(&r.need(t, kMaps), "a stage has at least one map");
            d->rows.emplace_back();
        }
        if (d->rows.size() > 64) r.problem(&r.need(t, kMaps), "more than 64 maps");
        const int rows = static_cast<int>(d->rows.size());
        int number = 0;
        if (d->pick == Pick::Number) {
            const int asked = r.integer(t, kNumber);
            if (!r.has(t, kNumber)) r.problem(&r.need(t, kPick), "pick = \"number\" goes with number, the row it loads: the stage gives none");
            else if (asked >= rows)
                r.problem(&r.need(t, kNumber), formatted("number names a row past the maps: found {}, the maps are rows 0 to {}", asked, rows - 1));
            number = std::clamp(asked, 0, rows - 1);
        } else if (r.has(t, kNumber)) {
            r.problem(&r.need(t, kNumber), "number belongs to pick = \"number\"");
        }
        if (r.has(t, kVersusSpawns)) d->spawns = readSpawns(r, t, kVersusSpawns);
        if (d->pick == Pick::Fixed) {
            d->look.map = d->rows[0].map;
            d->look.layers = d->rows[0].layers;
            d->look.colors = d->rows[0].colors;
        }
        switch (d->pick) {
            case Pick::Rand: d->maps = {Selection::By::Random, 0, rows, {}}; break;
            case Pick::Day:
                d->maps = {Selection::By::DayExact, 0, 1, {}};
                for (int i = 0; i < rows; ++i) d->maps.ofDay.push_back(i);
                break;
            case Pick::Number: d->maps = {Selection::By::Fixed, number, 1, {}}; break;
            case Pick::Fixed: break;
        }
    }

    std::vector<std::string> startedScenes(const VersusDef&) const { return {}; }

    EntryResult Load(const VersusDef& d, const Choice& c, VersusState&, Host& h, double) const {
        Script& s = h.script;
        const Look* row = c.map >= 0 && c.map < static_cast<int>(d.rows.size()) ? &d.rows[c.map] : nullptr;
        if (d.pick == Pick::Fixed) {
            emitLook(d.look, d.name, s);
            emitSpawns(d.spawns, s);
        } else if (d.pick == Pick::Day) {
            emitStarts(d, s);
            if (row) emitMap(*row, s);
            s.SetBGM(d.look.bgm);
        } else {
            // The drawn (or fixed) map number, right after it is set: the host's answer as it came,
            // also one that names no row.
            s.Log(d.pick == Pick::Rand ? c.drawnMap : c.map);
            if (row) emitMap(*row, s);
            emitStarts(d, s);
            s.SetBGM(d.look.bgm);
        }
        return 0;
    }

    EntryResult Load2(const VersusDef& d, const Choice&, VersusState&, Host& h, double) const {
        const Rect& r = d.scroll;
        h.script.SetScrollRect(r.x1, r.y1, r.x2, r.y2);
        return 0;
    }

    EntryResult Update(const VersusDef&, const Choice&, VersusState& st, Host&, double dt) const {
        st.fTime += dt;
        return 0;
    }

    EntryResult EventCall(const VersusDef&, const Choice&, VersusState&, Host&, std::int64_t event, std::int64_t, std::int64_t parm1,
                          std::int64_t) const {
        return event == SC_EVENT_OBJECT && parm1 == EXIT_WARP_OBJECT ? 1 : 0;
    }


private:
    static void emitMap(const Look& row, Script& s) {
        s.LoadMap(row.map);
        emitLayersAndColors(row, s);
    }
    static void emitStarts(const VersusDef& d, Script& s) {
        s.SetScriptDir(d.name);
        s.SetStartPos(d.look.start.x, d.look.start.y, d.look.startFacing);
        if (d.secondStart) s.SetStartPos2(d.secondStart->x, d.secondStart->y, d.secondFacing);
        s.SetLocationName("1");
    }
};

}  // namespace


const Template& versusTemplate() {
    static const TemplateOf<Versus> t;
    return t;
}

}  // namespace ss
