#pragma once
// Every rule template, declared by name only: what runs a stage includes no
// reader; what reads one includes stage/template.hpp.
namespace ss {

class Template;
class TemplateRegistry;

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
