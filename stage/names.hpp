#pragma once
#include <string_view>

namespace ss {

// Stage names are "Vuzuz" or "X_" followed by a number without leading zeros; nothing else may
// reach a path.
bool validStageName(std::string_view name);
// Which part of that rule a name that is not a stage name breaks, for the message that refuses it.
std::string_view stageNameRule(std::string_view name);
// Scene names are letters, digits and '_', starting with a letter.
bool validSceneName(std::string_view name);

}  // namespace ss
