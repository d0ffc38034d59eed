#include <array>

#include "stage/catalog.hpp"
#include "templates/templates.hpp"

namespace ss {

std::vector<const Template*> allTemplates() {
    return {&singleBossTemplate(), &townTemplate(), &dayBossTemplate(), &suraTemplate(), &towerTemplate()};
}

const Template* findTemplate(std::string_view name) {
    for (const Template* t : allTemplates())
        if (t->name() == name) return t;
    return nullptr;
}

}  // namespace ss
