/*
 * Finds the place in the data files that a report on a value should point at. Lookups for a scene
 * share one order: its table in the stage file, then the scene's own file, then the stage file's
 * `template` key, so a report has somewhere to land even when the scene is missing. The form
 * getters at the end use these places to report a scene declared with the wrong form, and hand the
 * form to the caller.
 */
#include "templates/places.hpp"

#include "templates/check.hpp"

namespace ss {

const toml::node* nodeAt(const Reader& r, std::string_view path) { return r.nodeAt(path); }

Place keyAt(const Reader& r, std::string_view key) { return r.at(r.nodeAt(key), ""); }

// Value 1 of spawn 3 is looked up at "spawns[3][1]".
Place spawnValueAt(const Reader& r, int i, int k) { return keyAt(r, formatted("spawns[{}][{}]", i, k)); }

Place sceneValueAt(const Reader& r, const StageDef& d, std::string_view scene, std::string_view key, Op op, int nth) {
    const std::string table = "scenes." + std::string(scene);
    if (r.root().at_path(table).node()) return keyAt(r, key.empty() ? table : table + "." + std::string(key));
    const Scene* s = d.scene(scene);
    if (s && s->file != r.file()) {
        // `nth` drops only at a call that matches `op` and has a line, since && stops earlier
        // otherwise: with nth 1 the first match is passed over and the second returned.
        for (const auto& st : s->steps)
            if (st.call.op == op && st.line > 0 && nth-- == 0) return {s->file, st.line, st.column, ""};
        return {s->file, 1, 1, ""};
    }
    // Also reached by a scene whose file is the stage file itself but which has no table there.
    return keyAt(r, "template");
}

Diagnostic sceneAt(const Reader& r, const StageDef& d, std::string_view scene, std::string_view key, std::string message) {
    const std::string table = "scenes." + std::string(scene);
    if (r.root().at_path(table).node()) return r.at(nodeAt(r, key.empty() ? table : table + "." + std::string(key)), std::move(message));
    // A scene of its own file: the file names it; one the stage starts but lacks: its template does.
    if (const Scene* s = d.scene(scene); s && s->file != r.file()) return {s->file, 1, 1, std::move(message)};
    return r.at(nodeAt(r, "template"), std::move(message));
}

Place stepAt(const Reader& r, const StageDef& d, const Scene& s, std::ptrdiff_t i) {
    // The sign is tested before the cast, which would turn -1 into a huge index. A step without a
    // line falls through to the scene's declaration.
    if (i >= 0 && static_cast<std::size_t>(i) < s.steps.size() && s.steps[i].line > 0) {
        const SceneStep& st = s.steps[i];
        return {s.file, st.line, st.column, ""};
    }
    return sceneAt(r, d, s.name, "", "");
}

BossSceneAt bossSceneAt(const Reader& r, const StageDef& d, std::string_view scene) {
    // `scene` is kept as a view, so the caller's string must outlive the result. The 1 for effect2
    // means the second SetEffect call.
    return {scene,
            sceneValueAt(r, d, scene, "focus", Op::SetFocus2),
            sceneValueAt(r, d, scene, "effect2", Op::SetEffect, 1),
            sceneValueAt(r, d, scene, "players", Op::NpcSetPosAllPlayer),
            sceneValueAt(r, d, scene, "weather", Op::WeatherEffect),
            sceneValueAt(r, d, scene, "arena_scroll", Op::SetScrollRect)};
}

const BossForm* bossFormOf(const Reader& r, Problems& out, const StageDef& d, std::string_view scene, int door, int spawn) {
    const Scene* s = d.scene(scene);
    if (!s || !s->boss()) {
        out.push_back(sceneAt(r, d, scene, "", formatted("{} must be declared with form \"boss\"", scene)));
        return nullptr;
    }
    const BossForm& b = *s->boss();
    // One report covers both numbers, placed at the door when both are wrong. The form is still
    // returned, so null means only that there is no boss form.
    if (b.door != door || b.spawn != spawn)
        out.push_back(sceneAt(r, d, scene, b.door != door ? "door" : "spawn",
                              formatted("{} must close door {} and release spawn {}: found door {} and spawn {}", scene, door, spawn, b.door, b.spawn)));
    return &b;
}

const DoorForm* doorFormOf(const Reader& r, Problems& out, const StageDef& d, std::string_view scene) {
    const Scene* s = d.scene(scene);
    if (s && s->door()) return s->door();
    out.push_back(sceneAt(r, d, scene, "", formatted("{} must be declared with form \"door\"", scene)));
    return nullptr;
}

}  // namespace ss
