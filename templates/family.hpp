#pragma once
// A family of stages as a row: its name, the limits its relations hold it to, the exceptions its
// stages may declare, and its relations, each a check with what it holds. What differs
// between two families of one template is a value of this row, never a branch on the family's name.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "datafile/reader.hpp"
#include "templates/keys.hpp"

namespace ss {

// A closed range of a measured value, in the unit its field names (px unless said).
struct Span {
    int lo, hi;
    bool holds(long long v) const { return v >= lo && v <= hi; }
    // "89 to 218", or "177" when the range is one value.
    std::string str() const;
};

// The bounds every family's relations are measured against; a family leaves a bound empty where
// it has none. Fields are added here, never renamed, so every template reads one struct.
struct Limits {
    // How many spawns a stage has, the boss and its chests among them.
    std::optional<Span> spawns = std::nullopt;
    // The door focus point's x beyond the nearer edge of the boss-trigger rectangle.
    std::optional<Span> doorBeyond = std::nullopt;
    // The door focus point's height above the boss's y.
    std::optional<Span> doorAbove = std::nullopt;
    // The boss's y below the boss-trigger rectangle's bottom edge (negative: above it).
    std::optional<Span> bossBelowTrigger = std::nullopt;
    // The boss-trigger rectangle's height.
    std::optional<Span> triggerHeight = std::nullopt;
    // The boss focus point's height above the effect 2 point (or the boss, where the family says).
    std::optional<Span> focusAbove = std::nullopt;
    // How far the boss focus point's x may stand off the boss's.
    std::optional<int> focusOffBoss = std::nullopt;
    // How far the effect 2 point may stand off the boss position, in x and in y.
    std::optional<int> effect2OffBoss = std::nullopt;
    // The placed players' x distance from the boss.
    std::optional<Span> playersDistance = std::nullopt;
    // How far the placed players' y may stand off the boss's; left empty, their y is the boss's.
    std::optional<int> playersOffBossY = std::nullopt;
    // How far ahead of the start, on the side it faces, a story NPC stands.
    std::optional<Span> npcAhead = std::nullopt;
    // The boss focus point's height above the boss itself, for a family that measures it so.
    std::optional<Span> focusAboveBoss = std::nullopt;
    // A third treasure chest's x distance from the boss chest, on its y.
    std::optional<Span> thirdChestBeside = std::nullopt;
};

// The limits a family sets, as "name: value" lines, in field order, for the reference.
std::vector<std::pair<std::string_view, std::string>> describe(const Limits& l);

// One exception a family allows: `value` is the template's own enum value for it, so the code
// tests the value and the stage file names it.
struct Exception {
    int value;
    std::string_view name;
    std::string_view meaning;
};

template <class E>
constexpr Exception exception(E value, std::string_view name, std::string_view meaning) {
    return {static_cast<int>(value), name, meaning};
}

// The exceptions a stage declares, as values of its template's enum.
class ExceptionSet {
public:
    template <class E>
    bool has(E e) const {
        return (bits_ >> static_cast<int>(e)) & 1U;
    }
    void add(int value) { bits_ |= std::uint64_t{1} << value; }
    bool empty() const { return bits_ == 0; }

private:
    std::uint64_t bits_ = 0;
};

// The family as data: what the reference shows and what the shared relations read.
struct Family {
    std::string_view name;
    std::string_view meaning;
    Limits limits;
    // Its own list; a stage naming any other exception is reported with this list.
    std::span<const Exception> exceptions;
};

// One relation of a family of a template whose definitions are `Def`: the check that judges it
// and what it holds, as the reference states it, written together so neither goes without the
// other. A check reports, it never throws.
template <class Def>
struct Relation {
    using Check = void (*)(const Reader& r, const Def& d, const Family& f, Problems& out);
    Check check;
    std::string_view holds;
};

// A family as the reference shows it: its row and what each of its relations holds.
struct FamilyPage {
    const Family* row;
    std::vector<std::string_view> relations;
};

// Appends what each relation holds, in their order, to a family's page.
template <class Def>
void addRelations(FamilyPage& page, std::span<const Relation<Def>> relations) {
    for (const Relation<Def>& rel : relations) page.relations.push_back(rel.holds);
}

// A family of a template whose definitions are `Def`: the row and its relations, by subject, run
// in order.
template <class Def>
struct FamilyOf {
    using Check = typename Relation<Def>::Check;
    Family row;
    std::span<const Relation<Def>> relations;

    void check(const Reader& r, const Def& d, Problems& out) const {
        for (const Relation<Def>& rel : relations) rel.check(r, d, row, out);
    }
    FamilyPage page() const {
        FamilyPage p{&row, {}};
        addRelations(p, relations);
        return p;
    }
};

// Each family's name and meaning, in the list's order, as the key that picks one offers them;
// `rowOf` finds an element's row.
template <class F, std::size_t N, class RowOf>
constexpr std::array<Named, N> familyChoices(const F (&families)[N], RowOf rowOf) {
    std::array<Named, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = {rowOf(families[i]).name, rowOf(families[i]).meaning};
    return out;
}

// How many exceptions the families allow between them, each counted once.
template <class F, std::size_t N, class RowOf>
constexpr std::size_t allowedExceptionCount(const F (&families)[N], RowOf rowOf) {
    std::uint64_t seen = 0;
    for (const F& f : families)
        for (const Exception& e : rowOf(f).exceptions) seen |= std::uint64_t{1} << e.value;
    return static_cast<std::size_t>(std::popcount(seen));
}

// Every exception some family allows, once each, in the order of the template's enum: what the
// key that declares them lists in the reference, where each family's row lists its own.
template <std::size_t M, class F, std::size_t N, class RowOf>
constexpr std::array<Named, M> allowedExceptions(const F (&families)[N], RowOf rowOf) {
    std::array<Named, M> out{};
    std::size_t n = 0;
    for (int value = 0; value < 64; ++value) {
        // A flag rather than a pointer to the first match: compilers differ on comparing such a
        // pointer in a constant expression.
        bool found = false;
        for (const F& f : families)
            for (const Exception& e : rowOf(f).exceptions)
                if (e.value == value && !found) {
                    out[n++] = {e.name, e.meaning};
                    found = true;
                }
    }
    return out;
}

// One family's exceptions as the key page names them, from the family's own list.
template <std::size_t N>
constexpr std::array<Named, N> namedExceptions(const Exception (&list)[N]) {
    std::array<Named, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = {list[i].name, list[i].meaning};
    return out;
}

// `exceptions = [...]` of table `t` against the family's list: a name it does not list is
// reported with the names it does.
ExceptionSet readExceptions(const Reader& r, const toml::table& t, const Key& key, const Family& f);

// The families of one template, for the reference.
struct TemplateFamilies {
    std::string_view templateName;
    std::vector<FamilyPage> families;
};

// Every template's family rows; a template with families adds its rows here.
std::vector<TemplateFamilies> familyRows();

}  // namespace ss
