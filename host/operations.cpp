/*
 * Looks up host operations by name, runs them from stored arguments, and spells arguments as text.
 * A caller narrows the table with findOp, picks a form by argument count with formFor, then hands
 * its Op to invoke, which unpacks the arguments into the typed member call. The lookups lean on
 * the table's order, which is checked at compile time. The append functions add to the caller's
 * string and keep no state.
 */
#include "host/operations.hpp"

#include <charconv>
#include <cmath>
#include <iterator>
#include <type_traits>

namespace ss {
namespace {

constexpr std::span<const OpInfo> kOps = kOperations;

// The dispatcher indexes the table by the enumerator; scene files find an overloaded
// operation's forms side by side, one per argument count.
constexpr bool tableWellFormed() {
    const std::size_t n = kOps.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (static_cast<std::size_t>(kOps[i].op) != i) return false;
        bool sameAsPrevious = i > 0 && kOps[i - 1].iface == kOps[i].iface && kOps[i - 1].name == kOps[i].name;
        // Equal counts fail too, since formFor tells forms apart by count alone; Game.Init passes
        // with 1, 5 and 7.
        if (sameAsPrevious && kOps[i - 1].sig.size() >= kOps[i].sig.size()) return false;
        // Stops short of i - 1, which sameAsPrevious has compared. An entry continuing a run skips
        // the search because the run's first entry already made it.
        for (std::size_t j = 0; j + 1 < i && !sameAsPrevious; ++j)
            if (kOps[j].iface == kOps[i].iface && kOps[j].name == kOps[i].name) return false;
    }
    return true;
}
static_assert(tableWellFormed(), "the forms of an overloaded operation stand together, by growing argument count");

template <class Iface>
Iface& part(Host& h) {
    if constexpr (std::is_same_v<Iface, Script>) return h.script;
    else if constexpr (std::is_same_v<Iface, NPC>) return h.npc;
    else return h.game;
}

// R and P are deduced from the member pointer, so each argument is converted to its declared
// parameter type.
template <class Iface, class R, class... P>
std::optional<int> call(Host& h, R (Iface::*fn)(P...), std::span<const Arg> a) {
    return callOperation(part<Iface>(h), fn, a);
}

}  // namespace

std::span<const OpInfo> operations() { return kOps; }

std::span<const OpInfo> findOp(std::string_view iface, std::string_view name) {
    const std::span<const OpInfo> all = kOps;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].iface != iface || all[i].name != name) continue;
        // The first match starts the run; counting neighbours finds every form because the table
        // keeps them adjacent.
        std::size_t n = 1;
        while (i + n < all.size() && all[i + n].iface == iface && all[i + n].name == name) ++n;
        return all.subspan(i, n);
    }
    return {};
}

const OpInfo* formFor(std::span<const OpInfo> forms, std::size_t argCount) {
    for (const OpInfo& f : forms)
        if (f.sig.size() == argCount) return &f;
    return nullptr;
}

std::optional<int> invoke(Host& h, Op op, std::span<const Arg> a) {
    switch (op) {
    // The cast names the declaration in host/contract.hpp; a line that disagrees with it does not build.
#define SS_OP_CASE(iface, op, name, answer, params) \
        case Op::op: return call(h, static_cast<answer (iface::*) params>(&iface::name), a);
        SS_HOST_OPERATIONS(SS_OP_CASE)
#undef SS_OP_CASE
    }
    // Reached when op holds no listed enumerator; the result looks the same as that of a void
    // operation.
    return std::nullopt;
}

void appendInt(std::string& out, std::int64_t v) {
    // The longest 64-bit value takes 20 characters with its sign; to_chars adds no terminator, so
    // r.ptr marks the end.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void appendNumber(std::string& out, double v) {
    // Whole numbers print as integers, so Update(16) reads as the host passed it.
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9.0e15) {
        // Below 9.0e15 a whole double converts exactly; -0.0 comes out as 0, while 2.5 takes the
        // path below.
        appendInt(out, static_cast<std::int64_t>(v));
        return;
    }
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void appendArg(std::string& out, const Arg& a) {
    if (auto* i = std::get_if<std::int64_t>(&a)) {
        appendInt(out, *i);
    } else if (auto* d = std::get_if<double>(&a)) {
        appendNumber(out, *d);
    } else {
        out += '"';
        out += std::get<std::string>(a);
        out += '"';
    }
}

}  // namespace ss
