#pragma once
// Pieces of stage data that every template reads and emits the same way.
#include <optional>
#include <string>
#include <vector>

#include "host/contract.hpp"
#include "stage/reader.hpp"
#include "stage/stage.hpp"

namespace ss {

struct BgLayer {
    int layer;
    std::string image;
    int x, y;
    double factor;
};

struct BgColor {
    int layer, r, g, b;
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

// Keys that the loader itself reads from every stage file.
inline constexpr std::string_view kCommonKeys[] = {"template", "scenes"};

Look readLook(const Reader& r);
// The same keys from a table of their own (a map variant, say).
Look readLook(const Reader& r, const toml::table& t);
// Script.LoadMap .. Script.SetBGM, in the order every stage calls them.
void emitLook(const Look& look, std::string_view stage, Script& s);
// The tail of that order: background layers, background colours, stage BGM.
void emitBackground(const Look& look, Script& s);

// [[code, x, y, fourth], ...] in spawn-index order.
std::vector<Spawn> readSpawns(const Reader& r, const toml::table& t, std::string_view key);
void emitSpawns(const std::vector<Spawn>& spawns, Script& s);

// NPC.Create with the three values every stage passes; shown at once, or hidden until a scene
// shows it.
void createNpc(NPC& npc, int id, Pos at, bool shown);

int readBgm(const Reader& r, const toml::table& t, std::string_view key);

// Named deviations a stage's data may declare from its family's relations.
std::vector<std::string> readExceptions(const Reader& r, std::initializer_list<std::string_view> known);
bool hasException(const std::vector<std::string>& list, std::string_view name);

bool inside(const Rect& r, Pos p);

// Adds a relation problem at the node of `key` (or the file's top) when `ok` is false.
void relation(const Reader& r, Problems& out, bool ok, std::string_view key, std::string message);
const toml::node* nodeAt(const Reader& r, std::string_view dottedPath);

}  // namespace ss
