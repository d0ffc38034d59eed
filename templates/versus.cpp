// Stages for play between players, or for practice, that run no rule of their own: they load a
// map with its background, name the start (and the second side's), the location and the music,
// set the scroll rectangle, and answer the exit warp object. The map is picked in Load by a
// random number, by the day code, or always the same, and kept in the state.
#include <cmath>

#include "templates/common.hpp"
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
    Pick pick = Pick::Fixed;
    int number = 0;
    Look look;  // start and stage BGM; the map and background are the rows'
    std::optional<Pos> secondStart;
    int secondFacing = DIR_LEFT;
    Rect scroll;
    std::vector<Look> maps;
    std::vector<Spawn> spawns;
};

struct VersusState {
    double fTime = 0;
    // The day code (Pick::Day) or the map number; -1 until Load.
    double picked = -1;
};

class Versus final : public TemplateOf<Versus, VersusDef, VersusState> {
public:
    std::string_view name() const override { return "versus"; }

    std::unique_ptr<StageDef> parse(const Reader& r) const override {
        const auto& t = r.root();
        r.onlyKeys(t, {"template", "scenes", "pick", "number", "start", "second_start", "scroll", "bgm", "spawns", "maps"});
        auto d = std::make_unique<VersusDef>();
        const std::string pick = r.string(t, "pick");
        if (pick == "rand") d->pick = Pick::Rand;
        else if (pick == "number") d->pick = Pick::Number;
        else if (pick == "day") d->pick = Pick::Day;
        else if (pick == "fixed") d->pick = Pick::Fixed;
        else r.fail(&r.need(t, "pick"), "pick must be \"rand\", \"number\", \"day\" or \"fixed\"");
        r.posFacing(t, "start", d->look.start, d->look.startFacing);
        d->look.bgm = readBgm(r, t, "bgm");
        if (r.has(t, "second_start")) {
            Pos p;
            r.posFacing(t, "second_start", p, d->secondFacing);
            d->secondStart = p;
        }
        d->scroll = r.rect(t, "scroll");
        for (const auto& n : r.array(t, "maps")) {
            const auto& e = r.table(n, "map");
            r.onlyKeys(e, {"map", "layers", "colors"});
            Look row;
            row.map = r.string(e, "map");
            readLayersAndColors(r, e, row);
            d->maps.push_back(std::move(row));
        }
        if (d->maps.empty()) r.fail(&r.need(t, "maps"), "a stage has at least one map");
        if (d->maps.size() > 64) r.fail(&r.need(t, "maps"), "more than 64 maps");
        if (d->pick == Pick::Number) d->number = r.integer(t, "number", 0, static_cast<long long>(d->maps.size()) - 1);
        else if (r.has(t, "number")) r.fail(&r.need(t, "number"), "number belongs to pick = \"number\"");
        if (r.has(t, "spawns")) d->spawns = readSpawns(r, t, "spawns");
        if (d->pick == Pick::Fixed) {
            d->look.map = d->maps[0].map;
            d->look.layers = d->maps[0].layers;
            d->look.colors = d->maps[0].colors;
        }
        return d;
    }

    std::vector<std::string> scenesOf(const VersusDef&) const { return {}; }

    EntryResult load(const VersusDef& d, VersusState& st, Host& h, double num) const {
        Script& s = h.script;
        if (d.pick == Pick::Fixed) {
            emitLook(d.look, d.name, s);
            emitSpawns(d.spawns, s);
            st.picked = 0;
            return 0;
        }
        if (d.pick == Pick::Day) {
            st.picked = num;
            emitStarts(d, s);
            // A day code with a fraction, below 0 or past the table loads no map.
            if (num == std::floor(num) && num >= 0 && num < static_cast<double>(d.maps.size()))
                emitMap(d.maps[static_cast<std::size_t>(num)], s);
            s.SetBGM(d.look.bgm);
            return 0;
        }
        const int r = d.pick == Pick::Rand ? s.GetRand(static_cast<int>(d.maps.size())) : d.number;
        st.picked = r;
        s.Log(r);
        // An answer outside the table loads no map.
        if (r >= 0 && r < static_cast<int>(d.maps.size())) emitMap(d.maps[static_cast<std::size_t>(r)], s);
        emitStarts(d, s);
        s.SetBGM(d.look.bgm);
        return 0;
    }

    EntryResult load2(const VersusDef& d, VersusState&, Host& h, double) const {
        const Rect& r = d.scroll;
        h.script.SetScrollRect(r.x1, r.y1, r.x2, r.y2);
        return 0;
    }

    EntryResult update(const VersusDef&, VersusState& st, Host&, double dt) const {
        st.fTime += dt;
        return 0;
    }

    EntryResult eventCall(const VersusDef&, VersusState&, Host&, std::int64_t event, std::int64_t, std::int64_t parm1, std::int64_t) const {
        return event == SC_EVENT_OBJECT && parm1 == EXIT_WARP_OBJECT ? 1 : 0;
    }

    void checkDef(const Reader& r, const VersusDef& d, Problems& out) const {
        const Pos start = d.look.start;
        relation(r, out, d.look.startFacing == DIR_RIGHT, "start", "the start faces right");
        relation(r, out, inside(d.scroll, start), "scroll", "the scroll rectangle holds the start");
        if (d.pick == Pick::Fixed) {
            relation(r, out, !d.secondStart && d.maps.size() == 1, "maps", "a stage on a fixed map has one map and no second start");
        } else {
            relation(r, out, d.secondStart && d.spawns.empty(), "second_start", "a stage for two sides has a second start and no spawn");
            if (d.secondStart)
                relation(r, out, d.secondStart->y == start.y && d.secondStart->x > start.x && d.secondFacing == DIR_LEFT &&
                                     inside(d.scroll, *d.secondStart),
                         "second_start", "the second start lies on the start's y, to its right, inside the scroll rectangle, facing left");
        }
        if (d.pick == Pick::Day)
            relation(r, out, d.maps.size() == DAY_DEEP_SEA + 1, "maps", "a stage picking its map by the day code has one map per day code 0 to 8");
        for (std::size_t i = 0; i < d.spawns.size(); ++i)
            relation(r, out, inside(d.scroll, d.spawns[i].pos()) && d.spawns[i].fourth == SPAWN_PLAIN, "spawns",
                     "spawn " + std::to_string(i) + " stands inside the scroll rectangle with fourth value -1");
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
    static const Versus t;
    return t;
}

}  // namespace ss
