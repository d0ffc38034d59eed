// docs/operations.md, written from the operation list so the page cannot drift from what a scene
// file is held to.
#include <limits>
#include <string>

#include "host/operations.hpp"

namespace ss {
namespace {

std::string numberText(double v) {
    std::string out;
    appendNumber(out, v);
    return out;
}

// Letters other than 's' and 'n' read as integer, so a new kind in `sig` needs its own line here
// or the page would misname it.
std::string typeName(char kind) {
    if (kind == 's') return "string";
    if (kind == 'n') return "number";
    return "integer";
}

// "`layer` integer from 0 to 3, `image` string", or "none".
std::string argumentsCell(const OpInfo& op) {
    std::string cell;
    for (std::size_t k = 0; k < op.args.size(); ++k) {
        // `sig` and `args` run in parallel: letter k gives the kind of argument k.
        const ArgSpec& a = op.args[k];
        if (k > 0) cell += ", ";
        cell.append("`").append(a.name).append("` ").append(typeName(op.sig[k]));
        if (a.bounded) cell.append(" ").append(allowedValues(a, op.sig[k] == 'i'));
    }
    return cell.empty() ? "none" : cell;
}

}  // namespace

// The page and the scene parser's range errors share this wording. For integers, 0 to 1 gives "0
// or 1" and 0 to 3 gives "from 0 to 3"; a non-integer 0 to 1 stays "from 0 to 1", since the values
// between are allowed too.
std::string allowedValues(const ArgSpec& a, bool integer) {
    if (a.lo == a.hi) return numberText(a.lo);
    if (integer && a.hi == a.lo + 1) return numberText(a.lo) + " or " + numberText(a.hi);
    // An upper bound of int's maximum rules out no host integer, so only the lower bound is named.
    if (integer && a.hi >= std::numeric_limits<int>::max()) return numberText(a.lo) + " or more";
    return "from " + numberText(a.lo) + " to " + numberText(a.hi);
}

std::string operationsPage() {
    std::string o =
        "# Host operations\n\n"
        "Every operation a stage or scene may call on the host, with its arguments, what it answers and what the stages and\n"
        "scenes rely on it for. This page is written from the operation list, `host/operation_list.hpp`: regenerate it with\n"
        "`STAGESCRIPT_REGEN=1 ctest --preset ci` after changing the list; a test fails while the two disagree.\n\n"
        "A scene file calls an operation as `Interface.Operation(arguments)` ([scenes](scenes.md)). An integer is in the\n"
        "host's 32-bit range, -2147483648 to 2147483647; a number is finite, in decimal, with a point or an exponent if\n"
        "need be; a string stands in double quotes and holds no `\"`, no backslash and no control character. Where an\n"
        "argument has a range, a scene file's call outside it is an error at that argument. An overloaded operation\n"
        "has a row for each form, told apart by the number of arguments.\n";
    std::string_view iface;
    for (const OpInfo& op : operations()) {
        // A section opens whenever the interface changes, so the operations of one interface must
        // stand together in the list; a split run would get a second heading and table.
        if (op.iface != iface) {
            iface = op.iface;
            o.append("\n## ").append(iface).append("\n\n| operation | arguments | answers | what it is relied on for |\n|---|---|---|---|\n");
        }
        o.append("| `").append(op.iface).append(".").append(op.name).append("` | ").append(argumentsCell(op)).append(" | ");
        // The texts enter the table row as they stand, so a '|' or a line break in the list would
        // break the row.
        o.append(op.answers ? op.answerText : std::string_view("nothing")).append(" | ").append(op.reliedOn).append(" |\n");
    }
    return o;
}

}  // namespace ss
