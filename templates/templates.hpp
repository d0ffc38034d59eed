#pragma once
// Every rule template, declared by name only: what runs a stage includes no
// reader; what reads one includes stage/template.hpp.
namespace ss {

class Template;
class TemplateRegistry;

// The one list of templates: each entry `X(name)` declares `nameTemplate()`
// here and puts it in templateRegistry(), in this order.
#define SS_TEMPLATE_LIST(X) \
    X(singleBoss)           \
    X(town)                 \
    X(dayBoss)              \
    X(sura)                 \
    X(tower)                \
    X(mission)              \
    X(guildBoss)            \
    X(versus)

#define SS_DECLARE_TEMPLATE(name) const Template& name##Template();
SS_TEMPLATE_LIST(SS_DECLARE_TEMPLATE)
#undef SS_DECLARE_TEMPLATE

// Every template of the list, for the loaders.
const TemplateRegistry& templateRegistry();

}  // namespace ss
