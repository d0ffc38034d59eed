#pragma once
// Scenes that follow a form are declared in the stage file by form and values.
#include <optional>
#include <string>

#include "datafile/toml.hpp"

#include "scene/scene.hpp"
#include "datafile/keys.hpp"
#include "datafile/reader.hpp"
#include "host/codes.hpp"

namespace ss {

// The keys of a [scenes.<Name>] table, by form.
namespace keys {
inline constexpr Named kFormChoices[] = {
    {"door", "the door scene: the camera on the opened door, the door message, back to the players"},
    {"boss", "the boss scene: players placed, the camera on the boss, the door closed, the boss released, its HP bar"},
};
inline constexpr Key kForm{.name = "form", .type = KeyType::Choice, .meaning = "which form the scene follows", .choices = kFormChoices};
// The boss form has its own key also spelled "focus". The two never meet, as each stands only in
// its own form's list.
inline constexpr Key kDoorFocus{.name = "focus", .type = KeyType::Tuple, .meaning = "the point the camera shows: the opened door",
                                .fields = shape::kPos};
inline constexpr const Key* kDoorFormFields[] = {&kForm, &kDoorFocus};

inline constexpr Key kBossDoor{.name = "door", .type = KeyType::Integer, .meaning = "the door object closed behind the players", .lo = 1, .hi = 5};
// Spawn 0 is the final boss, whose death ends the built-in playthrough.
inline constexpr Key kBossSpawn{.name = "spawn", .type = KeyType::Integer,
                                .meaning = "the boss's spawn index: released, and its HP-bar slot", .lo = 0, .hi = 4};
inline constexpr Key kPlayers{.name = "players", .type = KeyType::Tuple,
                              .meaning = "where all players are placed and which way they face (NPC.SetPosAllPlayer)", .fields = shape::kPosFacing};
inline constexpr Key kBossFocus{.name = "focus", .type = KeyType::Tuple,
                                .meaning = "the point the camera shows and effect 1 (boss top) plays at", .fields = shape::kPos};
inline constexpr Key kEffect2{.name = "effect2", .type = KeyType::Tuple, .meaning = "where effect 2 (boss foot) plays: the boss",
                              .fields = shape::kPos};
// The limits come from the host's codes, but the numbers in the meaning are plain text and must be
// kept in step by hand.
inline constexpr Key kWeatherElement{.name = "element", .type = KeyType::Integer, .meaning = "0 fire, 1 water, 2 earth, 3 wind",
                                     .lo = WEATHER_FIRE, .hi = WEATHER_WIND};
inline constexpr Key kWeatherVariant{.name = "variant", .type = KeyType::Integer, .meaning = "Script.WeatherEffect's second value",
                                     .lo = 0, .hi = 1};
inline constexpr Named kWeatherAtChoices[] = {{"before", "before the players are placed"}, {"after", "after the players are placed"}};
// Two choices are enough: WeatherCall keeps the moment as one bool, beforePlacement.
inline constexpr Key kWeatherAt{.name = "at", .type = KeyType::Choice, .meaning = "when the weather is set", .choices = kWeatherAtChoices};
inline constexpr const Key* kWeatherFields[] = {&kWeatherElement, &kWeatherVariant, &kWeatherAt};
inline constexpr Key kWeather{.name = "weather", .type = KeyType::Table, .meaning = "a weather effect in the scene",
                              .presence = Presence::Optional, .absent = "no weather", .fields = kWeatherFields};
inline constexpr Key kArenaScroll{.name = "arena_scroll", .type = KeyType::Tuple, .meaning = "a scroll rectangle the scene sets for the arena",
                                  .presence = Presence::Optional, .absent = "the scroll rectangle stays", .fields = shape::kRect};
// Listed in the order of BossForm::ScrollAt, so index 0 is Fade, 1 BeforeRelease and 2
// BeforeHpBar. Keep the two orders alike.
inline constexpr Named kArenaScrollAtChoices[] = {
    {"fade", "right after the camera moves to the placed players"},
    {"before_release", "right before the boss is released"},
    {"before_hp_bar", "right before the HP bar shows"},
};
// The fallback lets a table give arena_scroll without saying when; index 0 agrees with the default
// of BossForm::arenaScrollAt.
inline constexpr Key kArenaScrollAt{.name = "arena_scroll_at", .type = KeyType::Choice, .meaning = "when the arena scroll rectangle is set",
                                    .presence = Presence::Default, .fallback = 0, .choices = kArenaScrollAtChoices};
// From one second to one hour: 90000 is a minute and a half.
inline constexpr Key kCountdown{.name = "countdown", .type = KeyType::Integer,
                                .meaning = "a mission countdown in ms: the scene starts it and lifts the mission hold once the HP bar has shown",
                                .lo = 1000, .hi = 3'600'000, .presence = Presence::Optional, .absent = "no mission countdown"};
// A boss key declared above counts only once it is listed here. The weather's own keys are left
// out because they are reached through kWeather's fields.
inline constexpr const Key* kBossFormFields[] = {&kForm,    &kBossDoor, &kBossSpawn,   &kPlayers,       &kBossFocus,
                                                 &kEffect2, &kWeather,  &kArenaScroll, &kArenaScrollAt, &kCountdown};
}  // namespace keys

Scene doorScene(std::string name, const DoorForm& f);

// A call as a scene file writes it, as messages quote it: Script.SetDelay(60); a long string
// argument shows its first bytes and its length.
std::string callText(const SceneCall& c);

// How a scene file stands to the door form: its calls are the form's, with at most one story
// block, right after Script.SetDelay(60), and an optional Script.Tutorial before Script.End().
struct DoorFormMatch {
    std::optional<DoorForm> form;  // the form it follows, with the focus of its Script.SetFocus2
    // Otherwise the first step that differs, and what the form has there.
    std::size_t step = 0;
    std::string want;
};
// For a scene file; a scene of a declared form matches by its form alone.
DoorFormMatch matchDoorForm(const Scene& s);
// `message` at the first call of a scene file that differs from the door form, naming what the
// form has there; nothing when it follows the form or is no scene file.
std::optional<Diagnostic> doorFormDifference(const Scene& s, const std::string& message);

// The calls a story scene ends with: Script.MesEnd(), Script.SetFocus(-1), an optional
// Script.Tutorial, Script.End(). The step that breaks the rule, counting from the end, and what
// the rule has there; nothing when the scene keeps it.
struct EndingBreak {
    std::size_t step;
    std::string want;
};
std::optional<EndingBreak> storyEndingBreak(const Scene& s);
Scene bossScene(std::string name, const BossForm& f);

// Reads one [scenes.<name>] table of a stage file.
Scene readFormScene(const Reader& r, std::string name, const toml::table& t);

}  // namespace ss
