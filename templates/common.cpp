/*
 * Reads the pieces of stage data that templates share and turns them into script calls. The read
 * functions fill Look, Spawn and Encounter values from a TOML table, record what is wrong in the
 * Reader and carry on, so one load can report several mistakes. The emit functions check nothing:
 * they replay those values in list order, so what was read must have been accepted first.
 */
#include "templates/common.hpp"

#include <algorithm>

namespace ss {

Look readLook(const Reader& r) { return readLook(r, r.root()); }

Look readLook(const Reader& r, const toml::table& t) {
    Look l;
    l.map = r.string(t, keys::kMap);
    r.posFacing(t, keys::kStart, l.start, l.startFacing);
    readLayersAndColors(r, t, l);
    l.bgm = readBgm(r, t, keys::kBgm);
    return l;
}

void readLayersAndColors(const Reader& r, const toml::table& t, Look& l) {
    int last = -1;
    const auto& layers = r.array(t, keys::kLayers);
    for (const auto& n : layers) {
        const auto& e = r.table(n, "layer");
        r.onlyKeys(e, keys::kLayerFields);
        const std::size_t before = r.problems().size();
        const int layer = r.integer(e, keys::kLayerNumber);
        // The order is judged only on layer numbers the file gives: a stand-in is no layer.
        const bool read = r.problems().size() == before;
        BgLayer b{layer, r.string(e, keys::kLayerImage), r.integer(e, keys::kLayerX), r.integer(e, keys::kLayerY),
                  r.number(e, keys::kLayerFactor)};
        // An equal number is refused as well as a lower one. The number just read becomes the new
        // mark even when it was out of order: layers 0, 3, 1, 2 are noted once, at 1, because 2 is
        // then compared with 1.
        if (read && b.layer <= last) r.note(&n, "layers must be given in ascending layer order, each once");
        if (read) last = b.layer;
        l.layers.push_back(std::move(b));
    }
    last = -1;
    for (const auto& n : r.array(t, keys::kColors)) {
        const auto& e = r.table(n, "color");
        r.onlyKeys(e, keys::kColorFields);
        // The rgb values are read before the problem count is taken, so a bad colour value does
        // not keep the entry's layer number from being judged for order.
        const auto rgb = r.ints(e, keys::kRgb);
        const std::size_t before = r.problems().size();
        BgColor c{r.integer(e, keys::kLayerNumber), rgb[0], rgb[1], rgb[2]};
        const bool read = r.problems().size() == before;
        if (read && c.layer <= last) r.note(&n, "colors must be given in ascending layer order, each once");
        if (read) last = c.layer;
        l.colors.push_back(c);
    }
}

void emitLook(const Look& l, std::string_view stage, Script& s) {
    s.LoadMap(l.map);
    s.SetScriptDir(stage);
    s.SetStartPos(l.start.x, l.start.y, l.startFacing);
    s.SetLocationName("1");
    emitBackground(l, s);
}

void emitBackground(const Look& l, Script& s) {
    emitLayersAndColors(l, s);
    s.SetBGM(l.bgm);
}

void emitLayersAndColors(const Look& l, Script& s) {
    for (const auto& b : l.layers) s.SetMapBGLayer(b.layer, b.image, b.x, b.y, b.factor);
    for (const auto& c : l.colors) s.SetMapBGColor(c.layer, c.r, c.g, c.b);
}

std::vector<Spawn> readSpawns(const Reader& r, const toml::table& t, const Key& key) {
    std::vector<Spawn> out;
    const auto& list = r.array(t, key);
    for (const auto& n : list) {
        const auto& a = r.array(n, "spawn");
        if (Reader::standIn(a)) continue;
        // A malformed spawn keeps its index, so the spawns after it are not misjudged.
        if (a.size() != std::size(keys::kSpawnFields)) {
            r.problem(&n, formatted("a spawn is [code, x, y, fourth]: found {} values", a.size()));
            out.push_back({0, 0, 0, SPAWN_PLAIN});
            continue;
        }
        // The four parts are checked one by one against the range of their own key, since a spawn
        // is a bare array without key names.
        int v[4];
        for (std::size_t i = 0; i < 4; ++i) {
            const Key& part = *keys::kSpawnFields[i];
            v[i] = r.integer(*a.get(i), part.name, static_cast<long long>(part.lo), static_cast<long long>(part.hi));
        }
        out.push_back({v[0], v[1], v[2], v[3]});
    }
    // Judged after the whole list is read and reported once, on the list; the spawns are still
    // returned in full.
    if (out.size() > kMaxSpawns) r.problem(&list, formatted("more than {} spawns", kMaxSpawns));
    return out;
}

void emitSpawns(const std::vector<Spawn>& spawns, Script& s) {
    for (const auto& m : spawns) s.CreateMon(m.code, m.x, m.y, m.fourth);
}

void createNpc(NPC& npc, int id, Pos at, bool shown) { npc.Create(id, at.x, at.y, 27, 100, 500, shown ? 1 : 0); }

int readBgm(const Reader& r, const toml::table& t, const Key& key) {
    const int v = r.integer(t, key);
    // The value 3 is noted but still returned.
    if (v == 3) r.note(&r.need(t, key), "BGM 3 is not a piece of music");
    return v;
}

// The edges count as inside. With x1 above x2, or y1 above y2, no point is inside.
bool inside(const Rect& r, Pos p) { return p.x >= r.x1 && p.x <= r.x2 && p.y >= r.y1 && p.y <= r.y2; }

void readCounting(const Reader& r, const toml::table& t, int lastSpawn, Encounter& f) {
    const std::size_t before = r.problems().size();
    const auto counted = r.ints(t, keys::kCounted);
    f.countedLo = counted[0];
    f.countedHi = counted[1];
    // A bound already refused is a stand-in, not the file's range.
    const bool read = r.problems().size() == before;
    // One spawn is a valid range. With lastSpawn 200, [5, 5] passes, while [9, 5] and [5, 201] are
    // reported.
    if (read && (f.countedLo > f.countedHi || f.countedHi > lastSpawn))
        r.problem(&r.need(t, keys::kCounted), formatted("counted must be lo..hi within spawn indexes 1 to {}: found [{}, {}]", lastSpawn, f.countedLo, f.countedHi));
    f.doorThreshold = r.integer(t, keys::kDoorThreshold);
    f.trigger = r.rect(t, keys::kBossTrigger);
}

// Addresses spawns by index, so the bosses must be the first spawns created: a count of 2 holds
// spawns 0 and 1.
void holdBosses(Script& s, int count) {
    for (int i = 0; i < count; ++i) s.SetObjectAction(SPAWN_HOLD.kind, i, SPAWN_HOLD.a, SPAWN_HOLD.b);
}

void faceBosses(Script& s, int count, int facing) {
    for (int i = 0; i < count; ++i) s.SetEnemyDirection(i, facing);
}

}  // namespace ss
