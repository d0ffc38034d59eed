/*
 * Builds the registry once, on the first call, from the address of each listed template function's
 * result.
 */
#include "templates/templates.hpp"

#include "stage/template.hpp"

namespace ss {

const TemplateRegistry& templateRegistry() {
#define SS_TEMPLATE_ADDRESS(name) &name##Template(),
    static const TemplateRegistry all({SS_TEMPLATE_LIST(SS_TEMPLATE_ADDRESS)});
#undef SS_TEMPLATE_ADDRESS
    return all;
}

}  // namespace ss
