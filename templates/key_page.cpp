/*
 * Writes the Markdown reference of stage keys as one string, built from the key tables and family
 * rows that the templates register. For each template, a recursive walk turns its keys into table
 * rows: a key gives its own row, then rows for its choices, tuple parts or nested fields, with the
 * path growing on the way down. The family sections follow, and the scene forms come last, through
 * the same walk. Nothing is kept between calls, and the order of the page is the order of the
 * registry and its tables.
 */
#include "templates/key_page.hpp"

#include <algorithm>
#include <ostream>
#include <sstream>

#include "scene/forms.hpp"
#include "stage/template.hpp"
#include "templates/family.hpp"
#include "templates/templates.hpp"

namespace ss {
namespace {

// A whole value is printed as an integer because a stream's default six digits would turn 1000000
// into 1e+06; 0.5 takes the stream path and stays 0.5.
std::string num(double v) {
    if (v == static_cast<double>(static_cast<long long>(v))) return std::to_string(static_cast<long long>(v));
    std::ostringstream s;
    s << v;
    return s.str();
}

// Points, points with a facing and rectangles are explained once at the top of the page.
bool isShape(Keys fields) {
    // Compares addresses, not contents: a tuple counts as a shape only if its fields are the
    // shared array itself, and an equal list declared elsewhere still gets its part rows.
    return fields.data() == shape::kPos || fields.data() == shape::kPosFacing || fields.data() == shape::kRect;
}

std::string typeOf(const Key& k) {
    switch (k.type) {
        case KeyType::Integer: return "integer";
        case KeyType::Number: return "number";
        case KeyType::Boolean: return "true or false";
        case KeyType::String: return "string";
        case KeyType::Choice: return "string, one of the values below";
        case KeyType::Facing: return "facing";
        case KeyType::Tuple: {
            std::string s = "[";
            for (std::size_t i = 0; i < k.fields.size(); ++i) s += (i ? ", " : "") + std::string(k.fields[i]->name);
            return s + "]";
        }
        // Recurses into the element, so a list of points reads "array of [x, y]"; a List key must
        // therefore have its element set.
        case KeyType::List: return "array of " + typeOf(*k.element);
        case KeyType::Table: return "table";
        case KeyType::TableList: return "array of tables";
        case KeyType::Names: return "array of strings, each one of the values below";
    }
    return "";
}

// An empty result means the type has no range to show, and keyRows relies on that to decide
// whether a list's element needs a row. A key with lo 0 and hi 600000 gives "0 to 600000".
std::string rangeOf(const Key& k) {
    if (k.type == KeyType::Integer || k.type == KeyType::Number) return num(k.lo) + " to " + num(k.hi);
    if (k.type == KeyType::Facing) return "0 or 1";
    return "";
}

std::string absentOf(const Key& k) {
    switch (k.presence) {
        case Presence::Required: return "required";
        case Presence::Optional: return std::string(k.absent);
        // One numeric fallback serves every type: zero or not for a boolean, an index into the
        // choices for a choice (0 gives the first name, in quotes), the value itself otherwise.
        // The index must lie within the choices.
        case Presence::Default:
            if (k.type == KeyType::Boolean) return k.fallback != 0 ? "true" : "false";
            if (k.type == KeyType::Choice) return std::string("\"").append(k.choices[static_cast<std::size_t>(k.fallback)].name).append("\"");
            return num(k.fallback);
    }
    return "";
}

// Cells go out as given, with no escaping, so names and meanings must hold no | or line break.
void row(std::ostream& o, const std::string& key, const std::string& type, const std::string& range, const std::string& absent,
         std::string_view meaning) {
    o << "| " << key << " | " << type << " | " << range << " | " << absent << " | " << meaning << " |\n";
}

void choices(std::ostream& o, const std::string& path, std::span<const Named> list) {
    for (const auto& c : list) row(o, "`" + path + "` `\"" + std::string(c.name) + "\"`", "", "", "", c.meaning);
}

// Declared ahead because keyRows and fieldRows call each other for nested tables.
void keyRows(std::ostream& o, const std::string& path, const Key& k, std::span<const Named> exceptions);

// The path arrives with its separator, "a." for a table or "a[]." for an array of tables, so the
// name is simply appended.
void fieldRows(std::ostream& o, const std::string& path, Keys fields, std::span<const Named> exceptions) {
    for (const Key* f : fields) keyRows(o, path + std::string(f->name), *f, exceptions);
}

// A tuple's parts, where they are more than a point or a rectangle.
void partRows(std::ostream& o, const std::string& path, const Key& k) {
    if (isShape(k.fields)) return;
    for (std::size_t i = 0; i < k.fields.size(); ++i) {
        const Key& p = *k.fields[i];
        // The path shows only the position, as in `a[2]`, so the part's name goes in front of its
        // meaning.
        row(o, "`" + path + "[" + std::to_string(i) + "]`", typeOf(p), rangeOf(p), "", std::string(p.name) + ": " + std::string(p.meaning));
    }
}

void keyRows(std::ostream& o, const std::string& path, const Key& k, std::span<const Named> exceptions) {
    row(o, "`" + path + "`", typeOf(k), rangeOf(k), absentOf(k), k.meaning);
    switch (k.type) {
        case KeyType::Choice: choices(o, path, k.choices); break;
        // A Names key without choices of its own takes its values from the families, so the
        // exceptions passed down the walk are listed instead.
        case KeyType::Names: choices(o, path, k.choices.empty() ? exceptions : k.choices); break;
        case KeyType::Tuple: partRows(o, path, k); break;
        // Tuple elements are described part by part, as `a[][0]`; other elements get one `a[]`
        // row, and only if they have a range, since the list's own row already gives their type.
        case KeyType::List:
            if (k.element->type == KeyType::Tuple) partRows(o, path + "[]", *k.element);
            else if (!rangeOf(*k.element).empty()) row(o, "`" + path + "[]`", typeOf(*k.element), rangeOf(*k.element), "", k.element->meaning);
            break;
        case KeyType::Table: fieldRows(o, path + ".", k.fields, exceptions); break;
        case KeyType::TableList: fieldRows(o, path + "[].", k.fields, exceptions); break;
        default: break;
    }
}

// These five columns match the cells row() writes, in the same order; change both together.
void tableHead(std::ostream& o) {
    o << "| key | type | range | when absent | meaning |\n";
    o << "|---|---|---|---|---|\n";
}

// Each family of a template: what it is, the limits its relations hold it to, the exceptions its
// stages may declare, the keys only its stages give and what its relations hold.
void familySections(std::ostream& o, const Template& t) {
    for (const FamilyText& f : t.families()) {
        // The full stop is added here, so a family's meaning is written without one.
        o << "\n### Family `" << f.name << "`\n\n" << f.meaning << ".\n\n";
        if (f.limits.empty()) o << "Limits: none.\n";
        else o << "| limit | value | what it bounds |\n|---|---|---|\n";
        for (const auto& l : f.limits) o << "| `" << l.name << "` | " << l.value << " | " << l.text << " |\n";
        o << (f.exceptions.empty() ? "\nExceptions: none.\n" : "\nExceptions:\n\n");
        for (const Named& e : f.exceptions) o << "- `" << e.name << "`: " << e.meaning << "\n";
        if (!f.keys.empty()) {
            o << "\nKeys only its stages give:";
            for (std::size_t i = 0; i < f.keys.size(); ++i) o << (i ? ", `" : " `") << f.keys[i]->name << "`";
            o << ".\n";
        }
        o << "\nRelations:\n\n";
        for (const std::string& r : f.relations) o << "- " << r << "\n";
    }
}

// Every exception some family of the template allows, once each, in the order the families name them.
std::vector<Named> allowedExceptions(const Template& t) {
    // When two families list the same name, the first one's meaning is kept for the key table;
    // each family's section still shows its own.
    std::vector<Named> out;
    for (const FamilyText& f : t.families())
        for (const Named& e : f.exceptions)
            if (std::none_of(out.begin(), out.end(), [&](const Named& n) { return n.name == e.name; })) out.push_back(e);
    return out;
}

}  // namespace

std::string stageKeyPage() {
    std::ostringstream o;
    // Shapes get no part rows, so this text is where their order rules and coordinate range are
    // stated; it is written by hand and must follow any change to them.
    o << "# Stage keys\n\n"
         "Every key a stage file (`Script/<stage>/<stage>.toml`) may hold, template by template, and the keys of the\n"
         "scenes a stage declares by form. This page is written from the key tables in the code: regenerate it with\n"
         "`STAGESCRIPT_REGEN=1 ctest --preset ci` after changing a table; a test fails while the two disagree.\n\n"
         "A key no table declares is an error. `a[]` is each value of array `a`, `a[].b` key `b` of each table of\n"
         "array `a`, `a[2]` the third value of `a`. Coordinates are map pixels, x growing to the right and y downward;\n"
         "a facing is 0 (left) or 1 (right); a point is `[x, y]`, a point with a facing `[x, y, facing]` and a\n"
         "rectangle `[x1, y1, x2, y2]` with x1 < x2 and y1 < y2, each value -1000000 to 1000000. Spawn indexes count\n"
         "from 0 in the order of `spawns`; spawn 0 is the final boss.\n";
    for (const Template* t : templateRegistry().all()) {
        o << "\n## Template `" << t->name() << "`\n\n";
        tableHead(o);
        // Gathered over all the families because the template's key table is shared by them.
        const std::vector<Named> exceptions = allowedExceptions(*t);
        for (const Key* k : t->keys()) keyRows(o, std::string(k->name), *k, exceptions);
        familySections(o, *t);
    }
    for (const Named& form : keys::kFormChoices) {
        o << "\n## Scene form `" << form.name << "`: `[scenes.<Name>]` with `form = \"" << form.name << "\"`\n\n"
          << form.meaning << ".\n\n";
        tableHead(o);
        // Every form other than "door" gets the boss fields, so a further form with its own fields
        // needs a case here.
        const Keys fields = form.name == "door" ? Keys(keys::kDoorFormFields) : Keys(keys::kBossFormFields);
        for (const Key* k : fields) keyRows(o, std::string(k->name), *k, {});
    }
    return o.str();
}

}  // namespace ss
