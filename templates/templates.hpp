#pragma once
// Every rule template, one file each.
#include "stage/stage.hpp"

namespace ss {

const Template& singleBossTemplate();
const Template& townTemplate();
const Template& dayBossTemplate();
const Template& suraTemplate();
const Template& towerTemplate();
const Template& missionTemplate();
const Template& guildBossTemplate();
const Template& versusTemplate();

// Every template above, for the loaders.
const TemplateRegistry& templateRegistry();

}  // namespace ss
