#pragma once
// Scenes that follow a form are declared in the stage file by form and values.
#include <string>

#include "datafile/toml.hpp"

#include "scene/scene.hpp"
#include "datafile/reader.hpp"

namespace ss {

Scene doorScene(std::string name, const DoorForm& f);
Scene bossScene(std::string name, const BossForm& f);

// Reads one [scenes.<name>] table of a stage file.
Scene readFormScene(const Reader& r, std::string name, const toml::table& t);

}  // namespace ss
