#include "templates/common.hpp"

#include <algorithm>

namespace ss {

Look readLook(const Reader& r) { return readLook(r, r.root()); }

Look readLook(const Reader& r, const toml::table& t) {
    Look l;
    l.map = r.string(t, "map");
    r.posFacing(t, "start", l.start, l.startFacing);
    readLayersAndColors(r, t, l);
    l.bgm = readBgm(r, t, "bgm");
    return l;
}

void readLayersAndColors(const Reader& r, const toml::table& t, Look& l) {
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

bool rectMet(Script& s, const Rect& r) { return s.CheckRectAll(r.x1, r.y1, r.x2, r.y2) == 1; }

void readCounting(const Reader& r, const toml::table& t, int lastSpawn, BossFlow& f) {
    const auto& node = r.need(t, "counted");
    const auto counted = r.ints(node, "counted", 2);
    f.countedLo = counted[0];
    f.countedHi = counted[1];
    if (f.countedLo < 1 || f.countedLo > f.countedHi || f.countedHi > lastSpawn)
        r.fail(&node, "counted must be lo..hi within spawn indexes 1 to " + std::to_string(lastSpawn));
    f.doorThreshold = r.integer(t, "door_threshold", 1, 1000);
    f.bossTrigger = r.rect(t, "boss_trigger");
}

void holdBosses(Script& s, int count) {
    for (int i = 0; i < count; ++i) s.SetObjectAction(SPAWN_HOLD.kind, i, SPAWN_HOLD.a, SPAWN_HOLD.b);
}

void faceBosses(Script& s, int count, int facing) {
    for (int i = 0; i < count; ++i) s.SetEnemyDirection(i, facing);
}

void readSameScenesAs(const Reader& r, StageDef& def) {
    const toml::node* n = r.root().get("same_scenes_as");
    if (!n) return;
    def.sameScenesAs = r.string(*n, "same_scenes_as");
    def.sameScenesAt = r.at(n, "");
}

const BossForm* bossFormOf(const Reader& r, Problems& out, const StageDef& d, std::string_view scene, int door, int spawn) {
    const std::string key = "scenes." + std::string(scene);
    const Scene* s = d.scene(scene);
    if (!s || !s->boss()) {
        out.push_back(r.at(nodeAt(r, key), std::string(scene) + " must be declared with form \"boss\""));
        return nullptr;
    }
    const BossForm& b = *s->boss();
    relation(r, out, b.door == door && b.spawn == spawn, key,
             std::string(scene) + " closes door " + std::to_string(door) + " and releases spawn " + std::to_string(spawn));
    return &b;
}

const DoorForm* doorFormOf(const Reader& r, Problems& out, const StageDef& d, std::string_view scene) {
    const Scene* s = d.scene(scene);
    if (s && s->door()) return s->door();
    out.push_back(r.at(nodeAt(r, "scenes." + std::string(scene)), std::string(scene) + " must be declared with form \"door\""));
    return nullptr;
}

void checkBossScene(const Reader& r, Problems& out, std::string_view scene, const BossForm& b, const Spawn& boss,
                    bool startRight, const BossSceneLimits& lim) {
    const std::string key = "scenes." + std::string(scene);
    relation(r, out, b.effect2 == boss.pos(), key + ".effect2", "the effect 2 point is the boss position");
    const int above = b.effect2.y - b.focus.y;
    relation(r, out, b.focus.x == b.effect2.x && above >= lim.focusAboveMin && above <= lim.focusAboveMax, key + ".focus",
             "the boss focus point lies " + std::to_string(lim.focusAboveMin) + " to " + std::to_string(lim.focusAboveMax) +
                 " px straight above the effect 2 point");
    relation(r, out, b.players.y == boss.y, key + ".players", "the players are placed on the boss's y");
    const int dx = b.players.x - boss.x;
    const int dist = dx < 0 ? -dx : dx;
    relation(r, out, (dx > 0) == startRight && dist >= lim.playersMin && dist <= lim.playersMax, key + ".players",
             "the players stand " + std::to_string(lim.playersMin) + " to " + std::to_string(lim.playersMax) +
                 " px from the boss on the start side");
    relation(r, out, b.playersFacing == (dx < 0 ? DIR_RIGHT : DIR_LEFT), key + ".players", "the players face the boss");
    relation(r, out, !b.weather, key + ".weather", "no boss scene of this family sets weather");
}

const toml::node* nodeAt(const Reader& r, std::string_view path) {
    toml::node_view<const toml::node> v = r.root().at_path(path);
    return v.node() ? v.node() : &r.root();
}

void relation(const Reader& r, Problems& out, bool ok, std::string_view key, std::string message) {
    if (!ok) out.push_back(r.at(nodeAt(r, key), std::move(message)));
}

}  // namespace ss
