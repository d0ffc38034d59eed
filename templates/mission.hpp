#pragma once
// What the rest of the templates see of the mission template beyond its registration.
#include <vector>

#include "templates/family.hpp"

namespace ss {

// The mission families' rows, for the reference.
std::vector<const Family*> missionFamilies();

}  // namespace ss
