#include "templates/templates.hpp"

#include "stage/template.hpp"

namespace ss {

const TemplateRegistry& templateRegistry() {
    static const TemplateRegistry all({&singleBossTemplate(), &townTemplate(), &dayBossTemplate(), &suraTemplate(), &towerTemplate(), &missionTemplate(),
                                       &guildBossTemplate(), &versusTemplate()});
    return all;
}

}  // namespace ss
