#pragma once
#include <string>
#include <string_view>

namespace ss {

// The whole rule a stage name keeps, as messages state it beside the part a name breaks.
inline constexpr std::string_view kStageNameRule = "Vuzuz, or X_ and 1 to 8 digits without leading zeros";
// The whole rule a scene name keeps, for a [scenes] table and a scene file alike.
inline constexpr std::string_view kSceneNameRule = "a letter, then letters, digits and '_', at most 64 characters";

// Stage names are "Vuzuz" or "X_" followed by a number without leading zeros; nothing else may
// reach a path.
bool validStageName(std::string_view name);
// Spelt as a stage name is, but for what the rule forbids: X_0001, X_123456789, "X_1000 ". An
// entry of the scripts directory so named is meant as a stage, and is reported, not skipped.
bool spelledLikeStage(std::string_view name);
// Why a name is not a stage name, for the message that refuses it: the part of the rule it breaks,
// where one can be told, then the whole rule ("a stage number has no leading zeros (a stage name
// is Vuzuz, or ...)").
std::string stageNameFault(std::string_view name);

// Scene names are letters, digits and '_', starting with a letter, at most 64 characters.
bool validSceneName(std::string_view name);
// Why a name is not a scene name: the part of the rule it breaks, then the whole rule.
std::string sceneNameFault(std::string_view name);

}  // namespace ss
