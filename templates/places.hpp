#pragma once
// Where a check reports: the value of the stage file or of a scene that breaks a relation.
#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>

#include "datafile/diagnostic.hpp"
#include "datafile/reader.hpp"
#include "scene/scene.hpp"
#include "stage/stage.hpp"

namespace ss {

// Where a report goes: a place with no message yet.
using Place = Diagnostic;

const toml::node* nodeAt(const Reader& r, std::string_view dottedPath);
// The node of `key` (a dotted path with [i] indexes) in the stage file, or the file's top.
Place keyAt(const Reader& r, std::string_view key);

// The key path of spawn i's own entry, where a problem with that spawn is reported.
template <std::integral I>
std::string spawnAt(I i) {
    return "spawns[" + std::to_string(i) + "]";
}

// Where a report on spawn i's value k (0 the code, 1 x, 2 y, 3 the fourth value) goes.
Place spawnValueAt(const Reader& r, int i, int k);

// A value of a scene: its key in the stage file's [scenes.<Name>] table; in a scene file of its
// own, the first call `op` (the call that holds the value); for a scene the stage lacks, its
// template, which starts it. `nth` counts the calls `op` before the one meant.
Place sceneValueAt(const Reader& r, const StageDef& d, std::string_view scene, std::string_view key, Op op, int nth = 0);
// A problem with a scene as a whole, or with a value no call holds: at its key in the stage
// file's [scenes.<Name>] table, at the top of its own scene file, or, for a scene the stage
// lacks, at the template that starts it.
Diagnostic sceneAt(const Reader& r, const StageDef& d, std::string_view scene, std::string_view key, std::string message);

// Where a report on step i of a scene goes: the call in its scene file; for a step the scene
// lacks (i < 0), or a scene built from a form, where the scene is declared.
Place stepAt(const Reader& r, const StageDef& d, const Scene& s, std::ptrdiff_t i);

// How a boss scene's values stand to its boss, each reported where the scene holds the value
// (`scene` names it in messages).
struct BossSceneAt {
    std::string_view scene;
    Place focus, effect2, players, weather, arena;
};
// The places of a boss scene's values for stage `d`.
BossSceneAt bossSceneAt(const Reader& r, const StageDef& d, std::string_view scene);

// The declared form of a scene, or a problem reported where the scene is declared when it has another.
const BossForm* bossFormOf(const Reader& r, Problems& out, const StageDef& d, std::string_view scene, int door, int spawn);
const DoorForm* doorFormOf(const Reader& r, Problems& out, const StageDef& d, std::string_view scene);

}  // namespace ss
