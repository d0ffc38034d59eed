#pragma once
// The story layer a single-boss stage may carry in its [story] table: story NPCs created in Load,
// the story scene started on the arming tick, the tutorial tile, the tutorial rectangle and the
// tutorial page at the door opening. Every story call asks the story gate afresh; only an answer
// of exactly 1 opens it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "templates/common.hpp"
#include "templates/family.hpp"

namespace ss {

inline constexpr std::string_view kStoryScene = "ZScene1";

namespace keys {
inline constexpr Key kNpcId{.name = "id", .type = KeyType::Integer, .meaning = "the NPC id, each once", .lo = 30000, .hi = 30010};
inline constexpr const Key* kStoryNpcFields[] = {&kNpcId, &shape::kX, &shape::kY};
inline constexpr Key kStoryNpc{.name = "story NPC", .type = KeyType::Tuple, .meaning = "one NPC.Create, hidden until the story scene shows it",
                               .fields = kStoryNpcFields};
inline constexpr Key kStoryNpcs{.name = "npcs", .type = KeyType::List, .meaning = "the story NPCs created in Load",
                                .presence = Presence::Optional, .absent = "no story NPCs", .element = &kStoryNpc};
inline constexpr Key kNpcsGated{.name = "npcs_gated", .type = KeyType::Boolean,
                                .meaning = "true: the NPCs are created only when Script.CanDoStory() answers 1; false: always",
                                .presence = Presence::Default, .fallback = 1};
inline constexpr Key kTileImage{.name = "image", .type = KeyType::String, .meaning = "the tutorial image (Script.AddFreeTile)"};
inline constexpr Key kTileAt{.name = "at", .type = KeyType::Tuple, .meaning = "where the image stands", .fields = shape::kPos};
inline constexpr Key kTileLayer{.name = "layer", .type = KeyType::Integer, .meaning = "the layer it is drawn on", .lo = 0, .hi = 255};
inline constexpr const Key* kTileFields[] = {&kTileImage, &kTileAt, &kTileLayer};
inline constexpr Key kTutorialTile{.name = "tutorial_tile", .type = KeyType::Table, .meaning = "the tutorial image added at the end of Load2",
                                   .presence = Presence::Optional, .absent = "no tutorial image", .fields = kTileFields};
inline constexpr Key kTutorialRectRect{.name = "rect", .type = KeyType::Tuple,
                                       .meaning = "the first tick all players stand in it shows the page, once", .fields = shape::kRect};
inline constexpr Key kTutorialPage{.name = "page", .type = KeyType::Integer, .meaning = "the tutorial page (Script.Tutorial)", .lo = 0, .hi = 5};
inline constexpr const Key* kTutorialRectFields[] = {&kTutorialRectRect, &kTutorialPage};
inline constexpr Key kTutorialRect{.name = "tutorial_rect", .type = KeyType::Table, .meaning = "a tutorial page shown where the players walk",
                                   .presence = Presence::Optional, .absent = "no such page", .fields = kTutorialRectFields};
inline constexpr Key kDoorPage{.name = "door_page", .type = KeyType::Integer, .meaning = "the tutorial page shown as door 1 opens",
                               .lo = 0, .hi = 5, .presence = Presence::Optional, .absent = "no page at the door"};
inline constexpr const Key* kStoryFields[] = {&kStoryNpcs, &kNpcsGated, &kTutorialTile, &kTutorialRect, &kDoorPage};
inline constexpr Key kStory{.name = "story", .type = KeyType::Table,
                            .meaning = "the story layer: story NPCs, the story scene ZScene1 on the arming tick, tutorial pages",
                            .presence = Presence::Optional, .absent = "no story layer", .fields = kStoryFields};
}  // namespace keys

struct StoryLayer {
    struct Npc {
        int id;
        Pos pos;
    };
    struct Tile {
        std::string image;
        Pos at;
        int layer;
    };
    struct TutorialRect {
        Rect rect;
        int page;
    };

    std::vector<Npc> npcs;
    // false: the NPCs are created whatever the gate answers.
    bool npcsGated = true;
    std::optional<Tile> tile;
    std::optional<TutorialRect> tutorialRect;
    std::optional<int> doorPage;
};

// The [story] table, or nothing when the stage has none.
std::optional<StoryLayer> readStory(const Reader& r);

// Load, after Script.SetFinalBoss.
void storyLoad(const StoryLayer& s, Host& h);
// Load2, as its last step.
void storyLoad2(const StoryLayer& s, Host& h);
// The arming tick, right after the phase became 1.
void storyArmed(Host& h);
// Every tick, after the stage's own chain; `flag` is the stage's `tutorial` variable.
void tutorialStep(const StoryLayer& s, std::int8_t& flag, Host& h);
// At the door opening, between OBJECT_OPEN and Check = 1.
void storyDoorOpened(const StoryLayer& s, Host& h);

// The story layer's calls at the fixed places of the boss flow; nothing without a story layer.
// Holds the stage's optional layer by reference: it is looked at only when a hook runs, which
// keeps the hot path of a tick or an event free of it.
struct StoryHooks {
    const std::optional<StoryLayer>& story;
    void armed(Host& h) const {
        if (story) storyArmed(h);
    }
    void doorOpened(Host& h) const {
        if (story) storyDoorOpened(*story, h);
    }
};

// A door scene read from a scene file: the door form with a story block after its pause and
// optionally a tutorial page before its Script.End. Gives the form's values when it is one.
std::optional<DoorForm> dialogueDoorForm(const Scene& s);

// Relations of the story layer: NPC placement and facing, the story scene's shape and lines,
// the door scene's lines, and tutorial pages given once.
// `lim.npcAhead` bounds how far ahead of the start a story NPC stands.
void checkStory(const Reader& r, const StageDef& def, const StoryLayer& story, const Look& look, const Limits& lim, bool npcTurnsAway,
                std::string_view doorScene, Problems& out);

}  // namespace ss
