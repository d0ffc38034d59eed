#pragma once
#include <string_view>

namespace ss {

// Stage names are "Vuzuz" or "X_" followed by a number without leading zeros; nothing else may
// reach a path.
bool validStageName(std::string_view name);
// Scene names are letters, digits and '_', starting with a letter.
bool validSceneName(std::string_view name);

}  // namespace ss
