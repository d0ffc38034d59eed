#pragma once
// Every rule template, one file each.
#include <vector>

#include "stage/stage.hpp"

namespace ss {

struct Family;

const Template& singleBossTemplate();
const Template& townTemplate();
const Template& dayBossTemplate();
const Template& suraTemplate();
const Template& towerTemplate();
const Template& missionTemplate();
const Template& guildBossTemplate();
const Template& versusTemplate();

// The mission template's family rows, for the reference.
std::vector<const Family*> missionFamilies();

// Every template above, for the loaders.
const TemplateRegistry& templateRegistry();

}  // namespace ss
