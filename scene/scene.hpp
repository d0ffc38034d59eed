#pragma once
// A scene: a straight list of host calls ending in Script.End, with at most one kind of block,
// the story gate. Scenes are data; they keep no state and read none of their stage's.
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "host/codes.hpp"
#include "host/operations.hpp"

namespace ss {

struct SceneCall {
    Op op;
    std::vector<Arg> args;
};

struct SceneStep {
    SceneCall call;
    // A story gate: the call is Script.CanDoStory(), and unless it answers exactly 1 the next
    // `gateLength` steps are skipped.
    int gateLength = -1;
    // Where the step stands in its scene file (0 for scenes built from a form), for messages.
    int line = 0;
    int column = 0;
    bool isGate() const { return gateLength >= 0; }
};

// Values of the declared scene forms, kept so the checker can relate them to the stage.
struct DoorForm {
    Pos focus;
};

struct WeatherCall {
    int element = 0;
    int variant = 0;
    bool beforePlacement = true;
};

struct BossForm {
    int door = 1;
    int spawn = 0;
    Pos players;
    int playersFacing = DIR_RIGHT;
    Pos focus;
    Pos effect2;
    std::optional<WeatherCall> weather;
    std::optional<Rect> arenaScroll;
    // Where the arena scroll rectangle is set: under the fade, right before the boss is
    // released, or right before its HP bar shows.
    enum class ScrollAt { Fade, BeforeRelease, BeforeHpBar } arenaScrollAt = ScrollAt::Fade;
    // A boss fought under a mission countdown: the scene starts it (ms) and lifts the mission
    // hold once the HP bar has shown.
    std::optional<int> countdown;
};

using SceneForm = std::variant<std::monostate, DoorForm, BossForm>;

struct Scene {
    std::string name;  // the file name the stage starts it by, e.g. "DoorScene1"
    std::string file;  // where its definition stands, for messages
    std::vector<SceneStep> steps;
    SceneForm form;

    const DoorForm* door() const { return std::get_if<DoorForm>(&form); }
    const BossForm* boss() const { return std::get_if<BossForm>(&form); }
};

using ScenePtr = std::shared_ptr<const Scene>;

}  // namespace ss
