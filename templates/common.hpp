#pragma once
// Pieces of stage data that every template reads and emits the same way.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/contract.hpp"
#include "datafile/reader.hpp"
#include "scene/scene.hpp"
#include "templates/encounter_flow.hpp"
#include "templates/keys.hpp"
#include "templates/check.hpp"
#include "stage/template.hpp"

namespace ss {

struct BgLayer {
    int layer;
    std::string image;
    int x, y;
    double factor;
    friend bool operator==(const BgLayer&, const BgLayer&) = default;
};

struct BgColor {
    int layer, r, g, b;
    friend bool operator==(const BgColor&, const BgColor&) = default;
};

// The head of every Load: map, script directory, start, location name, background, stage BGM.
struct Look {
    std::string map;
    Pos start;
    int startFacing = DIR_RIGHT;
    std::vector<BgLayer> layers;
    std::vector<BgColor> colors;
    int bgm = 0;
};

struct Spawn {
    int code, x, y, fourth;
    Pos pos() const { return {x, y}; }
};

Look readLook(const Reader& r);
// The same keys from a table of their own (a map variant, say).
Look readLook(const Reader& r, const toml::table& t);
// Script.LoadMap .. Script.SetBGM, in the order every stage calls them.
void emitLook(const Look& look, std::string_view stage, Script& s);
// The tail of that order: background layers, background colours, stage BGM.
void emitBackground(const Look& look, Script& s);
// The layers and colours alone, as a table of their own gives them.
void readLayersAndColors(const Reader& r, const toml::table& t, Look& look);
void emitLayersAndColors(const Look& look, Script& s);

// No stage creates more spawns than this.
inline constexpr int kMaxSpawns = 200;

// [[code, x, y, fourth], ...] in spawn-index order.
std::vector<Spawn> readSpawns(const Reader& r, const toml::table& t, const Key& key);
void emitSpawns(const std::vector<Spawn>& spawns, Script& s);

// NPC.Create with the three values every stage passes; shown at once, or hidden until a scene
// shows it.
void createNpc(NPC& npc, int id, Pos at, bool shown);

// A BGM id that is a piece of music.
int readBgm(const Reader& r, const toml::table& t, const Key& key);

bool inside(const Rect& r, Pos p);

// counted = [lo, hi], door_threshold and boss_trigger of table `t` into `e`; lo..hi within
// spawn indexes 1..lastSpawn.
void readCounting(const Reader& r, const toml::table& t, int lastSpawn, Encounter& e);

// SPAWN_HOLD on spawns 0..count-1, in that order; then their facings, in the same order.
void holdBosses(Script& s, int count);
void faceBosses(Script& s, int count, int facing);



}  // namespace ss
