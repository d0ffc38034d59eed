#pragma once
// What the rest of the templates see of the mission template beyond its registration.
#include <vector>

#include "templates/family.hpp"

namespace ss {

// The mission families' pages, for the reference.
std::vector<FamilyPage> missionFamilies();

}  // namespace ss
