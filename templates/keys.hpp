/*
 * Builds compile-time descriptions of stage-file values, each pairing a name with a type, a
 * meaning and, where it has them, bounds. Composite keys point at arrays of field keys or at one
 * element key, so the small keys have to be declared before the lists and tuples made from them. A
 * template puts the addresses of these keys in its own table and passes the same objects to the
 * reader, as the mission template does with its spawns and exceptions. Being inline, each key is
 * one object with one address in the whole program.
 */
#pragma once
// The stage-file keys that several templates share, declared once; each template lists the ones
// it reads in its own key table, beside the keys of its own.
#include "datafile/keys.hpp"
#include "stage/template.hpp"
#include "host/codes.hpp"
#include "host/operations.hpp"

namespace ss::keys {

// The loader's own, which a template lists where its stages may name such a stage.
inline constexpr const Key& kSameScenesAs = kSameScenesAsKey;
// A reference, not a copy: taking its address in a key table gives the loader's own key.
inline constexpr const Key& kLike = kLikeKey;
inline constexpr Key kMap{.name = "map", .type = KeyType::String, .meaning = "the map file Script.LoadMap loads"};
inline constexpr Key kStart{.name = "start", .type = KeyType::Tuple,
                            .meaning = "where the players start and which way they face (Script.SetStartPos)", .fields = shape::kPosFacing};

// Shared by the layer images and the layer colours, so new bounds here change both lists. With 0
// to 3 and each layer once, a list has at most four entries.
inline constexpr Key kLayerNumber{.name = "layer", .type = KeyType::Integer, .meaning = "the background layer number", .lo = 0, .hi = 3};
inline constexpr Key kLayerImage{.name = "image", .type = KeyType::String, .meaning = "the image file drawn on the layer"};
inline constexpr Key kLayerX{.name = "x", .type = KeyType::Integer, .meaning = "the image's x offset", .lo = kCoordMin, .hi = kCoordMax};
inline constexpr Key kLayerY{.name = "y", .type = KeyType::Integer, .meaning = "the image's y offset", .lo = kCoordMin, .hi = kCoordMax};
// Both bounds come from the operation's own argument row, so the range a stage file may use
// follows the host call without a second number to keep in step.
inline constexpr Key kLayerFactor{.name = "factor", .type = KeyType::Number,
                                  .meaning = "the parallax factor: how far the layer lags behind the camera",
                                  .lo = argOf(Op::SetMapBGLayer, "factor").lo, .hi = argOf(Op::SetMapBGLayer, "factor").hi};
inline constexpr const Key* kLayerFields[] = {&kLayerNumber, &kLayerImage, &kLayerX, &kLayerY, &kLayerFactor};
inline constexpr Key kLayers{.name = "layers", .type = KeyType::TableList,
                             .meaning = "the background layers (Script.SetMapBGLayer): at least one, in rising layer order, each once",
                             .fields = kLayerFields, .atLeast = 1};

inline constexpr Key kRed{.name = "red", .type = KeyType::Integer, .meaning = "the red share", .lo = 0, .hi = 255};
inline constexpr Key kGreen{.name = "green", .type = KeyType::Integer, .meaning = "the green share", .lo = 0, .hi = 255};
inline constexpr Key kBlue{.name = "blue", .type = KeyType::Integer, .meaning = "the blue share", .lo = 0, .hi = 255};
// The order is the order of the values in the tuple: [255, 0, 0] is full red.
inline constexpr const Key* kRgbFields[] = {&kRed, &kGreen, &kBlue};
inline constexpr Key kRgb{.name = "rgb", .type = KeyType::Tuple, .meaning = "the colour", .fields = kRgbFields};
inline constexpr const Key* kColorFields[] = {&kLayerNumber, &kRgb};
inline constexpr Key kColors{.name = "colors", .type = KeyType::TableList,
                             .meaning = "the background colours by layer (Script.SetMapBGColor): at least one, in rising layer order, each once",
                             .fields = kColorFields, .atLeast = 1};

// This range is only the outer limit. A template may demand one value within it: a defense mission
// must give 5.
inline constexpr Key kBgm{.name = "bgm", .type = KeyType::Integer,
                          .meaning = "the stage BGM, set at the end of Load (3 is no piece of music)", .lo = BGM_MIN, .hi = BGM_MAX};
inline constexpr Key kBossBgm{.name = "boss_bgm", .type = KeyType::Integer,
                              .meaning = "the BGM set right before the final boss's scene starts", .lo = BGM_MIN, .hi = BGM_MAX};
inline constexpr Key kBossDeathBgm{.name = "boss_death_bgm", .type = KeyType::Integer,
                                   .meaning = "the BGM set when the final boss dies", .lo = BGM_MIN, .hi = BGM_MAX};
inline constexpr Key kBossFacing{.name = "boss_facing", .type = KeyType::Facing,
                                 .meaning = "the way the held bosses face from Load2 on (Script.SetEnemyDirection)"};

inline constexpr Key kMonsterCode{.name = "monster code", .type = KeyType::Integer,
                                  .meaning = "the monster definition the host creates", .lo = 0, .hi = kCodeMax};
inline constexpr Key kSpawnX{.name = "spawn x", .type = KeyType::Integer, .meaning = "map x", .lo = kCoordMin, .hi = kCoordMax};
inline constexpr Key kSpawnY{.name = "spawn y", .type = KeyType::Integer, .meaning = "map y", .lo = kCoordMin, .hi = kCoordMax};
// The range covers every template, and relations narrow it: 0 passes here, yet a defense wave
// needs a value above 0 and a survivor monster exactly 150000.
inline constexpr Key kFourth{.name = "fourth value", .type = KeyType::Integer,
                             .meaning = "passed as Script.CreateMon's fourth argument, its meaning the host's: -1 for bosses and "
                                        "chests, -1 or 150000 for regular monsters",
                             .lo = -1, .hi = 10'000'000};
// Position gives each value its meaning, and mission reports point at values by that index, 0 for
// the code to 3 for the fourth. A level 1 defense boss chest starts with 394, its base 393 plus 1.
inline constexpr const Key* kSpawnFields[] = {&kMonsterCode, &kSpawnX, &kSpawnY, &kFourth};
inline constexpr Key kSpawn{.name = "spawn", .type = KeyType::Tuple, .meaning = "one Script.CreateMon", .fields = kSpawnFields};
// A spawn's position is its identity: chests, facings and holds refer to it by index, so inserting
// an entry shifts every later one. No minimum count is set here; the mission template reports an
// empty list itself and adds a plain spawn 0, which its later code reads unconditionally.
inline constexpr Key kSpawns{.name = "spawns", .type = KeyType::List,
                             .meaning = "the spawns created in Load, in spawn-index order from 0 (the final boss); at most 200",
                             .element = &kSpawn};

inline constexpr Key kScroll{.name = "scroll", .type = KeyType::Tuple, .meaning = "the scroll rectangle set in Load2",
                             .fields = shape::kRect};

// Starts at 1 because spawn 0 is the final boss, which is not counted.
inline constexpr Key kCountedLo{.name = "lo", .type = KeyType::Integer, .meaning = "the first counted spawn index", .lo = 1, .hi = 200};
inline constexpr Key kCountedHi{.name = "hi", .type = KeyType::Integer, .meaning = "the last counted spawn index", .lo = 1, .hi = 200};
// Both ends are included: [1, 40] names forty spawns.
inline constexpr const Key* kCountedFields[] = {&kCountedLo, &kCountedHi};
inline constexpr Key kCounted{.name = "counted", .type = KeyType::Tuple,
                              .meaning = "the spawn indexes whose deaths the kill counter MonCount counts: the regular monsters, "
                                         "never a boss or a chest",
                              .fields = kCountedFields};
inline constexpr Key kDoorThreshold{.name = "door_threshold", .type = KeyType::Integer,
                                    .meaning = "the count of counted deaths at which the door scene starts and the door opens",
                                    .lo = 1, .hi = 1000};
// The same rectangle shape as the scroll key, with the left edge at index 0 and the right edge at
// index 2.
inline constexpr Key kBossTrigger{.name = "boss_trigger", .type = KeyType::Tuple,
                                  .meaning = "once the door is open, the boss scene starts on the first tick all players stand in it",
                                  .fields = shape::kRect};

// Which names are accepted depends on the family's row. For instance, chest_codes_swapped makes a
// level 3 survivor mission expect 687 and then 683 for its second and third chests, instead of 683
// and then 687.
inline constexpr Key kExceptions{.name = "exceptions", .type = KeyType::Names,
                                 .meaning = "named deviations of this stage from its family's relations (the template's list below)",
                                 .presence = Presence::Optional, .absent = "none"};

}  // namespace ss::keys
