#include "templates/common.hpp"

#include <algorithm>

namespace ss {

Look readLook(const Reader& r) { return readLook(r, r.root()); }

Look readLook(const Reader& r, const toml::table& t) {
    Look l;
    l.map = r.string(t, "map");
    r.posFacing(t, "start", l.start, l.startFacing);
    int last = -1;
    for (const auto& n : r.array(t, "layers")) {
        const auto& e = r.table(n, "layer");
        r.onlyKeys(e, {"layer", "image", "x", "y", "factor"});
        BgLayer b{r.integer(e, "layer", 0, 3), r.string(e, "image"), r.integer(e, "x", kCoordMin, kCoordMax),
                  r.integer(e, "y", kCoordMin, kCoordMax), r.number(r.need(e, "factor"), "factor", -0.5, -0.01)};
        if (b.layer <= last) r.fail(&n, "layers must be given in ascending layer order, each once");
        last = b.layer;
        l.layers.push_back(std::move(b));
    }
    if (l.layers.empty()) r.fail(&r.need(t, "layers"), "a stage pictures at least one background layer");
    last = -1;
    for (const auto& n : r.array(t, "colors")) {
        const auto& e = r.table(n, "color");
        r.onlyKeys(e, {"layer", "rgb"});
        const auto& rgbNode = r.need(e, "rgb");
        const auto& rgb = r.array(rgbNode, "rgb");
        if (rgb.size() != 3) r.fail(&rgbNode, "rgb must be [r, g, b]");
        BgColor c{r.integer(e, "layer", 0, 3), r.integer(*rgb.get(0), "red", 0, 255), r.integer(*rgb.get(1), "green", 0, 255),
                  r.integer(*rgb.get(2), "blue", 0, 255)};
        if (c.layer <= last) r.fail(&n, "colors must be given in ascending layer order, each once");
        last = c.layer;
        l.colors.push_back(c);
    }
    l.bgm = readBgm(r, t, "bgm");
    return l;
}

void emitLook(const Look& l, std::string_view stage, Script& s) {
    s.LoadMap(l.map);
    s.SetScriptDir(stage);
    s.SetStartPos(l.start.x, l.start.y, l.startFacing);
    s.SetLocationName("1");
    emitBackground(l, s);
}

void emitBackground(const Look& l, Script& s) {
    for (const auto& b : l.layers) s.SetMapBGLayer(b.layer, b.image, b.x, b.y, b.factor);
    for (const auto& c : l.colors) s.SetMapBGColor(c.layer, c.r, c.g, c.b);
    s.SetBGM(l.bgm);
}

std::vector<Spawn> readSpawns(const Reader& r, const toml::table& t, std::string_view key) {
    std::vector<Spawn> out;
    for (const auto& n : r.array(t, key)) {
        const auto& a = r.array(n, "spawn");
        if (a.size() != 4) r.fail(&n, "a spawn is [code, x, y, fourth]");
        out.push_back({r.integer(*a.get(0), "monster code", 0, kCodeMax), r.integer(*a.get(1), "spawn x", kCoordMin, kCoordMax),
                       r.integer(*a.get(2), "spawn y", kCoordMin, kCoordMax),
                       r.integer(*a.get(3), "fourth value", -1, 10'000'000)});
    }
    if (out.size() > 200) r.fail(&r.need(t, key), "more than 200 spawns");
    return out;
}

void emitSpawns(const std::vector<Spawn>& spawns, Script& s) {
    for (const auto& m : spawns) s.CreateMon(m.code, m.x, m.y, m.fourth);
}

void createNpc(NPC& npc, int id, Pos at, bool shown) { npc.Create(id, at.x, at.y, 27, 100, 500, shown ? 1 : 0); }

int readBgm(const Reader& r, const toml::table& t, std::string_view key) {
    int v = r.integer(t, key, BGM_MIN, BGM_MAX);
    if (v == 3) r.fail(&r.need(t, key), "BGM 3 is not a piece of music");
    return v;
}

std::vector<std::string> readExceptions(const Reader& r, std::initializer_list<std::string_view> known) {
    std::vector<std::string> out;
    const toml::node* n = r.root().get("exceptions");
    if (!n) return out;
    for (const auto& e : r.array(*n, "exceptions")) {
        std::string v = r.string(e, "exception");
        if (std::find(known.begin(), known.end(), v) == known.end()) r.fail(&e, "unknown exception \"" + v + "\"");
        out.push_back(std::move(v));
    }
    return out;
}

bool hasException(const std::vector<std::string>& list, std::string_view name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

bool inside(const Rect& r, Pos p) { return p.x >= r.x1 && p.x <= r.x2 && p.y >= r.y1 && p.y <= r.y2; }

const toml::node* nodeAt(const Reader& r, std::string_view path) {
    toml::node_view<const toml::node> v = r.root().at_path(path);
    return v.node() ? v.node() : &r.root();
}

void relation(const Reader& r, Problems& out, bool ok, std::string_view key, std::string message) {
    if (!ok) out.push_back(r.at(nodeAt(r, key), std::move(message)));
}

}  // namespace ss
