/*
 * Lists the stage templates in one registry, built on first use, and pairs each template's name
 * with its family pages for the reference.
 */
#include "templates/family.hpp"
#include "templates/mission.hpp"
#include "templates/single_boss.hpp"
#include "templates/templates.hpp"

#include "stage/template.hpp"

namespace ss {

const TemplateRegistry& templateRegistry() {
    static const TemplateRegistry all({&singleBossTemplate(), &townTemplate(), &dayBossTemplate(), &suraTemplate(), &towerTemplate(), &missionTemplate(),
                                       &guildBossTemplate(), &versusTemplate()});
    return all;
}

// This list is separate from the registry's, so a new template must be entered in both.
std::vector<TemplateFamilies> familyRows() {
    return {{"single_boss", singleBossFamilies()}, {"sura", {suraFamily()}},           {"tower", {towerFamily()}},
            {"day_boss", {dayBossFamily()}},       {"guild_boss", {guildBossFamily()}}, {"mission", missionFamilies()},
            {"town", {townFamily()}},              {"versus", {versusFamily()}}};
}

}  // namespace ss
